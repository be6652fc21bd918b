#include "layout/filter_taps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace inkband::host {
namespace {

// Keys' cubic with a = -0.5: interpolates (1 at 0, 0 at the other
// integers), reproduces straight ramps, and is sharper than a tent without
// the wide ringing of longer windows.
double CatmullRom(double t) {
    t = std::abs(t);
    if (t < 1) return (1.5 * t - 2.5) * t * t + 1;
    if (t < 2) return ((-0.5 * t + 2.5) * t - 4) * t + 2;
    return 0;
}

// Where destination pixel d falls, in source pixels counted from the end the
// axis starts at, and how widely the kernel spreads there.
struct Footprint {
    double centre = 0;
    double spread = 1;  // the kernel's unit, in source pixels: 1, or the shrink ratio
    int low = 0;        // the source pixels [low, high] under the support, clamped to the run
    int high = 0;
};

Footprint FootprintOf(const AxisMapping& axis, int d) {
    const double ratio = static_cast<double>(axis.sourceExtent) / axis.destExtent;
    Footprint footprint;
    footprint.centre = (d + 0.5) * ratio;
    footprint.spread = std::max(1.0, ratio);
    const double reach = 2 * footprint.spread;
    // Pixel j, centred at j + 0.5, is under the open support (centre - reach, centre + reach).
    footprint.low = std::max(0, static_cast<int>(std::floor(footprint.centre - reach - 0.5)) + 1);
    footprint.high =
        std::min(axis.sourceExtent - 1, static_cast<int>(std::ceil(footprint.centre + reach - 0.5)) - 1);
    return footprint;
}

}  // namespace

Taps ComputeTaps(const AxisMapping& axis, int d, std::vector<std::int16_t>& weights) {
    const Footprint footprint = FootprintOf(axis, d);
    const auto kernelAt = [&footprint](int j) {
        return CatmullRom((j + 0.5 - footprint.centre) / footprint.spread);
    };
    double sum = 0;
    for (int j = footprint.low; j <= footprint.high; ++j) sum += kernelAt(j);
    // Normalised over the pixels that exist, so edges keep their level; the
    // rounding residue goes to the heaviest weight.
    weights.resize(static_cast<std::size_t>(footprint.high - footprint.low + 1));
    int total = 0;
    std::size_t heaviest = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const double weight = kernelAt(footprint.low + static_cast<int>(i)) / sum;
        weights[i] = static_cast<std::int16_t>(std::lround(weight * (1 << kWeightBits)));
        total += weights[i];
        if (weights[i] > weights[heaviest]) heaviest = i;
    }
    weights[heaviest] = static_cast<std::int16_t>(weights[heaviest] + (1 << kWeightBits) - total);

    int low = footprint.low;
    const auto lastNonZero = std::find_if(weights.rbegin(), weights.rend(), [](std::int16_t w) { return w != 0; });
    weights.erase(lastNonZero.base(), weights.end());
    const auto firstNonZero = std::find_if(weights.begin(), weights.end(), [](std::int16_t w) { return w != 0; });
    low += static_cast<int>(firstNonZero - weights.begin());
    weights.erase(weights.begin(), firstNonZero);

    Taps taps;
    taps.count = static_cast<int>(weights.size());
    if (axis.reversed) {
        std::reverse(weights.begin(), weights.end());
        taps.first = axis.sourceStart + axis.sourceExtent - low - taps.count;
        taps.windowStart = axis.sourceStart + axis.sourceExtent - 1 - footprint.high;
    } else {
        taps.first = axis.sourceStart + low;
        taps.windowStart = axis.sourceStart + footprint.low;
    }
    return taps;
}

int MaxWindow(const AxisMapping& axis) {
    int widest = 1;
    for (int d = 0; d < axis.destExtent; ++d) {
        const Footprint footprint = FootprintOf(axis, d);
        widest = std::max(widest, footprint.high - footprint.low + 1);
    }
    return widest;
}

TapTable::TapTable(const AxisMapping& axis, bool fromTheFarEnd) {
    std::vector<std::int16_t> pixelWeights;
    for (int d = 0; d < axis.destExtent; ++d) width_ = std::max(width_, ComputeTaps(axis, d, pixelWeights).count);
    const auto destPixels = static_cast<std::size_t>(axis.destExtent);
    const auto width = static_cast<std::size_t>(width_);
    firsts_.resize(destPixels);
    weights_.assign(destPixels * width, 0);
    const int runEnd = axis.sourceStart + axis.sourceExtent;
    for (std::size_t d = 0; d < destPixels; ++d) {
        const int pixel = fromTheFarEnd ? axis.destExtent - 1 - static_cast<int>(d) : static_cast<int>(d);
        const Taps taps = ComputeTaps(axis, pixel, pixelWeights);
        // Padded after the real weights, or before them where the run ends.
        const int first = std::min(taps.first, runEnd - width_);
        firsts_[d] = first;
        std::copy(pixelWeights.begin(), pixelWeights.end(),
                  weights_.begin() + static_cast<std::ptrdiff_t>(d * width) + (taps.first - first));
    }
}

}  // namespace inkband::host
