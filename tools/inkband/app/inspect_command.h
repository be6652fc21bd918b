// `inkband inspect IN.prn [--png PREVIEW.png [--plane N]]`
#pragma once

#include <optional>
#include <string>

#include "app/mode_options.h"
#include "app/verbosity.h"

namespace CLI {
class App;
}

namespace inkband::cli {

struct InspectOptions {
    std::string input;
    std::string png;
    std::optional<int> plane;
    int page = 1;
    std::optional<int> width, height;
    ModeOptions mode;
    Verbosity verbosity = Verbosity::Normal;
};

CLI::App* AddInspectCommand(CLI::App& app, InspectOptions& options);

// Validates and summarises the stream and writes the preview; throws
// host::HostError (kExitBadStream for a malformed stream, after the summary of
// what decoded).
void RunInspectCommand(const InspectOptions& options);

}  // namespace inkband::cli
