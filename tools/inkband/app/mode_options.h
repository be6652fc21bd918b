// The print-mode options that `print` and `inspect` share.
#pragma once

#include <optional>
#include <string>

#include "inkband/print_modes.h"

namespace CLI {
class App;
}

namespace inkband::cli {

struct ModeOptions {
    std::string preset;
    std::optional<int> quality, media, inkA, inkB, inkC;
};

// --mode, --quality, --media, --ink-a, --ink-b, --ink-c; `fallback` says
// what a command does without them.
void AddModeOptions(CLI::App& command, ModeOptions& options, const std::string& fallback);

// Whether --mode or any of the codes was given.
bool ModeGiven(const ModeOptions& options);

// The preset's codes (the default preset when none is named) with the codes
// given one by one laid over them. Throws host::HostError (kExitBadMode) for
// an unknown preset.
host::ModeCodes ResolveModeCodes(const ModeOptions& options);

}  // namespace inkband::cli
