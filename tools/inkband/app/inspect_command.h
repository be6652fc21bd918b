// `inkband inspect IN.prn [--json] [--png PREVIEW.png [--plane N]] [--paper NAME | --width W --height H]`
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
    ModeOptions mode;                // none given: the mode is found from the stream
    bool json = false;               // the summary as JSON on stdout
    Verbosity verbosity = Verbosity::Normal;
};

CLI::App* AddInspectCommand(CLI::App& app, InspectOptions& options);

// Validates and summarises the stream, with the ink coverage when the mode is
// known, and writes the preview; throws host::HostError (kExitBadStream for a
// malformed stream, kExitBadMode for a mode given that does not fit the
// stream or a preview of a stream whose mode is not told, after the summary).
void RunInspectCommand(const InspectOptions& options);

}  // namespace inkband::cli
