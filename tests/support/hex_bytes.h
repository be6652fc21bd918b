// Byte strings for tests written as text, so that expected streams read like
// a hex dump: "1B 28 46 03 00 80 80 80". "XX*N" stands for N copies of XX.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace inkband::test {

// Aborts the test program on malformed text: a typo in a fixture must not
// turn into a silently different byte string.
std::vector<std::uint8_t> HexBytes(std::string_view text);

}  // namespace inkband::test
