// What the app adds to PAPPL's own texts: its `--help` shows PAPPL's
// generic usage, its `options` the standard attributes only.
#pragma once

namespace inkband::printer_app {

// Printed after PAPPL's usage: the server's own -o options.
void PrintServerOptions();

// Printed after PAPPL's `options`: the app's own job and printer option.
void PrintAppOptions();

}  // namespace inkband::printer_app
