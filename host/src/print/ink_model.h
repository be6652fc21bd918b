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
#pragma once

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

// Channel amounts of one RGB pixel, 0 to 1. With a black plane the grey part
// of the three colours moves to black (full under-colour removal); without
// one, black is 0.
struct ChannelAmounts {
    double cyan = 0, magenta = 0, yellow = 0, black = 0;
    double Of(InkChannel channel) const;
};
ChannelAmounts SeparatePixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, bool hasBlack);

// Coverage (0 to 1) of one plane for a channel amount.
double TierCoverage(const InkRole& role, double amount);

// Separates RGB rows into per-plane coverage rows.
class Separator {
public:
    explicit Separator(const std::vector<std::uint8_t>& letters);
    // coverage[i] receives `width` values for plane i.
    void SeparateRow(const std::uint8_t* rgb, int width, std::vector<std::vector<float>>& coverage) const;
    const std::vector<InkRole>& roles() const { return roles_; }

private:
    std::vector<InkRole> roles_;
    bool hasBlack_ = false;
};

// The RGB colour of paper with planes at the given coverage (0 to 1 each).
void RenderInk(const std::vector<InkRole>& roles, const double* coverage, std::uint8_t rgb[3]);

}  // namespace inkband::host
