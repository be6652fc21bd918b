// The text of `inkband modes`: every layout the module can choose, the codes
// that select it, its planes, depths and packing, and the presets.
#pragma once

#include <string>

namespace inkband::host {

std::string ListModes();

}  // namespace inkband::host
