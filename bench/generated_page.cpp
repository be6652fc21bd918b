/*
 * Builds whole raster pages in memory, plane by plane, as text, a short note, a dithered photo or
 * noise. Text and photo rows are made as one level per pixel and then packed to the plane's depth.
 * Each plane is kept twice: a pristine copy, and a working copy that Line hands out for writing
 * and Refresh restores. PageFor generates a page on the first request and shares it with later
 * callers.
 */
#include "generated_page.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <random>
#include <span>
#include <string>
#include <utility>

#include "glyph_text.h"

namespace inkband::bench {
namespace {

constexpr std::int32_t kTextMargin = 600;   // one inch
constexpr std::int32_t kPhotoMargin = 150;  // a quarter inch
constexpr std::int32_t kLinePitch = 132;    // 48 inked rows of every 132: a third of the page

// Levels of one row, pixel by pixel, packed at the plane's depth (first pixel
// in the top bits).
void PackLevels(std::span<const std::uint8_t> levels, std::int16_t pixelShift, std::uint8_t* out) {
    const int bits = 8 >> pixelShift;
    // Pixels per byte less one, so x & mask is the pixel's place within its byte: shift 2 gives 4
    // pixels and a mask of 3.
    const std::size_t mask = (std::size_t{1} << pixelShift) - 1;
    for (std::size_t x = 0; x < levels.size(); ++x) {
        if (levels[x] == 0) continue;
        // At shift 2, pixel 5 falls in byte 1, place 1, and moves left by 8 - 2 * 2 = 4, so level
        // 3 becomes 0x30. The OR needs a row that starts out zero and levels that fit the pixel's
        // bits; a larger level would spill into its neighbour.
        out[x >> pixelShift] |= static_cast<std::uint8_t>(levels[x] << (8 - bits * static_cast<int>((x & mask) + 1)));
    }
}

// Depends on its arguments alone, so the grain of a pixel is the same whatever order pixels are
// visited in. The unsigned products wrap, which is well defined.
std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t p) {
    std::uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ (p + 1) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// A smooth picture per plane: broad shapes, diagonal ripples, fine texture and
// grain, with white highlights and saturated shadows. The black plane only
// inks the dark tones.
class PhotoTone {
public:
    // Tabulates the waves once per column and once per row, about 12,000 positions, so that At
    // needs no sine for each of some 35 million pixels. The phase grows with the plane number,
    // which gives each plane its own picture.
    PhotoTone(int plane, bool black) : black_(black) {
        const double phase = 0.21 * plane;
        const double twoPi = 2 * std::numbers::pi;
        for (int x = 0; x < kPageWidthPixels; ++x) {
            const double u = static_cast<double>(x) / kPageWidthPixels;
            broadX_.push_back(std::sin(twoPi * (1.3 * u + phase)));
            // Both sine and cosine are kept because sin(a + b) = sin a cos b + cos a sin b: At
            // joins a column table and a row table into one diagonal wave.
            rippleSinX_.push_back(std::sin(twoPi * (7 * u + 1.4 * phase)));
            rippleCosX_.push_back(std::cos(twoPi * (7 * u + 1.4 * phase)));
            fineX_.push_back(std::sin(twoPi * (31 * u + 2.3 * phase)));
        }
        for (std::int32_t y = 0; y < kPageRows; ++y) {
            const double v = static_cast<double>(y) / kPageRows;
            broadY_.push_back(std::cos(twoPi * (0.9 * v + 0.8 * phase)));
            rippleSinY_.push_back(std::sin(twoPi * 5 * v));
            rippleCosY_.push_back(std::cos(twoPi * 5 * v));
            fineY_.push_back(std::sin(twoPi * 23 * v));
        }
    }

    // Coverage 0..1 of pixel (x, y).
    double At(int x, std::int32_t y, int plane) const {
        const std::size_t i = static_cast<std::size_t>(x), j = static_cast<std::size_t>(y);
        // The top 24 bits of the hash over 1 << 24 lie in 0 to just under 1, so the grain is
        // centred on zero.
        const double grain = (static_cast<double>(Hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                                       static_cast<std::uint32_t>(plane)) >> 8) / (1 << 24)) - 0.5;
        // The terms can add up to 0.61 on either side of 0.45, that is -0.16 to 1.06. The clamp
        // below turns the ends into flat white and full ink.
        double t = 0.45 + 0.4 * broadX_[i] * broadY_[j] +
                   0.12 * (rippleSinX_[i] * rippleCosY_[j] + rippleCosX_[i] * rippleSinY_[j]) +
                   0.06 * fineX_[i] * fineY_[j] + 0.06 * grain;
        // Tones up to 0.55 leave the black plane empty; 0.8 becomes 0.5.
        if (black_) t = (t - 0.55) * 2;
        return std::clamp(t, 0.0, 1.0);
    }

private:
    bool black_;
    std::vector<double> broadX_, rippleSinX_, rippleCosX_, fineX_;
    std::vector<double> broadY_, rippleSinY_, rippleCosY_, fineY_;
};

// Floyd-Steinberg error diffusion of the tone to the plane's levels.
void DitherPhoto(std::vector<std::uint8_t>& bytes, const InputPlane& facts, int plane, bool black) {
    const PhotoTone tone(plane, black);
    const int top = facts.levels - 1;
    constexpr int kScale = 256;
    // Pixel x has its error at x + 1, so the neighbours on both sides have an entry without a
    // bounds test.
    std::vector<std::int32_t> error(kPageWidthPixels + 2, 0), nextError(kPageWidthPixels + 2, 0);
    std::vector<std::uint8_t> levels(kPageWidthPixels);
    // Rows in the margins are not visited and keep the zeros the buffer was created with.
    for (std::int32_t y = kPhotoMargin; y < kPageRows - kPhotoMargin; ++y) {
        std::fill(levels.begin(), levels.end(), 0);
        std::fill(nextError.begin(), nextError.end(), 0);
        for (int x = kPhotoMargin; x < kPageWidthPixels - kPhotoMargin; ++x) {
            const std::size_t e = static_cast<std::size_t>(x) + 1;
            // Works in 1/256 of a level. With three levels top is 2, and a tone of 0.6 gives 307;
            // adding 128 rounds it to level 1 and leaves a rest of 51. The shares passed on are
            // 22, 9, 15 and 3, and the 2 lost to integer division are dropped.
            const std::int32_t wanted = static_cast<std::int32_t>(tone.At(x, y, plane) * top * kScale) + error[e];
            const int level = std::clamp((wanted + kScale / 2) / kScale, 0, top);
            levels[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(level);
            const std::int32_t rest = wanted - level * kScale;
            error[e + 1] += rest * 7 / 16;
            nextError[e - 1] += rest * 3 / 16;
            nextError[e] += rest * 5 / 16;
            nextError[e + 1] += rest / 16;
        }
        // What this row passed down becomes the carry-in of the next one. The used array is
        // cleared at the top of the loop, before anything is added to it.
        std::swap(error, nextError);
        PackLevels(levels, facts.pixelShift,
                   bytes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(facts.lineBytes));
    }
}

void WriteText(std::vector<std::uint8_t>& bytes, const InputPlane& facts, const TextBlock& block) {
    // The seed is fixed, so pages of one kind carry the same text in every layout and differ just
    // in depth and ink level.
    const GlyphText text(block, 0x7E47);
    std::vector<std::uint8_t> levels(kPageWidthPixels);
    const std::uint8_t ink = static_cast<std::uint8_t>(facts.levels - 1);
    for (std::int32_t y = 0; y < kPageRows; ++y) {
        std::fill(levels.begin(), levels.end(), 0);
        text.InkRow(y, levels, ink);
        PackLevels(levels, facts.pixelShift,
                   bytes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(facts.lineBytes));
    }
}

void WriteNoise(std::vector<std::uint8_t>& bytes, const InputPlane& facts, int plane) {
    std::mt19937_64 random(0x5EED0000u + static_cast<unsigned>(plane));
    // Compares the plane's levels with the values a pixel can hold, 16 at shift 1. Three levels at
    // shift 2 fall short of 4, so those planes are drawn pixel by pixel below and the value 3 does
    // not occur.
    if (facts.levels == 1 << (8 >> facts.pixelShift)) {
        // Every bit pattern is a valid pixel: random bytes.
        for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random() >> 56);
        return;
    }
    std::vector<std::uint8_t> levels(kPageWidthPixels);
    std::uniform_int_distribution<int> level(0, facts.levels - 1);
    for (std::int32_t y = 0; y < kPageRows; ++y) {
        for (std::uint8_t& l : levels) l = static_cast<std::uint8_t>(level(random));
        PackLevels(levels, facts.pixelShift,
                   bytes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(facts.lineBytes));
    }
}

TextBlock TextBlockOf(PageKind kind) {
    const std::int32_t width = kPageWidthPixels - 2 * kTextMargin;
    if (kind == PageKind::kBlankHeavy) return {kTextMargin, 5, kLinePitch, kTextMargin, width};  // a short note
    const std::int32_t top = kTextMargin / 2;
    // Counts the lines whose full 48 glyph rows (kCellHeight in glyph_text.cpp) fit: 6368 / 132 +
    // 1 = 49. The last one starts at row 6636 and ends at 6683, above the bottom margin at 6716.
    const std::int32_t lines = (kPageRows - 2 * top - 48) / kLinePitch + 1;
    return {top, lines, kLinePitch, kTextMargin, width};
}

}  // namespace

const char* NameOf(PageKind kind) {
    switch (kind) {
        case PageKind::kText: return "text";
        case PageKind::kPhoto: return "photo";
        case PageKind::kBlankHeavy: return "blank";
        case PageKind::kNoise: return "noise";
    }
    return "?";
}

GeneratedPage::GeneratedPage(const BenchLayout& layout, PageKind kind)
    : layout_(layout), planes_(PlanesOf(layout)), kind_(kind) {
    for (int p = 0; p < PlaneCount(); ++p) {
        const InputPlane& facts = planes_.planes[static_cast<std::size_t>(p)];
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(facts.lineBytes) * kPageRows, 0);
        const bool black = p == planes_.blackPlane;
        switch (kind) {
            case PageKind::kText:
            case PageKind::kBlankHeavy:
                // The other planes of a text page stay zero, yet are stored and counted in
                // rasterBytes_ like the rest.
                if (black) WriteText(bytes, facts, TextBlockOf(kind));
                break;
            case PageKind::kPhoto: DitherPhoto(bytes, facts, p, black); break;
            case PageKind::kNoise: WriteNoise(bytes, facts, p); break;
        }
        rasterBytes_ += bytes.size();
        // Copied here and moved on the next line; the other order would store an empty pristine
        // plane.
        pristine_.push_back(bytes);
        working_.push_back(std::move(bytes));
    }
    for (std::int32_t y = 0; y < kPageRows; ++y) {
        bool inked = false;
        // The loop stops at the first plane with ink, so a row counts once however many planes
        // print on it.
        for (int p = 0; p < PlaneCount() && !inked; ++p) {
            const std::uint8_t* line = PristineLine(p, y);
            inked = std::any_of(line, line + LineBytes(p), [](std::uint8_t b) { return b != 0; });
        }
        if (inked) ++inkedRows_;
    }
}

std::uint8_t* GeneratedPage::Line(int plane, std::int32_t row) {
    return working_[static_cast<std::size_t>(plane)].data() +
           static_cast<std::size_t>(row) * static_cast<std::size_t>(LineBytes(plane));
}

const std::uint8_t* GeneratedPage::PristineLine(int plane, std::int32_t row) const {
    return pristine_[static_cast<std::size_t>(plane)].data() +
           static_cast<std::size_t>(row) * static_cast<std::size_t>(LineBytes(plane));
}

// Copies into the existing buffers, so pointers obtained from Line stay valid across a refresh.
void GeneratedPage::Refresh() {
    for (std::size_t p = 0; p < working_.size(); ++p) {
        std::memcpy(working_[p].data(), pristine_[p].data(), pristine_[p].size());
    }
}

GeneratedPage& PageFor(const BenchLayout& layout, PageKind kind) {
    // Every page stays once generated (about 1.5 GB for all twelve), so that
    // repetitions of different benchmarks may interleave.
    static std::map<std::pair<std::string, PageKind>, std::unique_ptr<GeneratedPage>> pages;
    // Creates an empty entry when the key is new. If generating the page throws, the entry stays
    // null and the next call tries again.
    auto& page = pages[{layout.name, kind}];
    if (!page) page = std::make_unique<GeneratedPage>(layout, kind);
    return *page;
}

}  // namespace inkband::bench
