#include "inspect/preview.h"

#include <algorithm>
#include <cmath>

#include "print/ink_model.h"

namespace inkband::host {

PreviewImage RenderColourPreview(const ReconstructedPage& page, const ModeDescription& mode) {
    PreviewImage preview;
    if (page.inputs.empty()) return preview;
    preview.width = page.inputs.front().width;
    preview.height = page.inputs.front().height;
    preview.pixels.resize(static_cast<std::size_t>(preview.width) * static_cast<std::size_t>(preview.height) * 3);

    const std::vector<InkRole> roles = InkRolesOf(InputLetters(mode));
    std::vector<double> coverage(mode.inputs.size());
    for (std::size_t p = 0; p < page.inputs.front().values.size(); ++p) {
        for (std::size_t i = 0; i < mode.inputs.size(); ++i) {
            const int maxLevel = std::max(mode.inputs[i].levels - 1, 1);
            coverage[i] = static_cast<double>(page.inputs[i].values[p]) / maxLevel;
        }
        RenderInk(roles, coverage.data(), &preview.pixels[p * 3]);
    }
    return preview;
}

PreviewImage RenderPlanePreview(const LevelImage& values, int maxValue) {
    PreviewImage preview;
    preview.width = values.width;
    preview.height = values.height;
    preview.channels = 1;
    preview.pixels.resize(values.values.size());
    const int top = std::max(maxValue, 1);
    for (std::size_t p = 0; p < values.values.size(); ++p) {
        const double ink = std::min(1.0, static_cast<double>(values.values[p]) / top);
        preview.pixels[p] = static_cast<std::uint8_t>(std::lround(255.0 * (1.0 - ink)));
    }
    return preview;
}

int MaxPlaneValue(const OutputPlane& plane) {
    if (plane.packed) return 2;
    if (!plane.levelCodes.empty()) return *std::max_element(plane.levelCodes.begin(), plane.levelCodes.end());
    return (1 << plane.bits) - 1;
}

}  // namespace inkband::host
