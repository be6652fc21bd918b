/*
 * Registers the three subcommands, parses the arguments and runs the chosen one, then turns the
 * exceptions it throws into exit codes. The option structs are locals of RunCli because parsing
 * writes into them and the chosen command reads them afterwards.
 */
#include "app/cli_app.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>

#include "app/inspect_command.h"
#include "app/modes_command.h"
#include "app/print_command.h"
#include "inkband/host_error.h"
#include "inkband/version.h"

namespace inkband::cli {
namespace {

constexpr const char* kExitCodes =
    "Exit codes: 0 success, 2 bad command line, 3 damaged image or document, 4 mode without layout or\n"
    "not fitting the stream, 5 the module refused a call, 6 page too wide for the mode, 7 malformed stream,\n"
    "8 file that cannot be opened, read or written, 9 unsupported format, 10 truncated file, 11 empty file\n"
    "or document, 12 password-protected document, 13 image too large, 1 anything else.";

}  // namespace

int RunCli(int argc, char** argv) {
    CLI::App app{"inkband: prints images through the output module and inspects command streams"};
    app.footer(kExitCodes);
    app.set_version_flag("--version", "inkband " INKBAND_VERSION_STRING);
    // Exactly one subcommand is required, so only one of the Run calls below takes effect.
    app.require_subcommand(1);

    PrintOptions printOptions;
    InspectOptions inspectOptions;
    CLI::App* print = AddPrintCommand(app, printOptions);
    CLI::App* inspect = AddInspectCommand(app, inspectOptions);
    CLI::App* modes = AddModesCommand(app);
    for (CLI::App* command : {print, inspect, modes}) command->footer(kExitCodes);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        // app.exit prints the help, the version or the error and gives 0 for the first two; the
        // library's own nonzero codes all become kExitUsage.
        return code == 0 ? host::kExitOk : host::kExitUsage;
    }

    try {
        if (print->parsed()) RunPrintCommand(printOptions);
        if (inspect->parsed()) RunInspectCommand(inspectOptions);
        if (modes->parsed()) RunModesCommand();
    } catch (const host::HostError& error) {
        // Flushing stdout first puts the output written so far ahead of the error when both share
        // a terminal or file.
        std::fflush(stdout);
        std::fprintf(stderr, "inkband: %s\n", error.what());
        return error.code();
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "inkband: %s\n", error.what());
        return host::kExitFailure;
    }
    return host::kExitOk;
}

}  // namespace inkband::cli
