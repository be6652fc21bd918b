#include "dnssd_announcement.h"

namespace inkband::printer_app {

void AnnounceCreatedPrinter(pappl_printer_t* printer) {
    if (!papplSystemIsRunning(papplPrinterGetSystem(printer))) return;
    char name[256];
    if (papplPrinterGetDNSSDName(printer, name, sizeof(name)) == nullptr || name[0] == '\0') return;
    // The setter takes the printer's write lock; PAPPL calls the creation
    // callback holding none.
    papplPrinterSetDNSSDName(printer, name);
}

}  // namespace inkband::printer_app
