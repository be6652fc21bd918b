// `inkband print FILE... -o OUT.prn`, or `inkband print FILE... --dry-run`:
// the command line turned into a job ticket, the host library's job
// pipeline run on it, and its stream written to the file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/mode_options.h"
#include "app/verbosity.h"
#include "inkband/job_ticket.h"

namespace CLI {
class App;
}

namespace inkband::cli {

struct PrintOptions {
    std::vector<std::string> images;
    std::string output;
    ModeOptions mode;
    std::optional<int> resolution;  // none: the print quality's
    bool variant = false;
    std::optional<std::string> dither;  // none: from the content
    int threads = 0;  // 0: one per core
    Verbosity verbosity = Verbosity::Normal;
    std::optional<std::string> paper;  // none: PNG and PNM pixel for pixel, the rest on A4
    std::optional<std::string> margins;  // none: the paper's own (layout/paper_table.h)
    std::string scaling = "auto";
    std::string orientation = "none";
    std::optional<double> imageDpi;
    std::optional<std::string> pages;
    int copies = 1;
    bool uncollated = false;
    std::string colorMode = "auto";
    std::string printQuality = "normal";
    std::string mediaType = "stationery";
    std::string content = "auto";
    std::string intent = "auto";
    bool dryRun = false;
};

CLI::App* AddPrintCommand(CLI::App& app, PrintOptions& options);

// The ticket the options ask for. Throws host::HostError (kExitUsage) for
// a paper, margins or page list the layout refuses, kExitBadMode for an
// unknown preset.
host::JobTicket TicketFor(const PrintOptions& options);

// Prints the files into the output file, or on a dry run reads and places
// them and reports; throws host::HostError.
void RunPrintCommand(const PrintOptions& options);

}  // namespace inkband::cli
