// What papplMainloop will do with this command line, known before it runs:
// the sub-command and the -o options, read as PAPPL 1.3.1 reads them. The
// server's local socket has to be chosen before PAPPL binds it, a
// sub-command that only lists drivers must not set up the system's folders,
// and the app adds to what PAPPL's sub-commands take: its `submit` reads
// `-n COPIES` and drops it, and rejects the `-c COPIES` its own `options`
// lists, so the app passes copies on as `-o copies=N`, which PAPPL's submit
// sends.
#pragma once

#include <cups/cups.h>

#include <string>
#include <vector>

namespace inkband::printer_app {

class CommandLine {
public:
    // The arguments as main() got them, argv[0] first.
    explicit CommandLine(std::vector<std::string> arguments);
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // The program's name as PAPPL takes it (argv[0]'s last part): it names
    // the local socket.
    const std::string& Program() const { return program_; }
    // The sub-command PAPPL runs: "server", "drivers", "submit" (also when
    // only files are given), ..., "--help" or "--version" when PAPPL shows
    // those, "" when there is none.
    const std::string& SubCommand() const { return subCommand_; }
    bool Serving() const { return subCommand_ == "server"; }
    int OptionCount() const { return numOptions_; }
    cups_option_t* Options() const { return options_; }

    // The arguments PAPPL is given: `submit`'s `-n N` and `-c N` (also
    // `-nN`, `-cN`) as `-o copies=N`; other sub-commands' unchanged.
    const std::vector<std::string>& ForPappl() const { return forPappl_; }

private:
    std::string program_;
    std::string subCommand_;
    std::vector<std::string> forPappl_;
    int numOptions_ = 0;
    cups_option_t* options_ = nullptr;
};

}  // namespace inkband::printer_app
