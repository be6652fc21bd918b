// Random whole jobs for round-trip checks: every selectable layout, random
// row gaps and random content, with the rows an independent pixel model
// expects; and the check of a decoded stream against them. Shared by the
// round-trip test and the round-trip fuzz target.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "inkband/decode/decoded_stream.h"
#include "support/job_driver.h"
#include "support/plane_row_model.h"

namespace inkband::testing {

// Every layout the print-mode codes can select, with the depth and packing of
// each input plane that goes with the codes.
struct ModeProfile {
    const char* name;
    ModeCodes codes;
    int layout;
    std::vector<int> bitsPerPixel;  // per input plane
    std::vector<bool> threeLevel;   // per input plane: packed five pixels to a byte
};

const std::vector<ModeProfile>& RoundTripModes();

// Where random decisions come from: a seeded generator in tests, the fuzzer's
// bytes in the fuzz target.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual std::uint64_t Next() = 0;
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }
    std::uint8_t Byte() { return static_cast<std::uint8_t>(Next()); }
};

// A small deterministic generator, the same on every platform.
class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() override;

private:
    std::uint64_t state_;
};

struct JobShape {
    const ModeProfile* mode;
    int bandLines;  // 1, 8 or 16
};

// Expected rows of one page: output plane -> row -> bytes (rows with ink only).
using PageRows = std::map<int, std::map<std::int64_t, Bytes>>;

// Runs one job of random pages through the exports. Returns an empty string,
// or what went wrong; `stream` receives every byte sent, `pages` the rows
// each page should decode to.
std::string RunRandomJob(const JobShape& shape, RandomSource& random, Bytes& stream, std::vector<PageRows>& pages);

// Empty when the decoded page holds exactly the expected rows, each band sent
// under the plane list its inked planes call for; else the first difference.
std::string CheckDecodedPage(const decode::DecodedPage& page, const PageRows& expected, const JobShape& shape);

}  // namespace inkband::testing
