// PAPPL 1.3.1 aborts when it browses for network printers and avahi-daemon
// is not running (the "Add Printer" page and the `devices` sub-command). When
// the daemon is absent, the app adds printers by device URI on a page of its
// own and lists only local devices.
#pragma once

#include <pappl/pappl.h>

namespace inkband::printer_app {

// Whether avahi-daemon runs on this machine.
bool AvahiRunning();

// Before papplSystemRun: serves /addprinter with a form of name and device
// URI, which creates an inkband printer.
void AddPrinterPageWithoutBrowsing(pappl_system_t* system);

// `devices` without DNS-SD: prints the URI of every file, socket and USB
// device found. Returns the exit code.
int ListLocalDevices();

}  // namespace inkband::printer_app
