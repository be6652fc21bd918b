// The bodies of OutputInitTwo (the job's setup block, once) and
// OutputInitPart (buffers and bands of every page), with what they read from
// a setup block.
#pragma once

#include <cstdint>

#include "context/output_context.h"
#include "mode/layout_selection.h"

namespace inkband {

constexpr std::int32_t kBandBufferBytes = 62464;

// Reads a little-endian int16 field of a setup block.
std::int16_t SetupField(const void* setup, int offset);

// The print mode of a page: the job's quality and media codes, the page
// block's ink modes.
PrintMode PageMode(const OutputContext& context, const void* setup);

// Rows per band from a page block: 8 for 300 dpi or variant mode, 16 for 600, else 1.
std::int16_t BandLinesOf(const void* setup);

// Bytes of a line of `lineWidth` pixels at 2^shift pixels per byte.
std::int32_t LineBytes(std::int16_t lineWidth, std::int16_t pixelShift);

// Capacity of each band and carry buffer: room for a band of the widest line
// codes the plane can produce, and at least the usual 62464 bytes.
std::int32_t BandBufferCapacity(std::int32_t lineBytes, std::int16_t bandLines);

// The work of OutputInitTwo and OutputInitPart on a context.
std::int16_t SetUpJob(OutputContext& context, const void* setup, std::uint16_t size);
std::int16_t SetUpPage(OutputContext& context, const void* setup);

}  // namespace inkband
