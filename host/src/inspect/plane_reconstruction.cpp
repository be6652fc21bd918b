#include "inspect/plane_reconstruction.h"

#include <algorithm>
#include <map>
#include <utility>

namespace inkband::host {
namespace {

constexpr int kPackedPixelsPerByte = 5;
constexpr int kLargestPackedByte = 242;  // 2 2 2 2 2 in base 3

const decode::PlaneRows* RowsOf(const decode::DecodedPage& page, std::uint8_t letter) {
    const auto found = page.planes.find(letter);
    return found == page.planes.end() ? nullptr : &found->second;
}

}  // namespace

std::vector<std::uint8_t> UnpackRow(const std::vector<std::uint8_t>& bytes, const OutputPlane& plane,
                                    std::size_t& invalidBytes) {
    std::vector<std::uint8_t> pixels;
    if (plane.packed) {
        pixels.resize(bytes.size() * kPackedPixelsPerByte);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            int value = bytes[i];
            if (value > kLargestPackedByte) {
                ++invalidBytes;
                value = 0;
            }
            // The first pixel of the five is the most significant base-3 digit.
            for (int digit = kPackedPixelsPerByte - 1; digit >= 0; --digit) {
                pixels[i * kPackedPixelsPerByte + static_cast<std::size_t>(digit)] = static_cast<std::uint8_t>(value % 3);
                value /= 3;
            }
        }
        return pixels;
    }
    const int perByte = 8 / plane.bits;
    const int mask = (1 << plane.bits) - 1;
    pixels.resize(bytes.size() * static_cast<std::size_t>(perByte));
    for (std::size_t p = 0; p < pixels.size(); ++p) {
        const int shift = 8 - plane.bits * (static_cast<int>(p % static_cast<std::size_t>(perByte)) + 1);
        pixels[p] = static_cast<std::uint8_t>((bytes[p / static_cast<std::size_t>(perByte)] >> shift) & mask);
    }
    return pixels;
}

InkExtent PageInkExtent(const decode::DecodedPage& page, const ModeDescription& mode) {
    InkExtent extent;
    std::size_t ignored = 0;
    for (const OutputPlane& plane : mode.outputs) {
        const decode::PlaneRows* rows = RowsOf(page, plane.letter);
        if (rows == nullptr) continue;
        for (const auto& [row, bytes] : *rows) {
            const std::vector<std::uint8_t> pixels = UnpackRow(bytes, plane, ignored);
            const auto last = std::find_if(pixels.rbegin(), pixels.rend(), [](std::uint8_t v) { return v != 0; });
            if (last == pixels.rend()) continue;
            extent.width = std::max(extent.width, static_cast<int>(pixels.rend() - last));
            extent.height = std::max(extent.height, static_cast<int>(row) + 1);
        }
    }
    return extent;
}

LevelImage OutputPlaneValues(const decode::DecodedPage& page, const OutputPlane& plane, int width, int height) {
    LevelImage image(width, height);
    const decode::PlaneRows* rows = RowsOf(page, plane.letter);
    if (rows == nullptr) return image;
    std::size_t ignored = 0;
    for (const auto& [row, bytes] : *rows) {
        if (row < 0 || row >= height) continue;
        const std::vector<std::uint8_t> pixels = UnpackRow(bytes, plane, ignored);
        const int count = std::min(width, static_cast<int>(pixels.size()));
        std::copy_n(pixels.begin(), count, image.values.begin() + static_cast<std::ptrdiff_t>(row) * width);
    }
    return image;
}

ReconstructedPage ReconstructPage(const decode::DecodedPage& page, const ModeDescription& mode, int width, int height) {
    ReconstructedPage result;
    for (const auto& [letter, rows] : page.planes) {
        const bool known = std::any_of(mode.outputs.begin(), mode.outputs.end(),
                                       [letter = letter](const OutputPlane& plane) { return plane.letter == letter; });
        if (!known) result.foreignLetters.push_back(letter);
    }
    for (const OutputPlane& plane : mode.outputs) {
        const decode::PlaneRows* rows = RowsOf(page, plane.letter);
        if (rows == nullptr) continue;
        for (const auto& entry : *rows) UnpackRow(entry.second, plane, result.invalidPackedBytes);
    }

    if (!mode.split) {
        for (const OutputPlane& plane : mode.outputs) result.inputs.push_back(OutputPlaneValues(page, plane, width, height));
        return result;
    }

    // Each input plane feeds two output planes; its level is the one whose
    // pair of codes the two planes carry.
    for (std::size_t i = 0; i < mode.inputs.size(); ++i) {
        const OutputPlane& first = mode.outputs[i];
        const OutputPlane& second = mode.outputs[i + mode.inputs.size()];
        std::map<std::pair<int, int>, std::uint8_t> levelOf;
        for (int level = static_cast<int>(std::min(first.levelCodes.size(), second.levelCodes.size())) - 1; level >= 0; --level) {
            const int a = first.levelCodes[static_cast<std::size_t>(level)] & ((1 << first.bits) - 1);
            const int b = second.levelCodes[static_cast<std::size_t>(level)] & ((1 << second.bits) - 1);
            levelOf[{a, b}] = static_cast<std::uint8_t>(level);  // the lowest level wins a shared pair
        }
        const LevelImage a = OutputPlaneValues(page, first, width, height);
        const LevelImage b = OutputPlaneValues(page, second, width, height);
        LevelImage levels(width, height);
        for (std::size_t p = 0; p < levels.values.size(); ++p) {
            const auto found = levelOf.find({a.values[p], b.values[p]});
            if (found == levelOf.end()) {
                ++result.unmatchedCodePairs;
            } else {
                levels.values[p] = found->second;
            }
        }
        result.inputs.push_back(std::move(levels));
    }
    return result;
}

}  // namespace inkband::host
