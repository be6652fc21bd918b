/*
 * Decides whether a call may run in the present state and which state follows, using one row list
 * per call code in an ordinary and a variant table. Callers use CheckCall before their work and
 * AdvanceCall after it succeeds, so a failed call leaves the state where it was and can be tried
 * again. Both share FindRow, whose terminator rows supply the refusal code.
 */
#include "context/call_order.h"

namespace inkband {
namespace {

// State codes start at 0, so -1 cannot be mistaken for a real state.
constexpr std::int16_t kEndRow = -1;
constexpr Transition kEndOutOfOrder{kEndRow, kEndRow, OUTPUT_OUT_OF_ORDER};
constexpr Transition kEndRefused{kEndRow, kEndRow, OUTPUT_REFUSED};

constexpr Transition Row(CallStateCode from, CallStateCode to) { return {from, to, OUTPUT_OK}; }

// The ordinary job.
constexpr Transition kOrd0[] = {Row(kStateUnopened, kStateOpened), kEndOutOfOrder};
constexpr Transition kOrd1[] = {Row(kStateOpened, kStateJobSetUp), kEndOutOfOrder};
// A lone terminator turns the call down in every state.
constexpr Transition kOrd2[] = {kEndOutOfOrder};
constexpr Transition kOrd3[] = {Row(kStateJobSetUp, kStatePageSetUp), kEndOutOfOrder};
constexpr Transition kOrd4[] = {Row(kStatePageSetUp, kStateRowHandedOut), kEndOutOfOrder};
// Completion leads back according to what was handed out: a row (4) returns to the set-up page
// (3), while a page end (7) returns to the set-up job (2), ready for another page.
constexpr Transition kOrd5[] = {Row(kStateRowHandedOut, kStatePageSetUp),
                                Row(kStateCode7HandedOut, kStateCode7Completed),
                                Row(kStatePageEndHandedOut, kStateJobSetUp), kEndOutOfOrder};
constexpr Transition kOrd6[] = {Row(kStatePageSetUp, kStatePageEndHandedOut),
                                Row(kStateCode7Completed, kStatePageEndHandedOut), kEndOutOfOrder};
constexpr Transition kOrd7[] = {Row(kStatePageSetUp, kStateCode7HandedOut),
                                Row(kStateCode7Completed, kStateCode7HandedOut), kEndOutOfOrder};
// Codes 8 and 9 have no place in the ordinary job, so they give OUTPUT_REFUSED rather than the
// out-of-order result.
constexpr Transition kOrd8[] = {kEndRefused};
constexpr Transition kOrd9[] = {kEndRefused};
constexpr Transition kOrd10[] = {Row(kStateJobSetUp, kStateUnopened), kEndOutOfOrder};

// Variant mode.
constexpr Transition kVar0[] = {Row(kVariantUnopened, kVariantOpened), kEndOutOfOrder};
constexpr Transition kVar1[] = {Row(kVariantOpened, kVariantJobSetUp), kEndOutOfOrder};
constexpr Transition kVar2[] = {kEndOutOfOrder};
constexpr Transition kVar3[] = {Row(kVariantJobSetUp, kVariantPageSetUp), kEndOutOfOrder};
constexpr Transition kVar4[] = {Row(kVariantPageSetUp, kVariantRowHandedOut), kEndOutOfOrder};
constexpr Transition kVar5[] = {Row(kVariantRowHandedOut, kVariantPageSetUp),
                                Row(kVariantCode9HandedOut, kVariantCode9Completed),
                                Row(kVariantFormFeedHandedOut, kVariantJobSetUp),
                                Row(kVariantCode7HandedOut, kVariantCode7Completed),
                                Row(kVariantJobFlushHandedOut, kVariantJobEnded), kEndOutOfOrder};
// The variant flush starts from the job level, not from a page. When FlushPage hands back the
// empty list for a set-up page, it skips AdvanceCall and this row is not taken.
constexpr Transition kVar6[] = {Row(kVariantJobSetUp, kVariantJobFlushHandedOut),
                                Row(kVariantCode7Completed, kVariantJobFlushHandedOut), kEndOutOfOrder};
constexpr Transition kVar7[] = {Row(kVariantJobSetUp, kVariantCode7HandedOut),
                                Row(kVariantCode7Completed, kVariantCode7HandedOut), kEndOutOfOrder};
constexpr Transition kVar8[] = {Row(kVariantPageSetUp, kVariantFormFeedHandedOut),
                                Row(kVariantCode9Completed, kVariantFormFeedHandedOut), kEndOutOfOrder};
constexpr Transition kVar9[] = {Row(kVariantPageSetUp, kVariantCode9HandedOut),
                                Row(kVariantCode9Completed, kVariantCode9HandedOut), kEndOutOfOrder};
constexpr Transition kVar10[] = {Row(kVariantOpened, kVariantUnopened), Row(kVariantJobEnded, kVariantUnopened),
                                 kEndOutOfOrder};

// Never returns null: an unknown call code gets the shared terminator, and a state without a match
// stops at the list's own. Each list must therefore end in a terminator, or the scan would run
// past the array.
const Transition* FindRow(const CallState& callState, std::int16_t callCode) {
    if (callCode < 0 || callCode >= kCallCodeCount) return &kEndOutOfOrder;
    // Any value other than kOrdinaryTable selects the variant table.
    const TransitionTable& table = callState.variant == kOrdinaryTable ? kOrdinaryTransitions : kVariantTransitions;
    const Transition* row = table.rows[callCode];
    while (row->from != kEndRow && row->from != callState.state) ++row;
    return row;
}

}  // namespace

// Positions are call codes, so the order must follow CallCode. A missing entry would leave a null
// pointer that FindRow dereferences.
const TransitionTable kOrdinaryTransitions{
    {kOrd0, kOrd1, kOrd2, kOrd3, kOrd4, kOrd5, kOrd6, kOrd7, kOrd8, kOrd9, kOrd10}};
const TransitionTable kVariantTransitions{
    {kVar0, kVar1, kVar2, kVar3, kVar4, kVar5, kVar6, kVar7, kVar8, kVar9, kVar10}};

// In the ordinary table, a flush in state 3 is allowed, in state 4 it is out of order, and a form
// feed is refused in both. A null at either pointer level is refused too.
std::int16_t CheckCall(CallState* const* callState, std::int16_t callCode) {
    if (callState == nullptr || *callState == nullptr) return OUTPUT_REFUSED;
    return FindRow(**callState, callCode)->result;
}

std::int16_t AdvanceCall(CallState* const* callState, std::int16_t callCode) {
    if (callState == nullptr || *callState == nullptr) return OUTPUT_REFUSED;
    const Transition* row = FindRow(**callState, callCode);
    // Any terminator gives OUTPUT_REFUSED here, even where CheckCall would report
    // OUTPUT_OUT_OF_ORDER, and the state stays unchanged.
    if (row->from == kEndRow) return OUTPUT_REFUSED;
    (*callState)->state = row->to;
    return OUTPUT_OK;
}

}  // namespace inkband
