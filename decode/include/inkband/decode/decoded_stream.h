// What a decoded command stream holds: its pages with their rows per plane
// letter, and counts that describe the stream as a whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "inkband/decode/decode_fault.h"

namespace inkband::decode {

// Row number (band * rows per band + slot) to the row's bytes from byte 0 to
// the last coded byte. Rows sent without ink and rows never sent are absent;
// their bytes are all zero.
using PlaneRows = std::map<std::int64_t, std::vector<std::uint8_t>>;

struct PlaneListRecord {
    std::size_t offset = 0;  // of the ESC ( L command
    std::int64_t band = 0;   // band counter when it arrived
    std::vector<std::uint8_t> letters;
};

struct BandRecord {
    std::size_t offset = 0;  // of the band's first raster block
    std::int64_t band = 0;
    std::vector<std::uint8_t> letters;  // the plane list the band was sent under
};

struct DecodedPage {
    std::size_t headerOffset = 0;
    std::uint8_t rowsPerBand = 0;
    std::int64_t nextBand = 0;  // band counter after the page's last command
    std::vector<PlaneListRecord> planeLists;
    std::vector<BandRecord> bands;        // every band sent with raster blocks
    std::vector<std::uint16_t> skips;     // the count of each skip command, in order
    bool endedByFormFeed = false;
    // Every letter that a raster block of the page was sent for, ink or not.
    std::map<std::uint8_t, PlaneRows> planes;

    // The bytes of one row of one plane; empty when the row carries no ink.
    std::vector<std::uint8_t> Row(std::uint8_t letter, std::int64_t row) const;
};

struct PlaneStats {
    std::size_t blocks = 0;
    std::size_t emptyBlocks = 0;
    std::size_t payloadBytes = 0;
    std::size_t lineCodes = 0;
    std::size_t decodedBytes = 0;
};

struct PlaneListUse {
    std::vector<std::uint8_t> letters;
    std::size_t count = 0;

    bool operator==(const PlaneListUse&) const = default;
};

struct StreamStats {
    std::size_t streamBytes = 0;
    std::size_t pages = 0;
    std::size_t bandsWithData = 0;  // bands sent as a group of raster blocks
    std::size_t planeLists = 0;
    std::vector<PlaneListUse> planeListsByLetters;  // each distinct list, by first use
    std::size_t skipCommands = 0;
    std::int64_t bandsSkipped = 0;
    std::size_t rasterBlocks = 0;
    std::size_t payloadBytes = 0;
    std::size_t lineCodes = 0;
    std::size_t formFeeds = 0;
    std::map<std::uint8_t, PlaneStats> perLetter;
};

struct StreamDecodeResult {
    // On a fault: everything decoded before the command that holds it.
    std::vector<DecodedPage> pages;
    StreamStats stats;
    std::optional<Fault> fault;  // offsets from the start of the stream

    bool ok() const { return !fault.has_value(); }
};

}  // namespace inkband::decode
