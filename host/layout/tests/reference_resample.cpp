#include "reference_resample.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace inkband::host::testing {
namespace {

// Gives 1 at distance 0 and 0 at every other whole distance, so unscaled content comes out as a
// copy.
double CatmullRom(double t) {
    t = std::abs(t);
    if (t < 1) return 1.5 * t * t * t - 2.5 * t * t + 1;
    if (t < 2) return -0.5 * t * t * t + 2.5 * t * t - 4 * t + 2;
    return 0;
}

// Source index and weight of every source pixel of the run [start, start +
// extent) for destination pixel d of `destExtent`; `reversed` runs the
// source from its end.
std::vector<std::pair<int, double>> Weights(int start, int extent, int destExtent, bool reversed, int d) {
    const double ratio = static_cast<double>(extent) / destExtent;
    // When shrinking, the kernel widens by the ratio so that no source pixel is skipped; when
    // enlarging it keeps its own width. Extent 4 onto 2 gives ratio 2, centre 1 for d = 0, and
    // source distances 0.25, 0.25, 0.75 and 1.25.
    const double spread = std::max(1.0, ratio);
    const double centre = (d + 0.5) * ratio;
    std::vector<std::pair<int, double>> weights;
    double sum = 0;
    for (int j = 0; j < extent; ++j) {
        const double weight = CatmullRom((j + 0.5 - centre) / spread);
        if (weight == 0) continue;
        weights.emplace_back(reversed ? start + extent - 1 - j : start + j, weight);
        sum += weight;
    }
    // Near an edge part of the kernel falls outside the run, so the rest is scaled back to a sum
    // of 1.
    for (auto& entry : weights) entry.second /= sum;
    return weights;
}

}  // namespace

TestImage ReferencePage(const Placement& placement, const TestImage& content) {
    TestImage page(placement.page.width, placement.page.height, content.channels, 255);
    const PixelRect& to = placement.destination;
    const PixelRect& from = placement.source;
    // Turned a quarter, page rows run along source columns and page columns
    // down source rows; each axis runs from the source's end where the turn
    // puts the content's far edge first.
    const bool turned = placement.rotation == 90 || placement.rotation == 270;
    const bool acrossReversed = placement.rotation == 180 || placement.rotation == 270;
    const bool downReversed = placement.rotation == 90 || placement.rotation == 180;
    std::vector<std::vector<std::pair<int, double>>> across;
    for (int u = 0; u < to.width; ++u) {
        across.push_back(turned ? Weights(from.y, from.height, to.width, acrossReversed, u)
                                : Weights(from.x, from.width, to.width, acrossReversed, u));
    }
    for (int v = 0; v < to.height; ++v) {
        const auto down = turned ? Weights(from.x, from.width, to.height, downReversed, v)
                                 : Weights(from.y, from.height, to.height, downReversed, v);
        for (int u = 0; u < to.width; ++u) {
            for (int c = 0; c < content.channels; ++c) {
                double value = 0;
                for (const auto& [downIndex, downWeight] : down) {
                    for (const auto& [acrossIndex, acrossWeight] : across[static_cast<std::size_t>(u)]) {
                        const int x = turned ? downIndex : acrossIndex;
                        const int y = turned ? acrossIndex : downIndex;
                        value += downWeight * acrossWeight * content.At(x, y, c);
                    }
                }
                page.At(to.x + u, to.y + v, c) = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
            }
        }
    }
    return page;
}

}  // namespace inkband::host::testing
