// The report of `inkband inspect`: what a decoded stream holds.
#pragma once

#include <string>

#include "decode/decoded_stream.h"

namespace inkband::host {

// Pages, bands, plane lists, skips, bytes per plane and compression ratio.
std::string FormatSummary(const decode::StreamDecodeResult& result, const std::string& name);

// "malformed stream at byte 1234 (0x4D2): TruncatedCommand: <why>"
std::string FormatFault(const decode::Fault& fault);

}  // namespace inkband::host
