// Saving the server's state on change, put off while a streamed raster may be
// refused busy (raster_arrivals.h says why that would hang PAPPL 1.3.1).
#pragma once

#include <pappl/pappl.h>

#include <string>

namespace inkband::printer_app {

// Before the server runs: its save callback (into `stateFile`), an event
// callback that records streamed raster jobs, and a timer that keeps the
// main loop waking while a save is put off.
void StartStateSaving(pappl_system_t* system, const std::string& stateFile);

// Whether a streamed raster may be refused busy at this moment: timers that
// walk printers or jobs wait while it is so. Takes no lock of PAPPL's.
bool RasterRefusalPossible();

}  // namespace inkband::printer_app
