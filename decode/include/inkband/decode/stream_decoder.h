// Parses and checks a whole printer command stream and rebuilds the rows of
// every plane of every page from it.
//
// The rules it holds the stream to:
// - Between commands there is only ESC (the start of an ESC ( x envelope) or
//   a lone form feed 0C.
// - A page starts with ESC ( I (parameter 01) directly followed by ESC ( J,
//   whose parameter is the page's rows per band. Its band counter starts at 0
//   and no plane list is in force.
// - Plane lists, skips and raster blocks belong to a page. A form feed closes
//   the page: what follows needs a new page header.
// - A plane list names the planes of the raster blocks that follow; it stays
//   in force until the next one. Every band sends one block per letter, in
//   letter order, with nothing in between; the group advances the band
//   counter by 1. A skip of 1 to 7FFF bands advances it by its count.
// - A block of length 0 carries no ink; any other block holds exactly one line
//   code per row of the band and nothing more.
#pragma once

#include <cstdint>
#include <span>

#include "inkband/decode/decoded_stream.h"

namespace inkband::decode {

StreamDecodeResult DecodeStream(std::span<const std::uint8_t> stream);

}  // namespace inkband::decode
