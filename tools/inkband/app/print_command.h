// `inkband print IMAGE... -o OUT.prn`, or `inkband print IMAGE... --dry-run`
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/mode_options.h"
#include "app/paper_print.h"
#include "app/verbosity.h"

namespace CLI {
class App;
}

namespace inkband::cli {

struct PrintOptions {
    std::vector<std::string> images;
    std::string output;
    ModeOptions mode;
    int resolution = 600;
    bool variant = false;
    std::string dither = "diffusion";
    int threads = 0;  // 0: one per core
    Verbosity verbosity = Verbosity::Normal;
    // Onto paper: given --paper, or for any file but PNG and PNM.
    bool onPaper = false;
    PaperOptions paper;
    std::optional<std::string> pages;  // --pages, parsed when the command runs
    bool dryRun = false;
};

CLI::App* AddPrintCommand(CLI::App& app, PrintOptions& options);

// Prints the images, or documents onto paper, into the output file, or on a
// dry run reads and places them and reports; throws host::HostError.
void RunPrintCommand(const PrintOptions& options);

}  // namespace inkband::cli
