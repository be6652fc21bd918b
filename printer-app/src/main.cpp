// inkband-printer-app: an IPP Everywhere printer application whose printers
// print through the inkband module. PAPPL's main loop provides the
// sub-commands (server, add, delete, submit, jobs, cancel, status, shutdown,
// drivers, devices, options, ...) and --version; command_line.h what the
// app adds to them.
#include <pappl/pappl.h>

#include <string>
#include <vector>

#include "app_system.h"
#include "command_line.h"
#include "command_line_help.h"
#include "driver/printer_driver.h"
#include "inkband/version.h"
#include "local_socket.h"
#include "previews/preview_service.h"
#include "supplies/ink_supplies.h"
#include "without_avahi.h"

int main(int argc, char* argv[]) {
    using namespace inkband::printer_app;
    const CommandLine command(std::vector<std::string>(argv, argv + argc));
    if (command.SubCommand() == "devices" && !AvahiRunning()) return ListLocalDevices();
    // PAPPL binds and looks for the local socket by itself: it is steered
    // before it runs (local_socket.h).
    if (!DirectLocalSocket(command)) return 1;
    std::vector<std::string> arguments = command.ForPappl();
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    const int status = papplMainloop(static_cast<int>(arguments.size()), pointers.data(), INKBAND_VERSION_STRING,
                                     kFooterHtml, DriverCount(), Drivers(), /*autoadd_cb=*/nullptr, DriverCallback,
                                     /*subcmd_name=*/nullptr, /*subcmd_cb=*/nullptr, CreateSystem,
                                     /*usage_cb=*/nullptr, const_cast<CommandLine*>(&command));
    if (status == 0 && command.SubCommand() == "--help") PrintServerOptions();
    if (status == 0 && command.SubCommand() == "options") PrintAppOptions();
    // The server's previews outlive it: their thread ends here, and the ink
    // of the pages it still had is saved after it.
    StopPreviews();
    StopInkSupplies();
    return status;
}
