#include "print/ink_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace inkband::host {
namespace {

// Lower rank: darker plane within the channel.
int DarknessRank(std::uint8_t letter) {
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

InkChannel ChannelOfLetter(std::uint8_t letter) {
    switch (letter & 0x7F) {
        case 'C': case 'c': return InkChannel::Cyan;
        case 'M': case 'm': return InkChannel::Magenta;
        case 'Y': case 'y': return InkChannel::Yellow;
        default: return InkChannel::Black;
    }
}

std::vector<InkRole> InkRolesOf(const std::vector<std::uint8_t>& letters) {
    std::vector<InkRole> roles(letters.size());
    for (std::size_t i = 0; i < letters.size(); ++i) {
        roles[i].channel = ChannelOfLetter(letters[i]);
        int darker = 0;
        int tiers = 0;
        for (std::size_t j = 0; j < letters.size(); ++j) {
            if (ChannelOfLetter(letters[j]) != roles[i].channel) continue;
            ++tiers;
            const bool jIsDarker = DarknessRank(letters[j]) < DarknessRank(letters[i]) ||
                                   (DarknessRank(letters[j]) == DarknessRank(letters[i]) && j < i);
            if (jIsDarker) ++darker;
        }
        roles[i].tiers = tiers;
        roles[i].tier = tiers - 1 - darker;
    }
    return roles;
}

double ChannelAmounts::Of(InkChannel channel) const {
    switch (channel) {
        case InkChannel::Cyan: return cyan;
        case InkChannel::Magenta: return magenta;
        case InkChannel::Yellow: return yellow;
        case InkChannel::Black: return black;
    }
    return 0;
}

ChannelAmounts SeparatePixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, bool hasBlack) {
    ChannelAmounts amounts;
    amounts.cyan = 1.0 - red / 255.0;
    amounts.magenta = 1.0 - green / 255.0;
    amounts.yellow = 1.0 - blue / 255.0;
    if (hasBlack) {
        amounts.black = std::min({amounts.cyan, amounts.magenta, amounts.yellow});
        amounts.cyan -= amounts.black;
        amounts.magenta -= amounts.black;
        amounts.yellow -= amounts.black;
    }
    return amounts;
}

double TierCoverage(const InkRole& role, double amount) {
    const double t = amount * role.tiers;
    const double rising = Clamp01(t - role.tier);
    if (role.tier == role.tiers - 1) return rising;
    return rising - Clamp01(t - role.tier - 1);
}

Separator::Separator(const std::vector<std::uint8_t>& letters) : roles_(InkRolesOf(letters)) {
    hasBlack_ = std::any_of(roles_.begin(), roles_.end(), [](const InkRole& role) { return role.channel == InkChannel::Black; });
}

void Separator::SeparateRow(const std::uint8_t* rgb, int width, std::vector<std::vector<float>>& coverage) const {
    coverage.resize(roles_.size());
    for (auto& row : coverage) row.resize(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        const ChannelAmounts amounts = SeparatePixel(rgb[x * 3], rgb[x * 3 + 1], rgb[x * 3 + 2], hasBlack_);
        for (std::size_t i = 0; i < roles_.size(); ++i) {
            coverage[i][static_cast<std::size_t>(x)] = static_cast<float>(TierCoverage(roles_[i], amounts.Of(roles_[i].channel)));
        }
    }
}

void RenderInk(const std::vector<InkRole>& roles, const double* coverage, std::uint8_t rgb[3]) {
    std::array<double, 4> channel{};
    for (std::size_t i = 0; i < roles.size(); ++i) {
        channel[static_cast<std::size_t>(roles[i].channel)] += Clamp01(coverage[i]) * roles[i].Strength();
    }
    const double black = channel[static_cast<std::size_t>(InkChannel::Black)];
    for (std::size_t c = 0; c < 3; ++c) {
        const double absorbed = Clamp01(channel[c] + black);
        rgb[c] = static_cast<std::uint8_t>(std::lround(255.0 * (1.0 - absorbed)));
    }
}

}  // namespace inkband::host
