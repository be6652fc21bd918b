// What papplMainloop will do with this command line, known before it runs:
// the sub-command and the -o options, read as PAPPL reads them. The server's
// local socket has to be chosen before PAPPL binds it, and a sub-command
// that only lists drivers must not set up the system's folders.
#pragma once

#include <cups/cups.h>

#include <string>

namespace inkband::printer_app {

class CommandLine {
public:
    CommandLine(int argc, char* argv[]);
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // The program's name as PAPPL takes it (argv[0]'s last part): it names
    // the local socket.
    const std::string& Program() const { return program_; }
    // "server", "drivers", "submit" (also when none is named), ...
    const std::string& SubCommand() const { return subCommand_; }
    bool Serving() const { return subCommand_ == "server"; }
    int OptionCount() const { return numOptions_; }
    cups_option_t* Options() const { return options_; }

private:
    std::string program_;
    std::string subCommand_;
    int numOptions_ = 0;
    cups_option_t* options_ = nullptr;
};

}  // namespace inkband::printer_app
