// Which instruction set the byte loops of the raster code use. SSE2 is part of
// every x86-64 processor; SSSE3 (for its byte shuffles) and AVX2 are used only
// when the processor reports them. Every path gives the same bytes; the
// portable one works in ordinary integers and runs everywhere.
#pragma once

namespace inkband {

enum class VectorPath { kPortable, kSse2, kSsse3, kAvx2 };

// Whether this build carries the path and this processor can run it.
bool VectorPathAvailable(VectorPath path);

// The fastest available path: what the module uses.
VectorPath FastestVectorPath();

const char* NameOf(VectorPath path);

}  // namespace inkband
