// Separation, halftoning and row building of one page: RGB rows in, the
// module's raster rows out.
#pragma once

#include <cstdint>
#include <vector>

#include "inkband/host.h"
#include "modes/print_mode.h"
#include "output_api.h"
#include "print/halftone.h"
#include "print/ink_model.h"

namespace inkband::host {

class PageRasterizer {
public:
    // `mode` must outlive the rasterizer.
    PageRasterizer(const ModeDescription& mode, DitherKind dither, int width);

    // Fills `line` for row y from `rgb` (width * 3 bytes); rows come in order
    // from the top. The plane rows `line` points at live until the next call.
    void BuildRow(const std::uint8_t* rgb, int page, int y, RasterLine& line, PrintObserver* observer);

private:
    int width_;
    const ModeDescription& mode_;
    Separator separator_;
    std::vector<PlaneHalftoner> halftoners_;
    std::vector<std::vector<float>> coverage_;
    std::vector<std::vector<std::uint8_t>> levels_;
    std::vector<std::vector<std::uint8_t>> bytes_;
};

}  // namespace inkband::host
