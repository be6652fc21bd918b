// What runs over a whole page: inkband through its exports, and the reference
// lines fed the same rows (copy, read-only scan, libtiff's PackBits and a
// classic per-byte PackBits loop).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "generated_page.h"

namespace inkband::bench {

enum class Engine { kInkband, kMemcpy, kReadScan, kLibtiff, kClassicPackBits };

constexpr std::array<Engine, 5> kEngines = {Engine::kInkband, Engine::kMemcpy, Engine::kReadScan, Engine::kLibtiff,
                                            Engine::kClassicPackBits};

const char* NameOf(Engine engine);

class PageEngine {
public:
    virtual ~PageEngine() = default;
    // Runs over every row of the page once; the bytes it produced (sent,
    // copied or, for the scan, read).
    virtual std::uint64_t Run(GeneratedPage& page) = 0;
};

// An engine with its buffers set up for the page's planes.
std::unique_ptr<PageEngine> MakeEngine(Engine engine, const GeneratedPage& page);

// The classic PackBits loop on one line: literal and repeat runs found byte by
// byte, a repeat for every two or more equal bytes. Returns the bytes written
// (at most 4 for every 3, plus 1).
std::int32_t ClassicPackBits(const std::uint8_t* source, std::int32_t count, std::uint8_t* destination);

}  // namespace inkband::bench
