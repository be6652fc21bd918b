// Before a page is timed: the stream inkband sends for it decodes without a
// fault back to the page's rows, so no benchmark times wrong output.
#pragma once

#include <cstdint>
#include <string>

#include "generated_page.h"

namespace inkband::bench {

struct StreamCheck {
    std::string fault;                 // empty when the stream is right
    std::int64_t allocationsAfterSetup;  // asked of the allocator by the rows and the page end
};

// Encodes the page through the exports, decodes what was sent and compares
// it with the page's rows. Refreshes the page's rows afterwards.
StreamCheck CheckInkbandStream(GeneratedPage& page);

}  // namespace inkband::bench
