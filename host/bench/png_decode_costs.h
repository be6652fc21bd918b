// What decoding the bench's PNG costs, measured in this process on one
// thread: the host readers' whole decode, and zlib's inflate of its image
// data alone, the serial floor under any decode of one zlib stream.
#pragma once

#include <string>

#include "child_run.h"

namespace inkband::host::bench {

// Decodes the PNG as `inkband print` does (the host readers, a row at a
// time). Throws std::runtime_error when it is not `width` pixels wide.
ChildCost DecodePng(const std::string& path, int width);

// Inflates the PNG's IDAT data, gathered beforehand (so neither reading nor
// the chunks' CRCs are timed), through zlib as libpng calls it, adler32
// included. Throws std::runtime_error when the data does not inflate.
ChildCost InflatePngData(const std::string& path);

}  // namespace inkband::host::bench
