/*
 * Works out which PAPPL sub-command the arguments mean, which argument list PAPPL gets and which
 * -o options that list carries. The constructor does this in that order, because only a submit has
 * its copies flags rewritten, and the options are then read from the rewritten list. The scans
 * share one test for flags that take a value, so that a value is not mistaken for a flag or a
 * file.
 */
#include "command_line.h"

#include <cstring>
#include <utility>

namespace inkband::printer_app {
namespace {

// PAPPL 1.3.1's sub-commands (mainloop.c).
constexpr const char* kSubCommands[] = {"add",     "autoadd", "cancel", "default", "delete", "devices",
                                        "drivers", "jobs",    "modify", "options", "pause",  "printers",
                                        "resume",  "server",  "shutdown", "status", "submit"};

// PAPPL's flags that take the next argument as their value (it reads one
// flag a word, by its first letter); `c` is the app's.
bool TakesValue(char flag) { return std::strchr("cdhjmnotuv", flag) != nullptr; }

// Only the bare two-character form takes the next word; "-n3" carries its value itself.
bool IsFlagWithValue(const std::string& word) { return word.size() == 2 && word[0] == '-' && TakesValue(word[1]); }

bool IsSubCommand(const std::string& word) {
    for (const char* name : kSubCommands) {
        if (word == name) return true;
    }
    return false;
}

// For "app -d office a.pdf" the value "office" is skipped, a.pdf counts as a file and the result
// is "submit". With neither sub-command nor file the result is empty.
std::string SubCommandOf(const std::vector<std::string>& arguments) {
    std::string found;
    bool files = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (word == "--help") return "--help";
        if (word == "--version") return "--version";
        if (word == "--") {
            files = files || i + 1 < arguments.size();
            // The word after "--" is a file even if it starts with a dash or spells a sub-command.
            ++i;
        } else if (word.size() > 1 && word[0] == '-') {
            if (IsFlagWithValue(word)) ++i;
        } else if (found.empty() && IsSubCommand(word)) {
            found = word;
        } else {
            files = true;
        }
    }
    return found.empty() && files ? "submit" : found;
}

// "-n 3", "-n3" and "-c3" each become "-o copies=3". A final "-n" with no number after it stays as
// it is.
std::vector<std::string> WithCopiesAsOption(const std::vector<std::string>& arguments) {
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
            if (i > 0 && IsFlagWithValue(word) && i + 1 < arguments.size()) rewritten.push_back(arguments[++i]);
        }
    }
    return rewritten;
}

}  // namespace

CommandLine::CommandLine(std::vector<std::string> arguments) {
    if (!arguments.empty()) {
        const std::string::size_type slash = arguments[0].rfind('/');
        program_ = slash == std::string::npos ? arguments[0] : arguments[0].substr(slash + 1);
    }
    subCommand_ = SubCommandOf(arguments);
    // The arguments may be moved from here, so nothing below may read them; the sub-command had to
    // be found first.
    forPappl_ = subCommand_ == "submit" ? WithCopiesAsOption(arguments) : std::move(arguments);
    for (std::size_t i = 1; i < forPappl_.size(); ++i) {
        const std::string& word = forPappl_[i];
        if (word == "--") break;
        if (!IsFlagWithValue(word) || i + 1 >= forPappl_.size()) continue;
        ++i;
        // Adds to the options gathered so far, so repeated -o flags build one array, which the
        // destructor frees.
        if (word[1] == 'o') numOptions_ = cupsParseOptions(forPappl_[i].c_str(), numOptions_, &options_);
    }
}

CommandLine::~CommandLine() { cupsFreeOptions(numOptions_, options_); }

}  // namespace inkband::printer_app
