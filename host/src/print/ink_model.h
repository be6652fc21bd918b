// How the host turns RGB into the coverage of each plane, and back.
//
// Every plane letter belongs to one ink channel: C and c to cyan, M and m to
// magenta, Y to yellow, and K, k, H, h to black (any other letter counts as
// black). Within a channel the planes are ranked from darkest to lightest
// (C before c, M before m, K before k before H before h) and share the
// channel's amount in tiers: with N planes, the lightest carries the amount
// up to 1/N, then hands over to the next darker one, so that at full amount
// only the darkest plane prints. A plane at full coverage counts as
// (tier + 1) / N of its channel, tier 0 being the lightest.
//
// Rows are separated in integers: channel amounts 0 to 255, and coverage in
// fixed point (kFullCoverage is a plane fully inked) read from a table per
// plane, made once per job, so that no pixel costs a float or a rounding.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace inkband::host {

enum class InkChannel { Cyan = 0, Magenta = 1, Yellow = 2, Black = 3 };

struct InkRole {
    InkChannel channel = InkChannel::Black;
    int tier = 0;   // 0: the lightest plane of its channel
    int tiers = 1;  // planes in the channel
    double Strength() const { return static_cast<double>(tier + 1) / tiers; }
};

InkChannel ChannelOfLetter(std::uint8_t letter);

// The role of each plane of a layout, from its letters in plane order.
std::vector<InkRole> InkRolesOf(const std::vector<std::uint8_t>& letters);

// What black ink a layout has: none, beside colour inks, or black alone.
enum class BlackInk { None, WithColour, Alone };
BlackInk BlackInkOf(const std::vector<InkRole>& roles);

// The grey a colour prints as where black is the only ink: its luminance,
// weighted 0.3, 0.59 and 0.11 as poppler weighs a fill's colour when it
// draws a page in grey (its images' samples it weighs in 16-bit steps, which
// may differ by a level), so that a document prints nearly the same from
// RGB rows and grey ones. A grey pixel keeps its value.
inline int LuminanceOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return (30 * red + 59 * green + 11 * blue + 50) / 100;
}

// Channel amounts of one RGB pixel, 0 (no ink) to 255 (full ink). With
// colour inks and black, the grey part of the three colours moves to black
// (full under-colour removal); without black, black is 0; with black alone,
// black takes the colour's luminance (were it to take only the grey part,
// pure red or blue would print as paper) and the colours nothing.
struct ChannelAmounts {
    int cyan = 0, magenta = 0, yellow = 0, black = 0;
    int Of(InkChannel channel) const;
};
inline ChannelAmounts SeparatePixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, BlackInk black) {
    ChannelAmounts amounts;
    if (black == BlackInk::Alone) {
        amounts.black = 255 - LuminanceOf(red, green, blue);
        return amounts;
    }
    amounts.cyan = 255 - red;
    amounts.magenta = 255 - green;
    amounts.yellow = 255 - blue;
    if (black == BlackInk::WithColour) {
        amounts.black = std::min({amounts.cyan, amounts.magenta, amounts.yellow});
        amounts.cyan -= amounts.black;
        amounts.magenta -= amounts.black;
        amounts.yellow -= amounts.black;
    }
    return amounts;
}

// Coverage (0 to 1) of one plane for a channel amount (0 to 1): the model
// the tier tables are made from.
double TierCoverage(const InkRole& role, double amount);

inline constexpr int kCoverageBits = 12;
inline constexpr int kFullCoverage = 1 << kCoverageBits;

// A plane's coverage, 0 to kFullCoverage, for each channel amount 0 to 255.
using TierTable = std::array<std::uint16_t, 256>;
TierTable MakeTierTable(const InkRole& role);

// Rows of 3 bytes a pixel (R, G, B) or of 1 (grey: 0 black, 255 white; a
// grey pixel separates as the RGB pixel of three equal components).
enum class RowPixels { Rgb, Grey };

// Each plane's role and coverage table. Jobs separate a row once for every
// plane (RowSeparator, row_separation.h) and read coverage from these
// tables; WithCoverage, one plane at a time, is the reference the tests hold
// that to.
class Separator {
public:
    explicit Separator(const std::vector<std::uint8_t>& letters);

    // Calls `work(coverageAt)` once, where coverageAt(x) is the plane's
    // coverage (0 to kFullCoverage) of pixel x of the row at `pixels`: a
    // callable of its own type for each way a plane takes its amount, so
    // that a loop over the pixels can separate as it goes, without a branch.
    template <typename Work>
    void WithCoverage(std::size_t plane, const std::uint8_t* pixels, RowPixels kind, Work&& work) const;

    const std::vector<InkRole>& roles() const { return roles_; }
    const TierTable& table(std::size_t plane) const { return tables_[plane]; }
    BlackInk black() const { return black_; }

private:
    std::vector<InkRole> roles_;
    std::vector<TierTable> tables_;
    BlackInk black_ = BlackInk::None;
};

template <typename Work>
void Separator::WithCoverage(std::size_t plane, const std::uint8_t* pixels, RowPixels kind, Work&& work) const {
    const TierTable& table = tables_[plane];
    const InkChannel channel = roles_[plane].channel;
    if (kind == RowPixels::Grey) {
        // Grey is all black where there is black ink, else all colour.
        if (black_ != BlackInk::None && channel != InkChannel::Black) {
            const std::uint16_t none = table[0];
            return work([none](int) { return none; });
        }
        return work([&table, pixels](int x) { return table[static_cast<std::size_t>(255 - pixels[x])]; });
    }
    // Black alone takes the luminance; black beside colours 255 - max(r, g,
    // b), and each colour what is left of it above that.
    if (black_ == BlackInk::Alone) {
        return work([&table, pixels](int x) {
            return table[static_cast<std::size_t>(255 - LuminanceOf(pixels[x * 3], pixels[x * 3 + 1], pixels[x * 3 + 2]))];
        });
    }
    const auto brightest = [pixels](int x) { return std::max({pixels[x * 3], pixels[x * 3 + 1], pixels[x * 3 + 2]}); };
    if (channel == InkChannel::Black) {
        return work([&table, brightest](int x) { return table[static_cast<std::size_t>(255 - brightest(x))]; });
    }
    const int component = static_cast<int>(channel);
    if (black_ == BlackInk::WithColour) {
        return work([&table, brightest, pixels, component](int x) {
            return table[static_cast<std::size_t>(brightest(x) - pixels[x * 3 + component])];
        });
    }
    return work([&table, pixels, component](int x) { return table[static_cast<std::size_t>(255 - pixels[x * 3 + component])]; });
}

// The RGB colour of paper with planes inked at the given levels: a plane at
// level l of L levels covers l / (L - 1), levels above count as full; a
// channel absorbs the sum of its planes' coverage times strength and of the
// black planes', at most all; each component is 255 * (1 - absorbed),
// rounded as those sums in doubles round.
class InkRenderer {
public:
    // `levels`: each plane's level count, in the order of `roles`.
    InkRenderer(const std::vector<InkRole>& roles, const std::vector<int>& levels);
    // `planeLevels[i]` points at plane i's `width` levels; `rgb` receives
    // width * 3 bytes.
    void RenderRow(const std::uint8_t* const* planeLevels, int width, std::uint8_t* rgb);

private:
    // A component's value for every combination of the levels of the planes
    // that absorb it (its colour's and black's), when there are few enough
    // combinations: the index is the sum of each plane's `digit` by level.
    struct ComponentTable {
        std::vector<std::size_t> planes;
        std::vector<std::array<std::uint32_t, 256>> digit;
        std::vector<std::uint8_t> value;
    };
    bool Tabulate();
    std::uint8_t ExactComponent(const std::uint8_t* levels, std::size_t component) const;
    // Without tables: integer sums, and the doubles where a sum lies at half
    // a step, where rounding hangs on the last bits.
    void RenderRowBySums(const std::uint8_t* const* planeLevels, std::size_t count, std::uint8_t* rgb);

    std::vector<int> tops_;
    std::array<ComponentTable, 3> tables_;
    bool tabulated_ = false;

    // Absorption in 1/65536 of a step of the 8-bit output.
    static constexpr int kStepBits = 16;
    std::vector<InkChannel> channels_;
    std::vector<std::array<std::int32_t, 256>> absorption_;  // per plane, by level
    std::vector<std::array<double, 256>> share_;             // per plane, by level: coverage times strength
    std::array<std::vector<std::int32_t>, 4> channelRow_;    // absorption of a row, per channel
};

}  // namespace inkband::host
