// inkband-printer-app: an IPP Everywhere printer application whose printers
// print through the inkband module. PAPPL's main loop provides the
// sub-commands (server, add, delete, submit, jobs, cancel, status, shutdown,
// drivers, devices, options, ...) and --version.
#include <pappl/pappl.h>

#include "app_system.h"
#include "driver/printer_driver.h"
#include "inkband/version.h"
#include "previews/preview_service.h"
#include "supplies/ink_supplies.h"

#include <cstring>

#include "without_avahi.h"

int main(int argc, char* argv[]) {
    using namespace inkband::printer_app;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "devices") == 0 && !AvahiRunning()) return ListLocalDevices();
    }
    const int status = papplMainloop(argc, argv, INKBAND_VERSION_STRING, kFooterHtml, DriverCount(), Drivers(),
                                     /*autoadd_cb=*/nullptr, DriverCallback, /*subcmd_name=*/nullptr,
                                     /*subcmd_cb=*/nullptr, CreateSystem, /*usage_cb=*/nullptr, /*data=*/nullptr);
    // The server's previews outlive it: their thread ends here, and the ink
    // of the pages it still had is saved after it.
    StopPreviews();
    StopInkSupplies();
    return status;
}
