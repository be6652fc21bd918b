// The printer's ink levels as PAPPL reports them: printer-supply,
// printer-supply-description and the marker-* attributes, the
// marker-supply-low and marker-supply-empty reasons, PAPPL's Supplies page;
// each ink's capacity as a printer default (inkband-ink-capacity-INK); and
// the levels kept in a file of the app's own beside the state file.
//
// The levels come from the ledger (ink_ledger.h), which the renderer's
// thread feeds with every printed page's ink (previews/preview_worker.h). A
// timer on the server's loop hands them to PAPPL once a second when they
// have changed and saves the file; it walks the printers only when no
// streamed raster may be refused busy (deferred_save.h, PrinterWalk).
#pragma once

#include <string>

#include <pappl/pappl.h>

#include "supplies/ink_ledger.h"

namespace inkband::printer_app {

// A level at or below this per cent raises marker-supply-low (PAPPL's
// marker-low-levels says 10 too); 0 raises marker-supply-empty. Printing
// goes on: the levels are estimates.
inline constexpr int kLowLevelPercent = 10;

// For the server, before its printers are loaded and before StartPreviews:
// reads `stateFile`.ink (missing: every ink full), starts the timer.
void StartInkSupplies(pappl_system_t* system, const std::string& stateFile);
// Once the previews' thread has ended: saves the file a last time.
void StopInkSupplies();

// The running ledger; a ledger of no use to anyone outside a server.
InkLedger& RunningInkLedger();

// The driver's part: the capacity attributes (integers from 1 to
// kMaxCapacity, kDefaultCapacity by default) and PAPPL's supplies.
void AddInkCapacityAttributes(pappl_pr_driver_data_t& data, ipp_t* attrs);

// The capacities the printer's defaults set.
InkCapacities CapacitiesOf(pappl_printer_t* printer);

// Hands the printer's levels to PAPPL, and raises or clears the reasons,
// when they differ from what PAPPL has. Takes the printer's lock: not from a
// walk of printers that PrinterWalk does not allow.
void PublishInkLevels(pappl_printer_t* printer);

}  // namespace inkband::printer_app
