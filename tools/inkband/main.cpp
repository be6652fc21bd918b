// inkband: prints images through the output module and inspects the
// command streams it makes.
#include "app/cli_app.h"

int main(int argc, char** argv) { return inkband::cli::RunCli(argc, argv); }
