// The job context behind the host's handle, and the records it is made of.
// Every layer of the module works on these; this header includes nothing of
// the module but the public header and the ink codes.
#pragma once

#include <cstdint>

#include "context/ink_state.h"
#include "output_api.h"

struct CallState;

namespace inkband {

struct LineKernels;

// A node of a byte-buffer chain. Everything handed to the host lives in these.
// A command or raster block always starts at the node's base.
struct BufferNode {
    std::uint8_t* cursor;      // one past the last byte written
    std::int32_t capacity;     // size of the storage in bytes
    std::uint8_t* base;        // the node's storage, owned
    BufferNode* ownedNext;     // the next node of the chain, owned by this one
    std::int32_t savedLength;  // bytes from base that survive a rewind
};

// Where a plane line's ink lies and where its row goes.
struct LineExtent {
    std::int32_t first;     // first non-zero byte as encoded; 0 when blank
    std::int32_t last;      // last non-zero byte, inclusive; 0 when blank
    std::int16_t bandSlot;  // row mod bandLines; kNoSlot in `pending`: nothing placed yet
    std::int32_t band;      // row div bandLines
    InkState blank;
};

// `pending.bandSlot` before the page's first row is placed.
constexpr std::int16_t kNoSlot = -1;

struct PlaneState {
    BufferNode chain;     // head of the plane's band buffer chain
    LineExtent pending;   // last line written into the band buffer
    LineExtent current;   // line just taken in
    std::int16_t pixelShift;  // input plane: 3, 2, 1 for 1, 2, 4 bits per pixel
    bool packThree;           // 2-bit pixels of levels 0..2 packed five to a byte
};

// What the last producing call did, for OutputComplete to recycle by.
enum LastAction : std::int16_t {
    kActionNone = 0,       // nothing to recycle
    kActionSameBand = 1,   // a row went into the pending band
    kActionFirstBand = 2,  // the page's first row, in a band beyond band 0
    kActionNewBand = 3,    // a row opened a new band: the old one was emitted
    kActionPageEnd = 4,    // the page end was handed out
};

// Whether the page header of the present page has gone out.
enum HeaderState : std::int16_t {
    kHeaderPending = 0,
    kHeaderSent = 2,
};

// The inked plane set of a band, which decides its plane list.
enum BandSelection : std::int16_t {
    kSelectNone = 0,    // no plane has ink: the band is skipped
    kSelectK = 1,       // only the K plane
    kSelectLightK = 2,  // only the k plane
    kSelectBothK = 3,   // only the K and k planes
    kSelectFull = 4,    // any other plane: the layout's full list
};

// Band buffers each plane has: none before the job's first page setup, then one.
constexpr std::int16_t kNoBandBuffers = 0;
constexpr std::int16_t kOneBandBuffer = 1;

constexpr int kSegmentCapacity = 108;
constexpr int kCommandNodeBytes = 80;
// Command nodes a page setup makes sure the job holds besides the head: one
// call sends at most a page header, a plane list, one skip and a form feed
// unless a gap of blank bands needs its skip split.
constexpr int kReservedCommandNodes = 3;

}  // namespace inkband

// Call-order state: the present state and which transition table applies.
struct CallState {
    std::int16_t state;
    std::int16_t variant;  // kOrdinaryTable or kVariantTable (context/call_order.h)
};

struct OutputContext {
    OutputList* outputList;          // the list every producing call hands back
    std::int16_t bandBufferCount;    // kNoBandBuffers or kOneBandBuffer
    inkband::PlaneState planes[OUTPUT_MAX_PLANES];
    inkband::BufferNode carry[OUTPUT_MAX_PLANES];  // a new band's first rows, until OutputComplete
    inkband::BufferNode commandChain;
    PlaneLine workLines[OUTPUT_MAX_PLANES];  // each output plane's line as the coder reads it
    std::int16_t bandLines;                  // rows per band: 1, 8 or 16
    inkband::LastAction lastAction;
    inkband::HeaderState headerState;
    inkband::BandSelection lastSelection;  // plane set of the last band sent
    bool variantMode;                      // the page block asked for the variant behaviour
    // Blank bands counted and not yet sent; 64 bits, since the band after the
    // last one an int32 row reaches is counted too.
    std::int64_t pendingSkip;
    std::int16_t layoutCode;
    std::int16_t outPlaneCount;
    std::int16_t inPlaneCount;
    std::int16_t qualityCode;
    std::int16_t mediaCode;
    std::int16_t lineWidth;  // pixels per raster row, from the job's setup block
    CallState* callState;
    std::uint8_t* lineBuffers[OUTPUT_MAX_PLANES];
    OutputSegment* segments;
    // Lowest row number the page still accepts: rows strictly increase.
    std::int64_t nextRow;
    // The line kernels of the widest instruction set the processor runs,
    // chosen when the job opens.
    const inkband::LineKernels* kernels;
};
