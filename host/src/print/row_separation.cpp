#include "print/row_separation.h"

#include <cstddef>
#include <cstring>

namespace inkband::host {
namespace {

// Shorter runs of white are separated with their row: each run costs the
// halftoners a change of loop, which a few pixels do not repay.
constexpr int kShortestWhiteRun = 16;

template <RowPixels kKind>
constexpr std::size_t kPixelBytes = kKind == RowPixels::Grey ? 1 : 3;

// Whether the kCount pixels at `pixel` are all white (0xFF in every byte):
// whole words where the bytes make them, else byte by byte, so that no
// word is pieced together in memory from a byte stored just before (which
// the processor cannot forward, and waits for).
template <RowPixels kKind, std::size_t kCount>
bool AllWhite(const std::uint8_t* pixel) {
    constexpr std::size_t kBytes = kCount * kPixelBytes<kKind>;
    if constexpr (kBytes % 8 == 0) {
        std::uint64_t all = ~std::uint64_t{0};
        for (std::size_t i = 0; i < kBytes; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, pixel + i, sizeof word);
            all &= word;
        }
        return all == ~std::uint64_t{0};
    } else {
        std::uint8_t all = 0xFF;
        for (std::size_t i = 0; i < kBytes; ++i) all &= pixel[i];
        return all == 0xFF;
    }
}

}  // namespace

RowSeparator::RowSeparator(const Separator& separator, int width) : black_(separator.black()), width_(width) {
    const ChannelAmounts white = SeparatePixel(0xFF, 0xFF, 0xFF, black_);
    for (std::size_t plane = 0; plane < separator.roles().size(); ++plane) {
        const auto amount = static_cast<std::size_t>(white.Of(separator.roles()[plane].channel));
        if (amount != 0 || separator.table(plane)[amount] != 0) whiteIsBlank_ = false;
    }
}

SeparatedRow RowSeparator::MakeRow() const {
    SeparatedRow row;
    row.amounts.assign(static_cast<std::size_t>(width_) * 4, 0);
    return row;
}

void RowSeparator::Separate(const std::uint8_t* pixels, RowPixels kind, SeparatedRow& row) const {
    // Grey separates alike with black beside colours or alone: all black.
    if (kind == RowPixels::Grey) {
        return black_ == BlackInk::None ? AmountsOf<RowPixels::Grey, BlackInk::None>(pixels, row)
                                        : AmountsOf<RowPixels::Grey, BlackInk::WithColour>(pixels, row);
    }
    switch (black_) {
        case BlackInk::None: return AmountsOf<RowPixels::Rgb, BlackInk::None>(pixels, row);
        case BlackInk::WithColour: return AmountsOf<RowPixels::Rgb, BlackInk::WithColour>(pixels, row);
        case BlackInk::Alone: return AmountsOf<RowPixels::Rgb, BlackInk::Alone>(pixels, row);
    }
}

// One pass: runs of white are looked for 8 pixels at a time (a run of at
// least kShortestWhiteRun holds 8 white pixels from a multiple of 8 on),
// and grown from there; the pixels between them are separated.
template <RowPixels kKind, BlackInk kBlack>
void RowSeparator::AmountsOf(const std::uint8_t* pixels, SeparatedRow& row) const {
    constexpr std::size_t kBytes = kPixelBytes<kKind>;
    const auto width = static_cast<std::size_t>(width_);
    const bool findWhite = whiteIsBlank_;
    std::uint8_t* const out = row.amounts.data();
    std::vector<PixelRun>& white = row.white;
    white.clear();
    const auto isWhite = [pixels](std::size_t x) { return AllWhite<kKind, 1>(pixels + x * kBytes); };
    const auto separate = [pixels, out](std::size_t from, std::size_t to) {
        for (std::size_t x = from; x < to; ++x) {
            const std::uint8_t* pixel = pixels + x * kBytes;
            const std::uint8_t green = kKind == RowPixels::Grey ? pixel[0] : pixel[1];
            const std::uint8_t blue = kKind == RowPixels::Grey ? pixel[0] : pixel[2];
            const ChannelAmounts amounts = SeparatePixel(pixel[0], green, blue, kBlack);
            const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(amounts.cyan), static_cast<std::uint8_t>(amounts.magenta),
                                           static_cast<std::uint8_t>(amounts.yellow), static_cast<std::uint8_t>(amounts.black)};
            std::memcpy(out + x * 4, bytes, sizeof bytes);
        }
    };
    std::size_t done = 0;  // pixels before it are separated or in a run
    for (std::size_t x = 0; findWhite && x + 8 <= width; x += 8) {
        if (!AllWhite<kKind, 8>(pixels + x * kBytes)) continue;
        std::size_t begin = x;
        while (begin > done && isWhite(begin - 1)) --begin;
        std::size_t end = x + 8;
        while (end + 8 <= width && AllWhite<kKind, 8>(pixels + end * kBytes)) end += 8;
        while (end < width && isWhite(end)) ++end;
        if (end - begin < static_cast<std::size_t>(kShortestWhiteRun)) continue;
        separate(done, begin);
        white.push_back({static_cast<int>(begin), static_cast<int>(end)});
        done = end;
        x = end - end % 8;
    }
    separate(done, width);
}

}  // namespace inkband::host
