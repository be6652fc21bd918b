// The command line as PAPPL reads it: which sub-command PAPPL will run, the
// -o options, and submit's copies passed on as the option PAPPL sends.
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace inkband::printer_app {
namespace {

using Words = std::vector<std::string>;

TEST(CommandLine, FindsTheSubCommandAsPapplDoes) {
    struct Case {
        Words arguments;
        std::string subCommand;
    };
    const Case cases[] = {
        {{"app", "submit", "-d", "p1", "a.pdf"}, "submit"},
        {{"app", "-d", "options", "options"}, "options"},  // the first "options" is -d's value
        {{"app", "a.pdf"}, "submit"},                       // files alone are a submit
        {{"app", "-o", "x=y", "server"}, "server"},
        {{"app", "devices"}, "devices"},
        {{"app", "server", "--help"}, "--help"},
        {{"app", "--version", "--help"}, "--version"},
        {{"app", "-d", "p1"}, ""},
        {{"app"}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommandLine(c.arguments).SubCommand(), c.subCommand) << c.arguments.size() << " words, " << c.arguments.back();
    }
}

TEST(CommandLine, SubmitCopiesBecomeTheCopiesOption) {
    struct Case {
        Words arguments;
        Words passed;
    };
    const Case cases[] = {
        {{"app", "submit", "-n", "2", "a.pdf"}, {"app", "submit", "-o", "copies=2", "a.pdf"}},
        {{"app", "submit", "-c", "3", "-d", "p1", "a.pdf"}, {"app", "submit", "-o", "copies=3", "-d", "p1", "a.pdf"}},
        {{"app", "submit", "-c4", "a.pdf"}, {"app", "submit", "-o", "copies=4", "a.pdf"}},
        {{"app", "-n", "2", "a.pdf"}, {"app", "-o", "copies=2", "a.pdf"}},
        // Another flag's value, and what follows "--", are left alone.
        {{"app", "submit", "-t", "-n", "a.pdf"}, {"app", "submit", "-t", "-n", "a.pdf"}},
        {{"app", "submit", "--", "-n"}, {"app", "submit", "--", "-n"}},
        // Only submit's: other sub-commands get PAPPL's own answer.
        {{"app", "jobs", "-n", "2"}, {"app", "jobs", "-n", "2"}},
        // Without its value PAPPL says that it is missing.
        {{"app", "submit", "a.pdf", "-n"}, {"app", "submit", "a.pdf", "-n"}},
    };
    for (const Case& c : cases) EXPECT_EQ(CommandLine(c.arguments).ForPappl(), c.passed);
}

// The server's options, which choose its socket, read past other flags' values.
TEST(CommandLine, ReadsTheOptionsAndTheProgramsName) {
    const CommandLine command({"/usr/bin/inkband-printer-app", "server", "-o", "spool-directory=/tmp/s", "-d", "-o",
                               "-o", "log-level=debug"});
    EXPECT_EQ(command.Program(), "inkband-printer-app");
    EXPECT_TRUE(command.Serving());
    ASSERT_EQ(command.OptionCount(), 2);  // -d's value is not an option
    EXPECT_STREQ(cupsGetOption("spool-directory", command.OptionCount(), command.Options()), "/tmp/s");
    EXPECT_STREQ(cupsGetOption("log-level", command.OptionCount(), command.Options()), "debug");
}

}  // namespace
}  // namespace inkband::printer_app
