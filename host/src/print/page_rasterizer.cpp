#include "print/page_rasterizer.h"

#include <cstddef>

#include "print/page_rows.h"

namespace inkband::host {

PageRasterizer::PageRasterizer(const ModeDescription& mode, DitherKind dither, int width)
    : width_(width), mode_(mode), separator_(InputLetters(mode)) {
    for (const InputPlane& plane : mode.inputs) halftoners_.emplace_back(dither, plane.levels, width);
    levels_.assign(mode.inputs.size(), std::vector<std::uint8_t>(static_cast<std::size_t>(width)));
    bytes_.resize(mode.inputs.size());
}

void PageRasterizer::BuildRow(const std::uint8_t* rgb, int page, int y, RasterLine& line, PrintObserver* observer) {
    separator_.SeparateRow(rgb, width_, coverage_);
    line = RasterLine{};
    line.row = y;
    for (std::size_t i = 0; i < mode_.inputs.size(); ++i) {
        std::uint8_t* levels = levels_[i].data();
        halftoners_[i].HalftoneRow(y, coverage_[i].data(), levels);
        if (observer != nullptr) observer->OnPlaneRow(page, y, static_cast<int>(i), levels, width_);
        PackPixels(levels, width_, mode_.inputs[i].depth, bytes_[i]);
        line.planeLines[i] = DescribePlaneLine(bytes_[i].data(), FindInkedRange(levels, width_), width_);
    }
}

}  // namespace inkband::host
