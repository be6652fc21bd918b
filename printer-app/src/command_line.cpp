#include "command_line.h"

#include <cstdio>
#include <cstring>

#include "driver/printer_driver.h"
#include "inkband/print_modes.h"

namespace inkband::printer_app {
namespace {

// PAPPL 1.3.1's sub-commands (mainloop.c).
constexpr const char* kSubCommands[] = {"add",     "autoadd", "cancel", "default", "delete", "devices",
                                        "drivers", "jobs",    "modify", "options", "pause",  "printers",
                                        "resume",  "server",  "shutdown", "status", "submit"};

// PAPPL's flags that take the next argument as their value; `c` is the app's.
bool TakesValue(char flag) { return std::strchr("cdhjmnotuv", flag) != nullptr; }

bool IsSubCommand(const std::string& word) {
    for (const char* name : kSubCommands) {
        if (word == name) return true;
    }
    return false;
}

}  // namespace

std::string SubCommandOf(const std::vector<std::string>& arguments) {
    std::string found;
    bool files = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (word == "--help") return "--help";
        if (word == "--version") return "--version";
        if (word == "--") {
            files = files || i + 1 < arguments.size();
            ++i;
        } else if (word.size() > 1 && word[0] == '-') {
            // PAPPL reads one flag a word, by its first letter; its value is the next word.
            if (TakesValue(word[1]) && word.size() == 2) ++i;
        } else if (found.empty() && IsSubCommand(word)) {
            found = word;
        } else {
            files = true;
        }
    }
    return found.empty() && files ? "submit" : found;
}

std::vector<std::string> WithCopiesAsOption(const std::vector<std::string>& arguments) {
    if (SubCommandOf(arguments) != "submit") return arguments;
    std::vector<std::string> rewritten;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (i > 0 && word == "--") {
            rewritten.insert(rewritten.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
            break;
        }
        const bool copies = i > 0 && word.size() >= 2 && word[0] == '-' && (word[1] == 'n' || word[1] == 'c');
        if (copies && word.size() > 2) {
            rewritten.insert(rewritten.end(), {"-o", "copies=" + word.substr(2)});
        } else if (copies && i + 1 < arguments.size()) {
            rewritten.insert(rewritten.end(), {"-o", "copies=" + arguments[++i]});
        } else {
            rewritten.push_back(word);
            // Another flag's value is not a flag of its own.
            if (i > 0 && word.size() == 2 && word[0] == '-' && TakesValue(word[1]) && i + 1 < arguments.size()) {
                rewritten.push_back(arguments[++i]);
            }
        }
    }
    return rewritten;
}

void PrintServerOptions() {
    std::puts("");
    std::puts("Copies (submit): -n COPIES or -c COPIES, the same as -o copies=COPIES.");
    std::puts("");
    std::puts("Server options (server -o NAME=VALUE):");
    std::puts("  server-port=N            TCP port; the first free one from 8000 when absent or 0");
    std::puts("  listen-hostname=NAME     address to listen on: localhost (default), * for every address");
    std::puts("  server-hostname=NAME     the host name in printer URIs");
    std::puts("  spool-directory=DIR      job files (created when missing)");
    std::puts("  state-file=FILE          printers and their defaults, kept across restarts");
    std::puts("  log-file=FILE            - for stderr, syslog; default: in the spool directory");
    std::puts("  log-level=LEVEL          fatal, error, warn (default), info, debug");
    std::puts("  auth-service=NAME        PAM service that checks passwords over TCP");
    std::puts("  admin-group=GROUP        who may administer printers and see previews");
    std::puts("  server-options=LIST      PAPPL's: web-security, no-tls, raw-socket, ...");
    std::puts("  memory-limit=SIZE        memory all jobs' decoded pages share (default 256M)");
    std::puts("  device-timeout=SECONDS   a device taking no data that long aborts its job (default 300)");
    std::puts("  preview-directory=DIR    page previews and ink figures (default: previews in the spool)");
    std::puts("  preview-space=SIZE       the previews' room per printer (default 100M; 0: no previews)");
    std::puts("  preview-days=N           days a job's previews are kept at most (default 7)");
}

void PrintAppOptions() {
    std::string modes = kAutoMode;
    for (const host::ModePreset& preset : host::ModePresets()) modes += std::string(",") + preset.name;
    std::puts("");
    std::puts("Options of this printer application:");
    std::printf("  -o %s=%s (submit)\n", kModeAttribute, modes.c_str());
    std::printf("  -o %s-default=%s (modify)\n", kModeAttribute, modes.c_str());
}

}  // namespace inkband::printer_app
