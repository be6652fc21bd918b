// DNS-SD for printers added while the server runs. PAPPL 1.3.1 registers a
// printer's services only when the system starts running, when the host
// name changes or a name collides, and when one of the printer's own
// setters (its DNS-SD name, location, geo-location...) is called; a
// printer that papplPrinterCreate makes on a running system (the add
// sub-command, Create-Printer, the web page's Add Printer) is announced
// only after a restart. A printer renamed while running goes through
// papplPrinterSetDNSSDName, which registers it, so it needs nothing here.
#pragma once

#include <pappl/pappl.h>

namespace inkband::printer_app {

// From the printer-creation callback: on a running system, sets the
// printer's DNS-SD name to itself, which makes PAPPL register it now. On a
// system that is not running yet (printers loaded from the state file)
// does nothing: PAPPL registers those when it starts.
void AnnounceCreatedPrinter(pappl_printer_t* printer);

}  // namespace inkband::printer_app
