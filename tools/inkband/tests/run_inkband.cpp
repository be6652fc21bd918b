/*
 * Calls RunCli inside the test process with an argv built from strings, optionally between the
 * start and end of gtest's output capture.
 */
#include "run_inkband.h"

#include <gtest/gtest.h>

#include "app/cli_app.h"

namespace inkband::cli::testing {

int RunInkband(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "inkband");
    std::vector<char*> argv;
    // These pointers reach into the strings' own buffers, so the program name is inserted first; a
    // later insert could leave them dangling.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    return RunCli(static_cast<int>(argv.size()), argv.data());
}

InkbandRun RunInkbandCapturing(std::vector<std::string> arguments) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    InkbandRun run;
    run.code = RunInkband(std::move(arguments));
    run.err = ::testing::internal::GetCapturedStderr();
    run.out = ::testing::internal::GetCapturedStdout();
    return run;
}

}  // namespace inkband::cli::testing
