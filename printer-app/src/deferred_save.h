// Saving the server's state on change, put off while a streamed raster may be
// refused busy (driver/raster_arrivals.h says why that would hang PAPPL 1.3.1).
#pragma once

#include <pappl/pappl.h>

#include <string>

namespace inkband::printer_app {

// Before the server runs: its save callback (into `stateFile`), an event
// callback that records streamed raster jobs, and a timer that keeps the
// main loop waking while a save is put off.
void StartStateSaving(pappl_system_t* system, const std::string& stateFile);

// For timers that walk printers or jobs: a walk may go on (true) when no
// streamed raster may be refused busy at this moment, and then rasters
// created until it ends wait for its end; false, the walk is to wait. Takes
// no lock of PAPPL's.
class PrinterWalk {
public:
    PrinterWalk();
    ~PrinterWalk();
    PrinterWalk(const PrinterWalk&) = delete;
    PrinterWalk& operator=(const PrinterWalk&) = delete;
    explicit operator bool() const { return began_; }

private:
    bool began_;
};

}  // namespace inkband::printer_app
