/*
 * Describes a rebuilt page or a single plane as an image drawn on demand: a size and a renderRow
 * function that produces one row per call. ColourPreview mixes the input planes through an
 * InkRenderer, and PlanePreview maps one plane to grey. Both refer to the pixels they were given,
 * so the page or LevelImage must outlive the Preview.
 */
#include "inkband/preview.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "print/ink_model.h"

namespace inkband::host {

Preview ColourPreview(const ReconstructedPage& page, const ModeDescription& mode) {
    Preview preview;
    if (page.inputs.empty()) return preview;
    preview.width = page.inputs.front().width;
    preview.height = page.inputs.front().height;
    auto renderer = std::make_shared<InkRenderer>(InkRolesOf(InputLetters(mode)), InputLevels(mode));
    const std::size_t planes = std::min(page.inputs.size(), mode.inputs.size());
    // The renderer is held by shared_ptr, so copies of this function share one. Every plane is
    // addressed with the first plane's width, so all inputs must have the same size.
    preview.renderRow = [&page, renderer, planes, width = preview.width](int y, std::uint8_t* row) {
        std::vector<const std::uint8_t*> planeRows(planes);
        for (std::size_t i = 0; i < planes; ++i) {
            planeRows[i] = page.inputs[i].values.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        }
        renderer->RenderRow(planeRows.data(), width, row);
    };
    return preview;
}

Preview PlanePreview(const LevelImage& values, int maxValue) {
    Preview preview;
    preview.width = values.width;
    preview.height = values.height;
    preview.channels = 1;
    // One entry per value: 255 for paper down to 0 for full ink.
    const double top = std::max(maxValue, 1);
    // With maxValue 3 the values 0 to 3 become 255, 170, 85 and 0, and larger ones also 0. Having
    // 256 entries, the table takes any byte as an index.
    std::array<std::uint8_t, 256> grey{};
    for (std::size_t value = 0; value < grey.size(); ++value) {
        const double ink = std::min(1.0, static_cast<double>(value) / top);
        grey[value] = static_cast<std::uint8_t>(std::lround(255.0 * (1.0 - ink)));
    }
    preview.renderRow = [&values, grey](int y, std::uint8_t* row) {
        const auto width = static_cast<std::size_t>(values.width);
        const std::uint8_t* in = values.values.data() + static_cast<std::size_t>(y) * width;
        for (std::size_t x = 0; x < width; ++x) row[x] = grey[in[x]];
    };
    return preview;
}

int MaxPlaneValue(const OutputPlane& plane) {
    if (plane.packed) return 2;
    // The largest code may lie below what the bits allow: for codes 0 to 2 in 2 bits this gives 2,
    // so PlanePreview draws code 2 as 0 and not as 85.
    if (!plane.levelCodes.empty()) return *std::max_element(plane.levelCodes.begin(), plane.levelCodes.end());
    return (1 << plane.bits) - 1;
}

}  // namespace inkband::host
