// The app's additions to PAPPL's command line: which sub-command PAPPL will
// run, and submit's copies passed on as the option PAPPL sends.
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
        EXPECT_EQ(SubCommandOf(c.arguments), c.subCommand) << c.arguments.size() << " words, " << c.arguments.back();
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
    for (const Case& c : cases) EXPECT_EQ(WithCopiesAsOption(c.arguments), c.passed);
}

}  // namespace
}  // namespace inkband::printer_app
