#include "print/halftone.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace inkband::host {
namespace {

constexpr int kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

}  // namespace

bool ParseDitherKind(std::string_view name, DitherKind& kind) {
    if (name == "diffusion") {
        kind = DitherKind::Diffusion;
        return true;
    }
    if (name == "ordered") {
        kind = DitherKind::Ordered;
        return true;
    }
    return false;
}

PlaneHalftoner::PlaneHalftoner(DitherKind kind, int levels, int width)
    : kind_(kind),
      maxLevel_(std::max(levels - 1, 1)),
      width_(width),
      error_(static_cast<std::size_t>(width) + 2),
      nextError_(static_cast<std::size_t>(width) + 2) {}

void PlaneHalftoner::HalftoneRow(int y, const float* coverage, std::uint8_t* levels) {
    if (kind_ == DitherKind::Ordered) {
        OrderedRow(y, coverage, levels);
    } else {
        DiffuseRow(y, coverage, levels);
    }
}

void PlaneHalftoner::OrderedRow(int y, const float* coverage, std::uint8_t* levels) const {
    for (int x = 0; x < width_; ++x) {
        const float target = std::clamp(coverage[x], 0.0F, 1.0F) * static_cast<float>(maxLevel_);
        const float threshold = (static_cast<float>(kBayer8[y & 7][x & 7]) + 0.5F) / 64.0F;
        const int level = std::min(static_cast<int>(std::floor(target + threshold)), maxLevel_);
        levels[x] = static_cast<std::uint8_t>(level);
    }
}

void PlaneHalftoner::DiffuseRow(int y, const float* coverage, std::uint8_t* levels) {
    std::fill(nextError_.begin(), nextError_.end(), 0.0F);
    const bool leftToRight = (y & 1) == 0;
    const int step = leftToRight ? 1 : -1;
    for (int i = 0; i < width_; ++i) {
        const int x = leftToRight ? i : width_ - 1 - i;
        const auto at = static_cast<std::size_t>(x + 1);
        const float target = std::clamp(coverage[x], 0.0F, 1.0F) * static_cast<float>(maxLevel_);
        const float wanted = target + error_[at];
        const int level = std::clamp(static_cast<int>(std::lround(wanted)), 0, maxLevel_);
        levels[x] = static_cast<std::uint8_t>(level);
        const float error = wanted - static_cast<float>(level);
        // Error diffusion weights 7, 3, 5, 1 (sixteenths) ahead and below.
        const auto ahead = static_cast<std::size_t>(x + 1 + step);
        const auto behind = static_cast<std::size_t>(x + 1 - step);
        error_[ahead] += error * 7.0F / 16.0F;
        nextError_[behind] += error * 3.0F / 16.0F;
        nextError_[at] += error * 5.0F / 16.0F;
        nextError_[ahead] += error * 1.0F / 16.0F;
    }
    error_.swap(nextError_);
}

}  // namespace inkband::host
