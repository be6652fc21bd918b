// What went wrong in a command stream or a line code, and where.
#pragma once

#include <cstddef>
#include <string>

namespace inkband::decode {

enum class FaultKind {
    // Line codes and raster payloads.
    TruncatedRun,      // a run's data bytes run past the end of the input
    MissingEndCode,    // the input ended before the end-of-line code 80
    TooFewLineCodes,   // a raster block ended before its band's last row
    TooManyLineCodes,  // bytes left in a raster block after its band's last row
    // Command envelopes.
    UnknownByte,       // a byte between commands that is neither ESC nor form feed
    UnknownCommand,    // ESC not followed by "(" and a known command letter
    TruncatedCommand,  // a command or its parameters run past the end of the stream
    BadEnvelopeLength, // a parameter length the command cannot have
    BadParameter,      // a parameter value the command cannot have
    // Command order and meaning.
    BadPageHeader,          // ESC ( I not directly followed by ESC ( J, or a lone ESC ( J
    CommandOutsidePage,     // plane list, skip or raster block with no page header before it
    BlockWithoutPlaneList,  // raster block in a page that has sent no plane list yet
    ZeroRowsPerBand,        // raster data in a page whose header says 0 rows per band
    SkipCountOutOfRange,    // skip of 0 bands or of more than 7FFF
    IncompleteGroup,        // fewer raster blocks than letters before the next command
};

struct Fault {
    std::size_t offset = 0;  // byte offset in the input where the fault lies
    FaultKind kind = FaultKind::UnknownByte;
    std::string message;
};

// A stable name for reports and test output, e.g. "TruncatedRun".
const char* FaultKindName(FaultKind kind);

}  // namespace inkband::decode
