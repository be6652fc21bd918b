// Vectors of four 32-bit lanes, the width that every 64-bit x86 and ARM
// target has registers for, in the compiler's vector extensions: one source
// for every target, no intrinsics and no processor checks. (Wider vector
// types are split by the compiler into single lanes for compares and
// selects on targets without wider registers, which would undo the point.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace inkband::host {

typedef std::int32_t Int4 __attribute__((vector_size(16)));

inline constexpr std::size_t kGroupLanes = 4;

inline void LoadLanes(Int4& lanes, const std::int32_t* from) { std::memcpy(&lanes, from, sizeof lanes); }
inline void StoreLanes(std::int32_t* to, const Int4& lanes) { std::memcpy(to, &lanes, sizeof lanes); }

// Whether every lane is 0, read a 64-bit word at a time.
inline bool AllLanesZero(const Int4& lanes) {
    std::uint64_t words[2];
    std::memcpy(words, &lanes, sizeof words);
    return (words[0] | words[1]) == 0;
}

}  // namespace inkband::host
