// The `inkband` command line: parses the arguments and runs a subcommand.
#pragma once

namespace inkband::cli {

// Returns the process exit code (ExitCode); errors are reported on stderr.
int RunCli(int argc, char** argv);

}  // namespace inkband::cli
