/*
 * Turns the output-plane bytes of a decoded page back into one image of levels per input plane.
 * UnpackInto spreads bytes into pixels, OutputPlaneRows lays a plane's rows on a canvas, and
 * InputLevels takes those images as they are or, in a split mode, looks up the level for each pair
 * of codes. ReconstructPage does this for a whole canvas and adds page-wide checks, while
 * ReconstructInStrips hands over some rows at a time, so the full canvas need not be held.
 * PageInkExtent tells how large a canvas the ink needs.
 */
#include "inkband/plane_reconstruction.h"

#include <algorithm>
#include <array>
#include <utility>

namespace inkband::host {
namespace {

constexpr int kPackedPixelsPerByte = 5;
constexpr int kLargestPackedByte = 242;  // 2 2 2 2 2 in base 3

// The five three-level pixels of each packed byte, the first pixel the most
// significant base-3 digit; bytes no five levels make read as 0.
using PackedDigits = std::array<std::array<std::uint8_t, kPackedPixelsPerByte>, 256>;
// Digits come off from the last pixel to the first: 196 leaves the remainders 1, 2, 0, 1, 2, so
// its pixels read 2 1 0 2 1. Bytes 243 to 255 keep the initial zeros.
constexpr PackedDigits MakePackedDigits() {
    PackedDigits digits{};
    for (int byte = 0; byte <= kLargestPackedByte; ++byte) {
        int value = byte;
        for (int digit = kPackedPixelsPerByte - 1; digit >= 0; --digit) {
            digits[static_cast<std::size_t>(byte)][static_cast<std::size_t>(digit)] = static_cast<std::uint8_t>(value % 3);
            value /= 3;
        }
    }
    return digits;
}
constexpr PackedDigits kPackedDigits = MakePackedDigits();

const decode::PlaneRows* RowsOf(const decode::DecodedPage& page, std::uint8_t letter) {
    const auto found = page.planes.find(letter);
    return found == page.planes.end() ? nullptr : &found->second;
}

int PixelsPerByte(const OutputPlane& plane) { return plane.packed ? kPackedPixelsPerByte : 8 / plane.bits; }

// Unpacks whole bytes from `bytes` into at most `count` pixels at `out`.
void UnpackInto(const std::uint8_t* bytes, std::size_t byteCount, const OutputPlane& plane, std::uint8_t* out,
                std::size_t count) {
    const auto perByte = static_cast<std::size_t>(PixelsPerByte(plane));
    // Only bytes whose pixels all fit are unpacked directly. If the bytes run out before count,
    // the rest of out is left untouched.
    const std::size_t whole = std::min(byteCount, count / perByte);
    if (plane.packed) {
        for (std::size_t i = 0; i < whole; ++i) std::copy_n(kPackedDigits[bytes[i]].begin(), perByte, out + i * perByte);
    } else {
        const int bits = plane.bits;
        const unsigned mask = (1U << bits) - 1;
        for (std::size_t i = 0; i < whole; ++i) {
            const unsigned byte = bytes[i];
            for (std::size_t k = 0; k < perByte; ++k) {
                // The first pixel sits in the highest bits: at 2 bits the shifts are 6, 4, 2 and
                // 0, so 0x1B gives 0, 1, 2, 3.
                out[i * perByte + k] = static_cast<std::uint8_t>((byte >> (8 - bits * static_cast<int>(k + 1))) & mask);
            }
        }
    }
    // The row can end inside a byte. With count 10, 4 pixels per byte and 3 bytes, two bytes fill
    // 8 pixels; the third is unpacked into scratch space and only 2 of its pixels are copied, so
    // nothing is written past out. The inner call asks for exactly one byte's pixels and does not
    // recurse further.
    if (whole < byteCount && whole * perByte < count) {
        std::array<std::uint8_t, 8> last{};
        UnpackInto(bytes + whole, 1, plane, last.data(), perByte);
        std::copy_n(last.begin(), count - whole * perByte, out + whole * perByte);
    }
}

std::size_t InvalidBytesOf(const std::vector<std::uint8_t>& bytes) {
    return static_cast<std::size_t>(
        std::count_if(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte > kLargestPackedByte; }));
}

// One past the last pixel with a non-zero value, 0 for none.
int InkedWidth(const std::vector<std::uint8_t>& bytes, const OutputPlane& plane) {
    // Searches from the end of the row. A packed byte above kLargestPackedByte unpacks to zeros,
    // so it is not ink.
    const auto inked = std::find_if(bytes.rbegin(), bytes.rend(), [&plane](std::uint8_t byte) {
        return byte != 0 && !(plane.packed && byte > kLargestPackedByte);
    });
    if (inked == bytes.rend()) return 0;
    const std::size_t index = static_cast<std::size_t>(bytes.rend() - inked) - 1;
    const int perByte = PixelsPerByte(plane);
    std::array<std::uint8_t, 8> pixels{};
    UnpackInto(&bytes[index], 1, plane, pixels.data(), static_cast<std::size_t>(perByte));
    // Steps back to the last inked pixel of that byte. With 2-bit pixels, the bytes 0x00 0x40 give
    // index 1 and pixels 1 0 0 0, so last falls to 0 and the width is 1 * 4 + 0 + 1 = 5.
    int last = perByte - 1;
    while (pixels[static_cast<std::size_t>(last)] == 0) --last;
    return static_cast<int>(index) * perByte + last + 1;
}

}  // namespace

std::vector<std::uint8_t> UnpackRow(const std::vector<std::uint8_t>& bytes, const OutputPlane& plane,
                                    std::size_t& invalidBytes) {
    // Adds to the caller's count instead of setting it, so one counter can run over many rows.
    if (plane.packed) invalidBytes += InvalidBytesOf(bytes);
    std::vector<std::uint8_t> pixels(bytes.size() * static_cast<std::size_t>(PixelsPerByte(plane)));
    UnpackInto(bytes.data(), bytes.size(), plane, pixels.data(), pixels.size());
    return pixels;
}

InkExtent PageInkExtent(const decode::DecodedPage& page, const ModeDescription& mode) {
    InkExtent extent;
    for (const OutputPlane& plane : mode.outputs) {
        const decode::PlaneRows* rows = RowsOf(page, plane.letter);
        if (rows == nullptr) continue;
        for (const auto& [row, bytes] : *rows) {
            const int width = InkedWidth(bytes, plane);
            // Rows without ink are passed over, so blank rows at the foot of the page do not add
            // to the height.
            if (width == 0) continue;
            extent.width = std::max(extent.width, width);
            extent.height = std::max(extent.height, static_cast<int>(row) + 1);
        }
    }
    return extent;
}

LevelImage OutputPlaneValues(const decode::DecodedPage& page, const OutputPlane& plane, int width, int height) {
    return OutputPlaneRows(page, plane, width, 0, height);
}

LevelImage OutputPlaneRows(const decode::DecodedPage& page, const OutputPlane& plane, int width, std::int64_t firstRow,
                           int height) {
    LevelImage image(width, height);
    const decode::PlaneRows* rows = RowsOf(page, plane.letter);
    if (rows == nullptr) return image;
    // Rows are keyed by their number on the page. With firstRow 100 and height 50 this visits the
    // stored rows 100 to 149, and row 120 lands on image row 20. Rows that are not stored leave
    // the image as it was created.
    for (auto entry = rows->lower_bound(firstRow); entry != rows->end() && entry->first < firstRow + height; ++entry) {
        const std::vector<std::uint8_t>& bytes = entry->second;
        UnpackInto(bytes.data(), bytes.size(), plane, &image.At(0, static_cast<int>(entry->first - firstRow)),
                   static_cast<std::size_t>(width));
    }
    return image;
}

std::vector<std::uint8_t> ForeignLetters(const decode::DecodedPage& page, const ModeDescription& mode) {
    std::vector<std::uint8_t> foreign;
    for (const auto& entry : page.planes) {
        const std::uint8_t letter = entry.first;
        const bool known = std::any_of(mode.outputs.begin(), mode.outputs.end(),
                                       [letter](const OutputPlane& plane) { return plane.letter == letter; });
        if (!known) foreign.push_back(letter);
    }
    return foreign;
}

std::size_t InvalidPackedBytes(const decode::DecodedPage& page, const ModeDescription& mode) {
    std::size_t invalid = 0;
    for (const OutputPlane& plane : mode.outputs) {
        const decode::PlaneRows* rows = RowsOf(page, plane.letter);
        if (rows == nullptr || !plane.packed) continue;
        // Takes in every stored row, also those that a smaller canvas would cut off.
        for (const auto& entry : *rows) invalid += InvalidBytesOf(entry.second);
    }
    return invalid;
}

std::vector<LevelImage> InputLevels(const decode::DecodedPage& page, const ModeDescription& mode, int width,
                                    std::int64_t firstRow, int height, std::size_t& unmatchedCodePairs) {
    std::vector<LevelImage> inputs;
    if (!mode.split) {
        // Without a split the output values already are the levels, and unmatchedCodePairs is not
        // touched.
        for (const OutputPlane& plane : mode.outputs) inputs.push_back(OutputPlaneRows(page, plane, width, firstRow, height));
        return inputs;
    }

    // Each input plane feeds two output planes; its level is the one whose
    // pair of codes the two planes carry.
    constexpr int kNoLevel = 0xFF;
    for (std::size_t i = 0; i < mode.inputs.size(); ++i) {
        // Input i is carried by outputs i and i + mode.inputs.size(), so a split mode needs at
        // least twice as many outputs as inputs, in that order.
        const OutputPlane& first = mode.outputs[i];
        const OutputPlane& second = mode.outputs[i + mode.inputs.size()];
        const int secondCodes = 1 << second.bits;
        // Indexed by first code * secondCodes + second code: two 2-bit planes give 16 entries, and
        // the codes 1 and 2 meet at entry 6. Pairs that belong to no level stay kNoLevel.
        std::vector<std::uint8_t> levelOf(static_cast<std::size_t>((1 << first.bits) * secondCodes), kNoLevel);
        for (int level = static_cast<int>(std::min(first.levelCodes.size(), second.levelCodes.size())) - 1; level >= 0; --level) {
            const int a = first.levelCodes[static_cast<std::size_t>(level)] & ((1 << first.bits) - 1);
            const int b = second.levelCodes[static_cast<std::size_t>(level)] & ((1 << second.bits) - 1);
            levelOf[static_cast<std::size_t>(a * secondCodes + b)] = static_cast<std::uint8_t>(level);  // the lowest level wins a shared pair
        }
        const LevelImage a = OutputPlaneRows(page, first, width, firstRow, height);
        const LevelImage b = OutputPlaneRows(page, second, width, firstRow, height);
        LevelImage levels(width, height);
        for (std::size_t p = 0; p < levels.values.size(); ++p) {
            const std::uint8_t level = levelOf[static_cast<std::size_t>(a.values[p] * secondCodes + b.values[p])];
            if (level == kNoLevel) {
                // Counted once per pixel and input plane; the pixel keeps the value the image was
                // created with.
                ++unmatchedCodePairs;
            } else {
                levels.values[p] = level;
            }
        }
        inputs.push_back(std::move(levels));
    }
    return inputs;
}

ReconstructedPage ReconstructPage(const decode::DecodedPage& page, const ModeDescription& mode, int width, int height) {
    ReconstructedPage result;
    result.foreignLetters = ForeignLetters(page, mode);
    result.invalidPackedBytes = InvalidPackedBytes(page, mode);
    result.inputs = InputLevels(page, mode, width, 0, height, result.unmatchedCodePairs);
    return result;
}

void ReconstructInStrips(const decode::DecodedPage& page, const ModeDescription& mode, int width, int height,
                         const std::function<void(const ReconstructedPage& strip)>& use, int stripPixels) {
    if (width <= 0 || height <= 0) return;
    // Width 5000 and stripPixels 1000000 give 200 rows, so a height of 450 comes as strips of 200,
    // 200 and 50 rows. A width beyond stripPixels still gets one row, without which the loop would
    // not advance.
    const int stripRows = std::max(1, stripPixels / width);
    for (int top = 0; top < height; top += stripRows) {
        ReconstructedPage strip;
        // A strip carries just its inputs and its own unmatched pairs; foreign letters and invalid
        // bytes are counted over a whole page and would repeat in each strip.
        strip.inputs = InputLevels(page, mode, width, top, std::min(stripRows, height - top), strip.unmatchedCodePairs);
        use(strip);
    }
}

}  // namespace inkband::host
