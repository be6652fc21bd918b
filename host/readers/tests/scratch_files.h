// What the readers' tests share: scratch files, and a page read whole.
#pragma once

#include <cstdint>
#include <vector>

#include "inkband/readers/page_reader.h"
#include "scratch_directory.h"

namespace inkband::host::testing {

// Every remaining row of the page, packed.
std::vector<std::uint8_t> ReadAllRows(PageReader& page);

}  // namespace inkband::host::testing
