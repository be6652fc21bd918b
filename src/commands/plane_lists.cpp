/*
 * Supplies the constant command bytes that announce which planes follow, and looks up single plane
 * letters in those same bytes. A list is a five-byte header, whose last two bytes count the
 * letters with the low byte first, followed by one letter per plane in output order. Results point
 * into static arrays, so callers neither free nor modify them. A length of 0 means there is
 * nothing to send.
 */
#include "commands/plane_lists.h"

#include <iterator>

namespace inkband {
namespace {

constexpr std::uint8_t kListK[] = {0x1B, 0x28, 0x4C, 0x01, 0x00, 'K'};
constexpr std::uint8_t kListLightK[] = {0x1B, 0x28, 0x4C, 0x01, 0x00, 'k'};
constexpr std::uint8_t kListBothK[] = {0x1B, 0x28, 0x4C, 0x02, 0x00, 'K', 'k'};
constexpr std::uint8_t kList2[] = {0x1B, 0x28, 0x4C, 0x03, 0x00, 'C', 'M', 'Y'};
constexpr std::uint8_t kList3[] = {0x1B, 0x28, 0x4C, 0x04, 0x00, 'C', 'M', 'Y', 'K'};
constexpr std::uint8_t kList4[] = {0x1B, 0x28, 0x4C, 0x04, 0x00, 'C', 'M', 'Y', 'k'};
constexpr std::uint8_t kList5[] = {0x1B, 0x28, 0x4C, 0x05, 0x00, 'C', 'M', 'Y', 'K', 'k'};
constexpr std::uint8_t kList6[] = {0x1B, 0x28, 0x4C, 0x06, 0x00, 'C', 'M', 'Y', 'c', 'm', 'k'};
// Planes 5 to 9 carry the letters of planes 0 to 4 with bit 7 set.
constexpr std::uint8_t kListSplit[] = {0x1B, 0x28, 0x4C, 0x0A, 0x00, 'C',  'M',  'Y',  'k',  'H',
                                       0xC3, 0xCD, 0xD9, 0xEB, 0xC8};
constexpr std::uint8_t kList8[] = {0x1B, 0x28, 0x4C, 0x05, 0x00, 'C', 'M', 'Y', 'k', 'H'};
constexpr std::uint8_t kList9[] = {0x1B, 0x28, 0x4C, 0x06, 0x00, 'c', 'm', 'Y', 'k', 'H', 'h'};

// The total length comes from the array type, but the count inside the header is written by hand:
// it must equal N - 5, as in kList6 with 11 bytes and a count of 6.
template <std::size_t N>
constexpr PlaneListBytes ListOf(const std::uint8_t (&bytes)[N]) {
    return {bytes, static_cast<std::int32_t>(N)};
}

// Indexed by layout code, so the order matters. Layouts 0 and 1 have no full list, and layouts 7
// and 10 share the ten-letter one.
constexpr PlaneListBytes kFullLists[] = {
    {nullptr, 0},  {nullptr, 0},         ListOf(kList2), ListOf(kList3), ListOf(kList4), ListOf(kList5),
    ListOf(kList6), ListOf(kListSplit), ListOf(kList8), ListOf(kList9), ListOf(kListSplit),
};

constexpr std::int32_t kListHeaderBytes = 5;

}  // namespace

PlaneListBytes PlaneListFor(BandSelection selection, std::int16_t layoutCode) {
    switch (selection) {
        case kSelectK: return ListOf(kListK);
        case kSelectLightK: return ListOf(kListLightK);
        case kSelectBothK: return ListOf(kListBothK);
        case kSelectFull:
            if (layoutCode < 0 || layoutCode >= static_cast<std::int16_t>(std::size(kFullLists))) return {nullptr, 0};
            return kFullLists[layoutCode];
        default: return {nullptr, 0};
    }
}

// Layout 1 is answered directly because it has no full list. For layout 6, plane 3 reads byte 8,
// 'c'; plane 6 would be byte 11, past the end, and yields 0.
std::uint8_t PlaneLetter(std::int16_t layoutCode, std::int16_t plane) {
    if (layoutCode == 1) return plane == 0 ? 'K' : 0;
    const PlaneListBytes list = PlaneListFor(kSelectFull, layoutCode);
    if (plane < 0 || kListHeaderBytes + plane >= list.length) return 0;
    return list.bytes[kListHeaderBytes + plane];
}

}  // namespace inkband
