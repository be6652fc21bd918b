// Before a page is timed: the stream inkband sends for it decodes without a
// fault back to the page's rows, so no benchmark times wrong output.
#pragma once

#include <cstdint>
#include <string>

#include "generated_page.h"

namespace inkband::bench {

struct StreamCheck {
    std::string fault;                 // empty when the stream is right
    // Asked of the allocator by the rows and the page end, after the page
    // setup: on the job's first page, and on its second (the job keeps what
    // the first page's calls appended).
    std::int64_t allocationsFirstPage;
    std::int64_t allocationsLaterPage;
};

// Encodes the page twice in one job through the exports, checks both pages
// are sent alike, decodes what was sent and compares it with the page's rows.
// Refreshes the page's rows afterwards.
StreamCheck CheckInkbandStream(GeneratedPage& page);

}  // namespace inkband::bench
