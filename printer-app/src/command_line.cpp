#include "command_line.h"

#include <cstring>

namespace inkband::printer_app {

namespace {

// PAPPL 1.3.1's sub-commands (mainloop.c); a word that is none of them is a file.
constexpr const char* kSubCommands[] = {"add",     "autoadd",  "cancel", "default", "delete",   "devices",
                                        "drivers", "jobs",     "modify", "options", "pause",    "printers",
                                        "resume",  "server",   "shutdown", "status", "submit"};

// PAPPL's one-letter options that take the next argument as their value.
bool TakesValue(char letter) { return std::strchr("dhjmnotuv", letter) != nullptr; }

}  // namespace

CommandLine::CommandLine(int argc, char* argv[]) {
    if (argc > 0 && argv[0] != nullptr) {
        const char* slash = std::strrchr(argv[0], '/');
        program_ = slash != nullptr ? slash + 1 : argv[0];
    }
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--") == 0) {
            ++i;  // a file name follows
        } else if (arg[0] == '-' && arg[1] != '-' && arg[1] != '\0') {
            // PAPPL looks at the option's first letter only.
            if (!TakesValue(arg[1]) || i + 1 >= argc) continue;
            ++i;
            if (arg[1] == 'o') numOptions_ = cupsParseOptions(argv[i], numOptions_, &options_);
        } else if (subCommand_.empty()) {
            for (const char* name : kSubCommands) {
                if (std::strcmp(arg, name) == 0) subCommand_ = name;
            }
        }
    }
    if (subCommand_.empty()) subCommand_ = "submit";
}

CommandLine::~CommandLine() { cupsFreeOptions(numOptions_, options_); }

}  // namespace inkband::printer_app
