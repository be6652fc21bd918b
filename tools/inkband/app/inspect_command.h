// `inkband inspect IN.prn [--png PREVIEW.png [--plane N] [--paper NAME]]`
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
    std::string paper;               // --paper: the canvas is the whole sheet
    std::optional<int> resolution;   // of the stream, for --paper
    ModeOptions mode;
    Verbosity verbosity = Verbosity::Normal;
};

CLI::App* AddInspectCommand(CLI::App& app, InspectOptions& options);

// Validates and summarises the stream and writes the preview; throws
// host::HostError (kExitBadStream for a malformed stream, after the summary of
// what decoded).
void RunInspectCommand(const InspectOptions& options);

}  // namespace inkband::cli
