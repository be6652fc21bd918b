// The call-order state machine: which export may run in which state.
#pragma once

#include <cstdint>

#include "context/output_context.h"

namespace inkband {

// Call codes 0 to 10. The exports use six of them; the tables keep rows for
// the others, which no export of this module sends.
enum CallCode : std::int16_t {
    kCallCode0 = 0,      // no export
    kCallInitTwo = 1,    // OutputInitTwo
    kCallCode2 = 2,      // no export
    kCallInitPart = 3,   // OutputInitPart
    kCallProduce = 4,    // OutputProduce and OutputProduceTwo
    kCallComplete = 5,   // OutputComplete
    kCallFlush = 6,      // OutputFlush
    kCallCode7 = 7,      // no export
    kCallFormFeed = 8,   // OutputFormFeed
    kCallCode9 = 9,      // no export
    kCallCode10 = 10,    // no export
};

constexpr int kCallCodeCount = 11;

// States of both tables. Each comment says what the host has done to get there.
enum CallStateCode : std::int16_t {
    kStateUnopened = 0,        // reached only by call code 10 from a set-up job
    kStateOpened = 1,          // OutputOpen; waiting for the job setup
    kStateJobSetUp = 2,        // OutputInitTwo, or a page's OutputComplete; waiting for a page
    kStatePageSetUp = 3,       // OutputInitPart, or a row's OutputComplete; between rows
    kStateRowHandedOut = 4,    // a row's list handed out; waiting for OutputComplete
    kStateCode7HandedOut = 5,  // reached only by call code 7
    kStateCode7Completed = 6,  // OutputComplete after state 5
    kStatePageEndHandedOut = 7,  // OutputFlush's list handed out; waiting for OutputComplete
    // The variant table: the same flow eight states higher, the form feed in
    // the place of the flush, and a job-level flush from the job set-up state.
    kVariantUnopened = 8,            // reached only by call code 10
    kVariantOpened = 9,              // OutputInitTwo switched to the variant table
    kVariantJobSetUp = 10,           // OutputInitTwo in variant mode; OutputInitPart leaves it here
    kVariantPageSetUp = 11,          // not reached: variant page setup never advances
    kVariantRowHandedOut = 12,       // a row's list handed out
    kVariantCode9HandedOut = 13,     // reached only by call code 9
    kVariantCode9Completed = 14,     // OutputComplete after state 13
    kVariantFormFeedHandedOut = 15,  // the form feed's list handed out
    kVariantJobFlushHandedOut = 16,  // OutputFlush of the job handed out
    kVariantCode7HandedOut = 17,     // reached only by call code 7
    kVariantCode7Completed = 18,     // OutputComplete after state 17
    kVariantJobEnded = 19,           // OutputComplete after the job's flush; only OutputClose remains
};

// CallState::variant: which table applies.
constexpr std::int16_t kOrdinaryTable = 0;
constexpr std::int16_t kVariantTable = 1;

struct Transition {
    std::int16_t from;
    std::int16_t to;
    std::int16_t result;
};

// Row lists per call code, each closed by a terminator {-1, -1, refusal}.
struct TransitionTable {
    const Transition* rows[kCallCodeCount];
};

extern const TransitionTable kOrdinaryTransitions;
extern const TransitionTable kVariantTransitions;

// OUTPUT_OK when the call may run, else its refusal code (OUTPUT_OUT_OF_ORDER
// or OUTPUT_REFUSED). Changes nothing.
std::int16_t CheckCall(CallState* const* callState, std::int16_t callCode);

// Moves the state along the call's row: OUTPUT_OK, or OUTPUT_REFUSED when no
// row matches.
std::int16_t AdvanceCall(CallState* const* callState, std::int16_t callCode);

}  // namespace inkband
