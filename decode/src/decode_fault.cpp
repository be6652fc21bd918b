/*
 * Maps a fault kind to the text of its enumerator through a switch, returning string literals that
 * the caller never has to free.
 */
#include "inkband/decode/decode_fault.h"

namespace inkband::decode {

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// kind added to FaultKind without a name here.
const char* FaultKindName(FaultKind kind) {
    switch (kind) {
        case FaultKind::TruncatedRun: return "TruncatedRun";
        case FaultKind::MissingEndCode: return "MissingEndCode";
        case FaultKind::TooFewLineCodes: return "TooFewLineCodes";
        case FaultKind::TooManyLineCodes: return "TooManyLineCodes";
        case FaultKind::UnknownByte: return "UnknownByte";
        case FaultKind::UnknownCommand: return "UnknownCommand";
        case FaultKind::TruncatedCommand: return "TruncatedCommand";
        case FaultKind::BadEnvelopeLength: return "BadEnvelopeLength";
        case FaultKind::BadParameter: return "BadParameter";
        case FaultKind::BadPageHeader: return "BadPageHeader";
        case FaultKind::CommandOutsidePage: return "CommandOutsidePage";
        case FaultKind::BlockWithoutPlaneList: return "BlockWithoutPlaneList";
        case FaultKind::ZeroRowsPerBand: return "ZeroRowsPerBand";
        case FaultKind::SkipCountOutOfRange: return "SkipCountOutOfRange";
        case FaultKind::IncompleteGroup: return "IncompleteGroup";
    }
    // Reached only by a value that matches no enumerator, such as one cast from an integer.
    return "UnknownFault";
}

}  // namespace inkband::decode
