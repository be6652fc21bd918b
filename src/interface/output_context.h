// The job context behind the host's handle, and the records it is made of.
#pragma once

#include <cstdint>

#include "output_api.h"

struct CallState;

namespace inkband {

// A node of a byte-buffer chain. Everything handed to the host lives in these.
struct BufferNode {
    std::uint8_t* mark;      // start of the command or raster block the node holds
    BufferNode* next;        // next node as walked by writers; null at the end
    std::uint8_t* cursor;    // one past the last byte written
    std::int32_t capacity;   // size of the storage in bytes
    std::uint8_t* base;      // the node's storage, owned
    BufferNode* ownedNext;   // next node owned by this one (the allocation chain)
    std::int32_t savedLength;  // bytes from base that survive a rewind
};

// Where a plane line's ink lies and where its row goes.
struct LineExtent {
    std::int32_t first;     // first non-zero byte as encoded; 0 when blank
    std::int32_t last;      // last non-zero byte, inclusive; 0 when blank
    std::int16_t bandSlot;  // row mod bandLines; -1 in `pending`: nothing placed yet
    std::int32_t row;
    std::int32_t band;      // row div bandLines
    std::int16_t blank;     // 1: no ink; -2: ink found
};

struct PlaneState {
    BufferNode chain;          // head of the plane's band buffer chain
    LineExtent pending;        // last line written into the band buffer
    LineExtent current;        // line just taken in
    std::int16_t pixelShift;   // input plane: 3, 2, 1 for 1, 2, 4 bits per pixel
    std::int16_t outPixelShift;  // layouts 7 and 10: the same for the output plane
    std::int16_t packThree;    // non-zero: 2-bit pixels packed five to a byte
};

}  // namespace inkband

// Call-order state: the present state and which transition table applies.
struct CallState {
    std::int16_t state;
    std::int16_t variant;
};

struct OutputContext {
    OutputList* outputList;
    OutputList* activeList;
    std::int16_t bandBufferCount;
    inkband::PlaneState planes[OUTPUT_MAX_PLANES];
    inkband::BufferNode carry[OUTPUT_MAX_PLANES];
    inkband::BufferNode commandChain;
    PlaneLine workLines[OUTPUT_MAX_PLANES];
    std::int16_t bandLines;
    std::int16_t lastAction;
    std::int16_t headerState;
    std::int16_t lastSelection;
    std::int16_t variantMode;
    std::int32_t feedLimit;
    std::int32_t pendingSkip;
    std::int16_t layoutCode;
    std::int16_t outPlaneCount;
    std::int16_t inPlaneCount;
    std::int16_t qualityCode;
    std::int16_t mediaCode;
    std::int16_t lineWidth;
    CallState* callState;
    std::uint8_t* lineBuffers[OUTPUT_MAX_PLANES];
    OutputSegment* segments;
    // Lowest row number the page still accepts: rows strictly increase.
    std::int64_t nextRow;
};

namespace inkband {

// What the last producing call did, for OutputComplete to recycle by.
enum LastAction : std::int16_t {
    kActionNone = 0,
    kActionSameBand = 1,
    kActionFirstBand = 2,
    kActionNewBand = 3,
    kActionPageEnd = 4,
    kActionFormFeed = 5,
};

constexpr std::int16_t kHeaderSent = 2;
constexpr std::int16_t kBlankLine = 1;
constexpr std::int16_t kInkFound = -2;
constexpr int kSegmentCapacity = 108;
constexpr int kCommandNodeBytes = 80;
// Command nodes a page setup makes sure the job holds besides the head: one
// call sends at most a page header, a plane list, one skip and a form feed
// unless a gap of blank bands needs its skip split.
constexpr int kReservedCommandNodes = 3;

}  // namespace inkband
