// How much a command tells on stderr.
#pragma once

namespace inkband::cli {

enum class Verbosity { Quiet, Normal, Verbose };

}  // namespace inkband::cli
