// Before a page is timed: the stream inkband sends for it decodes without a
// fault back to the page's rows, so no benchmark times wrong output.
#pragma once

#include <string>

#include "generated_page.h"

namespace inkband::bench {

// An empty string when the stream is right, else what is wrong. Refreshes the
// page's rows afterwards.
std::string CheckInkbandStream(GeneratedPage& page);

}  // namespace inkband::bench
