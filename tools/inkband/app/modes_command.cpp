/*
 * Registers the modes subcommand and prints the host library's list of modes to stdout as one
 * ready-made string.
 */
#include "app/modes_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>

#include "inkband/print_modes.h"

namespace inkband::cli {

CLI::App* AddModesCommand(CLI::App& app) {
    return app.add_subcommand("modes", "List the layouts, the codes that select them, their planes and the presets");
}

void RunModesCommand() { std::fputs(host::ListModes().c_str(), stdout); }

}  // namespace inkband::cli
