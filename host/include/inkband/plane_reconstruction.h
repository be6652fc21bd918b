// Rebuilds, from a decoded page, the pixels the printer would print: each
// output plane's values, and the levels of the host's input planes behind
// them (packed planes unpacked; layouts 7 and 10 mapped back from their code
// pairs to levels).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "inkband/decode/decoded_stream.h"
#include "inkband/print_modes.h"

namespace inkband::host {

// The most pixels a line of the stream can hold.
inline constexpr int kWidestStreamLine = 32767;

struct LevelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> values;

    LevelImage() = default;
    LevelImage(int w, int h) : width(w), height(h), values(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}
    std::uint8_t At(int x, int y) const { return values[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
    std::uint8_t& At(int x, int y) { return values[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
};

// The pixel values in one row's decoded bytes: `bits` per pixel, or five
// three-level pixels per byte for a packed plane. A packed byte above 242
// (no five levels make it) counts in `invalidBytes` and reads as 0.
std::vector<std::uint8_t> UnpackRow(const std::vector<std::uint8_t>& bytes, const OutputPlane& plane,
                                    std::size_t& invalidBytes);

// Width (one past the last inked pixel) and height (one past the last inked
// row) of the page's ink over all planes of the mode.
struct InkExtent {
    int width = 0;
    int height = 0;
};
InkExtent PageInkExtent(const decode::DecodedPage& page, const ModeDescription& mode);

// One output plane's values on a canvas of the given size.
LevelImage OutputPlaneValues(const decode::DecodedPage& page, const OutputPlane& plane, int width, int height);

// The same for `height` rows of the canvas from `firstRow` on, so that a
// large page can be read a strip at a time.
LevelImage OutputPlaneRows(const decode::DecodedPage& page, const OutputPlane& plane, int width, std::int64_t firstRow,
                           int height);

// The letters of the page's planes that the mode's output planes do not have.
std::vector<std::uint8_t> ForeignLetters(const decode::DecodedPage& page, const ModeDescription& mode);

// Bytes on the mode's packed planes that no five three-level pixels make.
std::size_t InvalidPackedBytes(const decode::DecodedPage& page, const ModeDescription& mode);

// The levels of every input plane on `height` rows of a canvas `width` wide,
// from row `firstRow` of the page on. Pixels whose two codes no level gives
// (layouts 7 and 10) read as 0 and count in `unmatchedCodePairs`.
std::vector<LevelImage> InputLevels(const decode::DecodedPage& page, const ModeDescription& mode, int width,
                                    std::int64_t firstRow, int height, std::size_t& unmatchedCodePairs);

struct ReconstructedPage {
    std::vector<LevelImage> inputs;        // levels of every input plane, all of the canvas size
    std::size_t invalidPackedBytes = 0;
    std::size_t unmatchedCodePairs = 0;    // layouts 7 and 10: pixels whose two codes no level gives
    std::vector<std::uint8_t> foreignLetters;  // letters of the page that the mode does not have
};
ReconstructedPage ReconstructPage(const decode::DecodedPage& page, const ModeDescription& mode, int width, int height);

// Rebuilds the input planes' levels on a canvas `width` x `height` a strip of
// rows at a time, about `stripPixels` pixels a plane, and hands each strip to
// `use` from the top (inputs and unmatched code pairs only), so that a whole
// sheet at 600 dpi is never held at once.
inline constexpr int kStripPixels = 1 << 22;
void ReconstructInStrips(const decode::DecodedPage& page, const ModeDescription& mode, int width, int height,
                         const std::function<void(const ReconstructedPage& strip)>& use, int stripPixels = kStripPixels);

}  // namespace inkband::host
