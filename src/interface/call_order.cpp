/*
 * Decides whether a call may run in the job's present state, and which state follows it. Each
 * table has one row list per call code, and FindRow searches the list for both public functions.
 * CheckCall only reads, so a caller can test first, do work that may fail, and call AdvanceCall
 * once it has succeeded.
 */
#include "interface/call_order.h"

namespace inkband {
namespace {

constexpr Transition kEnd256{-1, -1, -256};
constexpr Transition kEnd1{-1, -1, -1};

// The ordinary job.
constexpr Transition kOrd0[] = {{0, 1, 0}, kEnd256};
constexpr Transition kOrd1[] = {{1, 2, 0}, kEnd256};
constexpr Transition kOrd2[] = {kEnd256};
constexpr Transition kOrd3[] = {{2, 3, 0}, kEnd256};
constexpr Transition kOrd4[] = {{3, 4, 0}, kEnd256};
// An ordinary page goes from state 2 to 3 by code 3, then 3, 4, 3 for each row by codes 4 and 5,
// then to 7 by code 6 and back to 2 here.
constexpr Transition kOrd5[] = {{4, 3, 0}, {5, 6, 0}, {7, 2, 0}, kEnd256};
constexpr Transition kOrd6[] = {{3, 7, 0}, {6, 7, 0}, kEnd256};
constexpr Transition kOrd7[] = {{3, 5, 0}, {6, 5, 0}, kEnd256};
// Codes 8 and 9 have no row in this table, so they are refused in every state, with -1 instead of
// -256.
constexpr Transition kOrd8[] = {kEnd1};
constexpr Transition kOrd9[] = {kEnd1};
constexpr Transition kOrd10[] = {{2, 0, 0}, kEnd256};

// Variant mode: the same flow eight states higher, with the form feed in the
// place of the flush, plus the job-level flush from state 10.
constexpr Transition kVar0[] = {{8, 9, 0}, kEnd256};
constexpr Transition kVar1[] = {{9, 10, 0}, kEnd256};
constexpr Transition kVar2[] = {kEnd256};
constexpr Transition kVar3[] = {{10, 11, 0}, kEnd256};
constexpr Transition kVar4[] = {{11, 12, 0}, kEnd256};
constexpr Transition kVar5[] = {{12, 11, 0}, {13, 14, 0}, {15, 10, 0}, {17, 18, 0}, {16, 19, 0}, kEnd256};
constexpr Transition kVar6[] = {{10, 16, 0}, {18, 16, 0}, kEnd256};
constexpr Transition kVar7[] = {{10, 17, 0}, {18, 17, 0}, kEnd256};
constexpr Transition kVar8[] = {{11, 15, 0}, {14, 15, 0}, kEnd256};
constexpr Transition kVar9[] = {{11, 13, 0}, {14, 13, 0}, kEnd256};
constexpr Transition kVar10[] = {{9, 8, 0}, {19, 8, 0}, kEnd256};

const Transition* FindRow(const CallState& callState, std::int16_t callCode) {
    if (callCode < 0 || callCode > 10) return &kEnd256;
    const TransitionTable& table = callState.variant == 0 ? kOrdinaryTransitions : kVariantTransitions;
    // The walk knows no length and stops at a `from` of -1, so a list without its terminator would
    // be overrun.
    const Transition* row = table.rows[callCode];
    while (row->from != -1 && row->from != callState.state) ++row;
    return row;
}

}  // namespace

const TransitionTable kOrdinaryTransitions{
    {kOrd0, kOrd1, kOrd2, kOrd3, kOrd4, kOrd5, kOrd6, kOrd7, kOrd8, kOrd9, kOrd10}};
const TransitionTable kVariantTransitions{
    {kVar0, kVar1, kVar2, kVar3, kVar4, kVar5, kVar6, kVar7, kVar8, kVar9, kVar10}};

std::int16_t CheckCall(CallState* const* callState, std::int16_t callCode) {
    if (callState == nullptr || *callState == nullptr) return -1;
    return FindRow(**callState, callCode)->result;
}

std::int16_t AdvanceCall(CallState* const* callState, std::int16_t callCode) {
    if (callState == nullptr || *callState == nullptr) return -1;
    const Transition* row = FindRow(**callState, callCode);
    // The refusal is -1 here even where the terminator holds -256, and the state stays as it was.
    if (row->from == -1) return -1;
    (*callState)->state = row->to;
    return 0;
}

}  // namespace inkband
