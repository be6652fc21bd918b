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
typedef std::uint16_t UShort8 __attribute__((vector_size(16)));
typedef std::uint64_t Long2 __attribute__((vector_size(16)));

inline constexpr std::size_t kGroupLanes = 4;

inline void LoadLanes(Int4& lanes, const std::int32_t* from) { std::memcpy(&lanes, from, sizeof lanes); }
inline void StoreLanes(std::int32_t* to, const Int4& lanes) { std::memcpy(to, &lanes, sizeof lanes); }

// Four 16-bit values (0 to 65535) widened into the lanes.
// (Loaded as one 64-bit word: a narrower load into a wider vector goes
// through memory, where the wide read waits for the narrow write.)
inline void LoadWidened(Int4& lanes, const std::uint16_t* from) {
    std::uint64_t word = 0;
    std::memcpy(&word, from, sizeof word);
    const Long2 words = {word, 0};
    const UShort8 zero{};
    lanes = reinterpret_cast<Int4>(__builtin_shufflevector(reinterpret_cast<UShort8>(words), zero, 0, 8, 1, 9, 2, 10, 3, 11));
}

// Whether every lane is 0, read a 64-bit word at a time.
inline bool AllLanesZero(const Int4& lanes) {
    std::uint64_t words[2];
    std::memcpy(words, &lanes, sizeof words);
    return (words[0] | words[1]) == 0;
}

}  // namespace inkband::host
