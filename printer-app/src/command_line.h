// What the app adds to PAPPL 1.3.1's command line. PAPPL's `submit` reads
// `-n COPIES` and drops it, and rejects the `-c COPIES` its own `options`
// lists; `--help` shows PAPPL's generic text and `options` the standard
// attributes only. The app passes copies on as `-o copies=N`, which PAPPL's
// submit sends, and adds its own lines after PAPPL's `--help` and `options`.
#pragma once

#include <string>
#include <vector>

namespace inkband::printer_app {

// The sub-command the arguments name, as PAPPL finds it ("submit" when
// only files are given), or "" when none; "--help" when PAPPL would show
// its usage.
std::string SubCommandOf(const std::vector<std::string>& arguments);

// The arguments with `submit`'s `-n N` and `-c N` (also `-nN`, `-cN`)
// turned into `-o copies=N`; other sub-commands' arguments unchanged.
std::vector<std::string> WithCopiesAsOption(const std::vector<std::string>& arguments);

// Printed after PAPPL's usage: the server's own -o options.
void PrintServerOptions();

// Printed after PAPPL's `options`: the app's own job and printer option.
void PrintAppOptions();

}  // namespace inkband::printer_app
