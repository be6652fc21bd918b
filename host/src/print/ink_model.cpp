/*
 * Models ink in both directions: it splits a channel's ink amount over the planes of that channel,
 * and turns plane levels back into RGB. InkRolesOf ranks the planes within each channel, and
 * Separator makes one amount-to-coverage table per plane from those ranks. InkRenderer takes roles
 * and level counts and prepares its tables on construction. RenderRow then looks pixels up where
 * the tables are small enough, and otherwise adds integer shares, going back to ExactComponent
 * where rounding could tip the result.
 */
#include "print/ink_model.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace inkband::host {
namespace {

// Lower rank: darker plane within the channel.
int DarknessRank(std::uint8_t letter) {
    // Bit 7 is masked off, so a letter with it set ranks like the plain one.
    switch (letter & 0x7F) {
        case 'C': case 'M': case 'Y': case 'K': return 0;
        case 'c': case 'm': case 'k': return 1;
        case 'H': return 2;
        case 'h': return 3;
        default: return 0;
    }
}

double Clamp01(double value) { return std::clamp(value, 0.0, 1.0); }

}  // namespace

// K, k, H and h reach the default, as does any letter not listed: all of them count as black.
InkChannel ChannelOfLetter(std::uint8_t letter) {
    switch (letter & 0x7F) {
        case 'C': case 'c': return InkChannel::Cyan;
        case 'M': case 'm': return InkChannel::Magenta;
        case 'Y': case 'y': return InkChannel::Yellow;
        default: return InkChannel::Black;
    }
}

// Compares each plane with all planes of its channel: `tiers` is how many there are, and `tier`
// runs from 0 for the lightest to tiers - 1 for the darkest. For K, k and H the tiers are 2, 1 and
// 0.
std::vector<InkRole> InkRolesOf(const std::vector<std::uint8_t>& letters) {
    std::vector<InkRole> roles(letters.size());
    for (std::size_t i = 0; i < letters.size(); ++i) {
        roles[i].channel = ChannelOfLetter(letters[i]);
        int darker = 0;
        int tiers = 0;
        for (std::size_t j = 0; j < letters.size(); ++j) {
            if (ChannelOfLetter(letters[j]) != roles[i].channel) continue;
            ++tiers;
            // Equal ranks are settled by position, the earlier plane counting as darker, so that
            // no two planes of a channel share a tier.
            const bool jIsDarker = DarknessRank(letters[j]) < DarknessRank(letters[i]) ||
                                   (DarknessRank(letters[j]) == DarknessRank(letters[i]) && j < i);
            if (jIsDarker) ++darker;
        }
        roles[i].tiers = tiers;
        roles[i].tier = tiers - 1 - darker;
    }
    return roles;
}

int ChannelAmounts::Of(InkChannel channel) const {
    switch (channel) {
        case InkChannel::Cyan: return cyan;
        case InkChannel::Magenta: return magenta;
        case InkChannel::Yellow: return yellow;
        case InkChannel::Black: return black;
    }
    return 0;
}

// Each tier rises over its own 1/tiers of the amount range and fades over the next while the
// darker tier takes over; the darkest has no successor and stays full. With two tiers and amount
// 0.75, t is 1.5: the lighter plane gets 1 - 0.5 = 0.5 and the darker 0.5. At strengths 1/2 and 1
// these add up to 0.75 again.
double TierCoverage(const InkRole& role, double amount) {
    const double t = amount * role.tiers;
    const double rising = Clamp01(t - role.tier);
    if (role.tier == role.tiers - 1) return rising;
    return rising - Clamp01(t - role.tier - 1);
}

TierTable MakeTierTable(const InkRole& role) {
    TierTable table{};
    for (std::size_t amount = 0; amount < table.size(); ++amount) {
        const double coverage = TierCoverage(role, static_cast<double>(amount) / 255.0);
        // Amount 255 is exactly 1.0, so the darkest tier ends at kFullCoverage, which must fit in
        // 16 bits.
        table[amount] = static_cast<std::uint16_t>(std::lround(coverage * kFullCoverage));
    }
    return table;
}

BlackInk BlackInkOf(const std::vector<InkRole>& roles) {
    const auto isBlack = [](const InkRole& role) { return role.channel == InkChannel::Black; };
    // Tested first because both questions hold for an empty list, which has to come out as None
    // rather than Alone.
    if (std::none_of(roles.begin(), roles.end(), isBlack)) return BlackInk::None;
    return std::all_of(roles.begin(), roles.end(), isBlack) ? BlackInk::Alone : BlackInk::WithColour;
}

Separator::Separator(const std::vector<std::uint8_t>& letters) : roles_(InkRolesOf(letters)) {
    black_ = BlackInkOf(roles_);
    // Tables are in the order of the letters, so table i belongs to plane i.
    for (const InkRole& role : roles_) tables_.push_back(MakeTierTable(role));
}

// `levels` needs an entry for each role, in the same order.
InkRenderer::InkRenderer(const std::vector<InkRole>& roles, const std::vector<int>& levels) {
    constexpr std::int64_t kFullAbsorption = std::int64_t{255} << kStepBits;
    for (std::size_t i = 0; i < roles.size(); ++i) {
        // A plane with a single level would otherwise make the denominator zero.
        const int top = std::max(levels[i] - 1, 1);
        // level / top of the plane, at its strength (tier + 1) / tiers, rounded.
        const std::int64_t denominator = std::int64_t{top} * roles[i].tiers;
        std::array<std::int32_t, 256> absorption{};
        std::array<double, 256> share{};
        for (std::size_t level = 0; level < absorption.size(); ++level) {
            const std::int64_t numerator =
                std::min(static_cast<std::int64_t>(level), std::int64_t{top}) * (roles[i].tier + 1) * kFullAbsorption;
            // Rounds to nearest in integers: 7 / 2 becomes (14 + 2) / 4 = 4. Levels above `top`
            // were capped in the numerator, so all 256 entries are defined.
            absorption[level] = static_cast<std::int32_t>((2 * numerator + denominator) / (2 * denominator));
            share[level] = Clamp01(static_cast<double>(level) / top) * roles[i].Strength();
        }
        absorption_.push_back(absorption);
        share_.push_back(share);
        channels_.push_back(roles[i].channel);
        tops_.push_back(top);
    }
    // Comes last, since it reads the shares, channels and top levels filled above.
    tabulated_ = Tabulate();
}

// Builds a table per RGB component, indexed by a number whose digits are the levels of the planes
// that affect it: those of its own channel and the black ones. InkChannel's value doubles as the
// component number here. Returns false when a component has too many combinations.
bool InkRenderer::Tabulate() {
    constexpr std::size_t kLargestTable = std::size_t{1} << 16;
    for (std::size_t c = 0; c < tables_.size(); ++c) {
        ComponentTable& table = tables_[c];
        std::size_t combinations = 1;
        for (std::size_t i = 0; i < channels_.size(); ++i) {
            if (static_cast<std::size_t>(channels_[i]) != c && channels_[i] != InkChannel::Black) continue;
            std::array<std::uint32_t, 256> digit{};
            for (std::size_t level = 0; level < digit.size(); ++level) {
                // Each plane's level is scaled by the number of combinations before it. With three
                // levels, then four, levels 1 and 2 give 1 + 2 * 3 = 7 in a table of 12.
                digit[level] = static_cast<std::uint32_t>(std::min(level, static_cast<std::size_t>(tops_[i])) * combinations);
            }
            table.planes.push_back(i);
            table.digit.push_back(digit);
            combinations *= static_cast<std::size_t>(tops_[i]) + 1;
            // Exactly 65536 combinations still fit, such as four planes of 16 levels. Tables built
            // so far stay behind on return, but RenderRow does not read them once tabulated_ is
            // false.
            if (combinations > kLargestTable) return false;
        }
        table.value.resize(combinations);
        // Planes outside this table keep level 0; their channels do not enter the component.
        std::vector<std::uint8_t> levels(channels_.size());
        for (std::size_t index = 0; index < combinations; ++index) {
            std::size_t rest = index;
            for (std::size_t k = 0; k < table.planes.size(); ++k) {
                const auto base = static_cast<std::size_t>(tops_[table.planes[k]]) + 1;
                // Takes the digits off in the order they were put on: index 7 gives 7 % 3 = 1,
                // then 2 % 4 = 2.
                levels[table.planes[k]] = static_cast<std::uint8_t>(rest % base);
                rest /= base;
            }
            table.value[index] = ExactComponent(levels.data(), c);
        }
    }
    return true;
}

// The reference for both ways of rendering. Shares add up per channel, black adds to the
// component's own channel, and the sum stops at full absorption: 0.5 cyan and 0.25 black leave 255
// * 0.25 = 63.75, rounded to 64.
std::uint8_t InkRenderer::ExactComponent(const std::uint8_t* levels, std::size_t component) const {
    std::array<double, 4> channel{};
    for (std::size_t i = 0; i < share_.size(); ++i) channel[static_cast<std::size_t>(channels_[i])] += share_[i][levels[i]];
    const double absorbed = Clamp01(channel[component] + channel[static_cast<std::size_t>(InkChannel::Black)]);
    return static_cast<std::uint8_t>(std::lround(255.0 * (1.0 - absorbed)));
}

// Expects the planes in the order of the constructor's roles. It works plane by plane, summing
// digits into a row of indexes before any lookup. A component that no plane affects keeps index 0
// and comes out 255.
void InkRenderer::RenderRow(const std::uint8_t* const* planeLevels, int width, std::uint8_t* rgb) {
    const auto count = static_cast<std::size_t>(width);
    if (!tabulated_) return RenderRowBySums(planeLevels, count, rgb);
    for (std::size_t c = 0; c < tables_.size(); ++c) {
        const ComponentTable& table = tables_[c];
        std::vector<std::int32_t>& index = channelRow_[c];
        index.assign(count, 0);
        for (std::size_t k = 0; k < table.planes.size(); ++k) {
            const std::array<std::uint32_t, 256>& digit = table.digit[k];
            const std::uint8_t* levels = planeLevels[table.planes[k]];
            for (std::size_t x = 0; x < count; ++x) index[x] += static_cast<std::int32_t>(digit[levels[x]]);
        }
        for (std::size_t x = 0; x < count; ++x) rgb[x * 3 + c] = table.value[static_cast<std::size_t>(index[x])];
    }
}

// Sums fixed-point absorption per channel, with kStepBits fraction bits below one RGB step, for
// modes whose tables would be too large.
void InkRenderer::RenderRowBySums(const std::uint8_t* const* planeLevels, std::size_t count, std::uint8_t* rgb) {
    constexpr std::int32_t kFullAbsorption = 255 << kStepBits;
    constexpr std::int32_t kStepMask = (1 << kStepBits) - 1;
    constexpr std::int32_t kHalfStep = 1 << (kStepBits - 1);
    // Wider than the rounding of the integer shares can stray.
    constexpr std::int32_t kNearHalf = 16;
    for (auto& row : channelRow_) row.assign(count, 0);
    for (std::size_t i = 0; i < absorption_.size(); ++i) {
        const std::array<std::int32_t, 256>& absorption = absorption_[i];
        std::int32_t* row = channelRow_[static_cast<std::size_t>(channels_[i])].data();
        const std::uint8_t* levels = planeLevels[i];
        for (std::size_t x = 0; x < count; ++x) row[x] += absorption[levels[x]];
    }
    const std::int32_t* black = channelRow_[static_cast<std::size_t>(InkChannel::Black)].data();
    std::vector<std::uint8_t> pixel(absorption_.size());
    for (std::size_t c = 0; c < 3; ++c) {
        const std::int32_t* colour = channelRow_[c].data();
        for (std::size_t x = 0; x < count; ++x) {
            // Capping the sum here matches the clamp in ExactComponent, so overlapping inks end at
            // 0 instead of going negative.
            const std::int32_t left = kFullAbsorption - std::min(colour[x] + black[x], kFullAbsorption);
            // Distance of the fraction from one half, the point where rounding changes the byte.
            // Close to it the small errors of the integer shares could tip the result, so the
            // pixel is worked out again in doubles.
            const std::int32_t fromHalf = (left & kStepMask) - kHalfStep;
            if (fromHalf > -kNearHalf && fromHalf < kNearHalf) {
                for (std::size_t i = 0; i < pixel.size(); ++i) pixel[i] = planeLevels[i][x];
                rgb[x * 3 + c] = ExactComponent(pixel.data(), c);
            } else {
                // Adding half a step before dropping the fraction rounds to nearest: 63.75 becomes
                // 64.25 and then 64.
                rgb[x * 3 + c] = static_cast<std::uint8_t>((left + kHalfStep) >> kStepBits);
            }
        }
    }
}

}  // namespace inkband::host
