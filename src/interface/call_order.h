// The call-order state machine: which export may run in which state.
#pragma once

#include <cstdint>

#include "interface/output_context.h"

namespace inkband {

enum CallCode : std::int16_t {
    kCallInitTwo = 1,
    kCallInitPart = 3,
    kCallProduce = 4,
    kCallComplete = 5,
    kCallFlush = 6,
    kCallFormFeed = 8,
};

struct Transition {
    std::int16_t from;
    std::int16_t to;
    std::int16_t result;
};

// Row lists per call code 0..10, each closed by a terminator {-1, -1, refusal}.
struct TransitionTable {
    const Transition* rows[11];
};

extern const TransitionTable kOrdinaryTransitions;
extern const TransitionTable kVariantTransitions;

// 0 when the call may run, else its refusal code (-256 or -1). Changes nothing.
std::int16_t CheckCall(CallState* const* callState, std::int16_t callCode);

// Moves the state along the call's row: 0, or -1 when no row matches.
std::int16_t AdvanceCall(CallState* const* callState, std::int16_t callCode);

}  // namespace inkband
