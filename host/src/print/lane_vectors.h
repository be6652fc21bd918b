// Vectors of up to four 32-bit lanes, the width that every 64-bit x86 and
// ARM target has registers for, in the compiler's vector extensions: one
// source for every target, no intrinsics and no processor checks. (Wider
// vector types are split by the compiler into single lanes for compares and
// selects on targets without wider registers, which would undo the point.)
// A vector of one lane is worked in an ordinary register, so a group of one
// plane pays neither the moves nor the room of four.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace inkband::host {

template <std::size_t kLanes>
struct LanesOf {
    static_assert(kLanes == 1 || kLanes == 4, "1 or 4 lanes");
    typedef std::int32_t Type __attribute__((vector_size(4 * kLanes)));
};
template <std::size_t kLanes>
using Lanes = typename LanesOf<kLanes>::Type;
using Int4 = Lanes<4>;

inline constexpr std::size_t kGroupLanes = 4;

template <typename Vector>
inline void LoadLanes(Vector& lanes, const std::int32_t* from) { std::memcpy(&lanes, from, sizeof lanes); }
template <typename Vector>
inline void StoreLanes(std::int32_t* to, const Vector& lanes) { std::memcpy(to, &lanes, sizeof lanes); }

// Whether every lane is 0: four lanes read a 64-bit word at a time.
template <typename Vector>
inline bool AllLanesZero(const Vector& lanes) {
    if constexpr (sizeof lanes == 4) {
        return lanes[0] == 0;
    } else {
        std::uint64_t words[2];
        std::memcpy(words, &lanes, sizeof words);
        return (words[0] | words[1]) == 0;
    }
}

}  // namespace inkband::host
