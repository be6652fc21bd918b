// The report of `inkband inspect`: what a decoded stream holds, as text for
// people or as JSON for scripts.
#pragma once

#include <string>

#include "inkband/decode/decoded_stream.h"
#include "inspect/stream_findings.h"

namespace inkband::host {

// Pages, bands, plane lists, skips, bytes per plane and compression ratio;
// then the mode and, when it is known, the ink coverage of every page and of
// the job.
std::string FormatSummary(const decode::StreamDecodeResult& result, const std::string& name,
                          const StreamFindings& findings = {});

// The same as one JSON object (keys in docs/cli.md).
std::string FormatSummaryJson(const decode::StreamDecodeResult& result, const std::string& name,
                              const StreamFindings& findings);

// "malformed stream at byte 1234 (0x4D2): TruncatedCommand: <why>"
std::string FormatFault(const decode::Fault& fault);

}  // namespace inkband::host
