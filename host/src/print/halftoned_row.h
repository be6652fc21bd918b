// Rows of a page halftoned ahead of their turn (by the threads a document
// job reads its next pages on), kept small until the module takes them:
// each input plane's packed line cut to the bytes that hold its ink. Given
// back, a row is the module's raster row again, byte for byte the one the
// rasterizer built, so the stream is that of rows halftoned in their turn.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "inkband/print_modes.h"
#include "output_api.h"
#include "print/page_rows.h"

namespace inkband::host {

// One row as kept: each input plane's inked range and the packed bytes that
// hold it (InkedBytesOf: none for a blank line).
struct HalftonedRow {
    struct Plane {
        InkedRange range;
        const std::uint8_t* bytes = nullptr;
    };
    std::array<Plane, OUTPUT_MAX_PLANES> planes{};
};

// How the rows of a mode are kept, one after another in a byte buffer:
// per input plane its range (two 16-bit pixel counts; a line is never wider
// than the module's 16-bit pixels) and then its inked bytes.
class HalftonedRowFormat {
public:
    explicit HalftonedRowFormat(const ModeDescription& mode);

    // The most a row `width` pixels wide takes: every line inked end to end.
    std::size_t MostBytes(int width) const;
    // What the built row `line` takes.
    std::size_t BytesOf(const RasterLine& line) const;
    // Appends the built row (its plane lines as the rasterizer made them).
    void Keep(const RasterLine& line, std::vector<std::uint8_t>& out) const;
    // The row kept at `at`, pointing into it; returns where the next begins.
    const std::uint8_t* Read(const std::uint8_t* at, HalftonedRow& row) const;

private:
    std::vector<int> depths_;  // of each input plane
};

// The module's raster rows made again from rows kept, into a writable
// packed line per plane (the module may rewrite a line in place), reused
// from row to row.
class HalftonedLines {
public:
    // `lineWidth`: the widest page's pixels.
    HalftonedLines(const ModeDescription& mode, int lineWidth);

    // Row `y` of a page `width` pixels wide, valid until the next call.
    RasterLine& Rebuild(int y, int width, const HalftonedRow& row);
    // Each input plane's levels (`width` values) of the row rebuilt last,
    // for an observer: asked before the module takes the row.
    const std::uint8_t* const* Levels(int width);

private:
    std::vector<int> depths_;
    std::vector<std::vector<std::uint8_t>> packed_;  // per plane: the widest row's bytes and the spare byte
    std::vector<std::vector<std::uint8_t>> levels_;  // per plane: lineWidth values
    std::array<const std::uint8_t*, OUTPUT_MAX_PLANES> levelRows_{};
    RasterLine line_{};
};

}  // namespace inkband::host
