// The tests' print job of whole images held in memory: one page each, one
// printer pixel per image pixel, the job as wide as its widest page.
#pragma once

#include <vector>

#include "inkband/host.h"
#include "rgb_image.h"

namespace inkband::host::testing {

// Throws what PrintJob throws (kExitTooWide for a page wider than the mode
// carries, before anything is written).
void PrintImages(const PrintSettings& settings, const std::vector<RgbImage>& pages, const ByteSink& sink,
                 PrintObserver* observer = nullptr);

}  // namespace inkband::host::testing
