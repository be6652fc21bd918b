// How wide a page the module can carry in a mode.
#pragma once

#include <string>

#include "inkband/print_modes.h"

namespace inkband::host {

// Rows per band: 8 at 300 or in the variant flow, 16 at 600, otherwise 1.
int RowsPerBand(int resolution, bool variant);

// The largest raster payload one band of one plane can need at this width:
// every row coded as literals, the worst case of dithered ink.
long WorstBandPayload(const ModeDescription& mode, int width, int rowsPerBand);

// A raster block carries at most 65535 payload bytes and a row at most 32767
// pixels; the widest page whose worst band fits. 0 when none does.
int MaxPageWidth(const ModeDescription& mode, int rowsPerBand);

// Throws HostError (kExitTooWide) when `width` passes MaxPageWidth; the
// message starts with `what` ("page 2") and gives the widest page.
void CheckPageWidth(const ModeDescription& mode, int rowsPerBand, int width, const std::string& what);

// The largest paper the printer offers, in whole millimetres: as wide as
// every preset prints at 600 dpi, and 1200 mm long. The printer app's largest
// custom size, and the bound on a raster page's size (raster_page_check.h).
struct PaperMillimetres {
    int width = 0;
    int length = 0;
};
PaperMillimetres LargestPaper();

}  // namespace inkband::host
