// The call order the host must keep: both transition tables cell by cell, and
// the exports walking them, refusing out-of-order calls without any effect.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "context/call_order.h"
#include "context/output_context.h"
#include "support/job_driver.h"

namespace inkband::testing {
namespace {

// ---------------------------------------------------------------------------
// The tables themselves.

struct Move {
    // Call code from 0 to 10, as CheckCall and AdvanceCall take it. The entry {3, 2, 3} says that
    // code 3 in state 2 leads to state 3.
    std::int16_t code;
    std::int16_t from;
    std::int16_t to;
};

// Moves of an ordinary job, on states 0 to 7. A (code, from) pair appears at most once, and a pair
// that is absent is a refusal, so code 2, which has no entry here or in the variant table, is
// refused in every state.
const std::vector<Move> kOrdinaryMoves = {
    {0, 0, 1}, {1, 1, 2},  {3, 2, 3},  {4, 3, 4},  {5, 4, 3},  {5, 5, 6},
    {5, 7, 2}, {6, 3, 7},  {6, 6, 7},  {7, 3, 5},  {7, 6, 5},  {10, 2, 0},
};
// Moves of a variant job, on states 8 to 19. The two tables share no state, so a state number that
// belongs to one table is refused throughout the other.
const std::vector<Move> kVariantMoves = {
    {0, 8, 9},   {1, 9, 10},   {3, 10, 11},  {4, 11, 12},  {5, 12, 11}, {5, 13, 14}, {5, 15, 10},
    {5, 17, 18}, {5, 16, 19},  {6, 10, 16},  {6, 18, 16},  {7, 10, 17}, {7, 18, 17}, {8, 11, 15},
    {8, 14, 15}, {9, 11, 13},  {9, 14, 13},  {10, 9, 8},   {10, 19, 8},
};

struct TableExpectation {
    std::int16_t variant;
    const std::vector<Move>* moves;
    // What CheckCall returns for a code, used as index, when the table has no move from the
    // current state. Under variant 0 codes 8 and 9 give -1 and the others -256. AdvanceCall does
    // not use these values; its refusal is -1 for every code.
    std::array<std::int16_t, 11> refusalByCode;
};

const TableExpectation kTables[] = {
    {0, &kOrdinaryMoves, {-256, -256, -256, -256, -256, -256, -256, -256, -1, -1, -256}},
    {1, &kVariantMoves, {-256, -256, -256, -256, -256, -256, -256, -256, -256, -256, -256}},
    // Any variant other than 0 selects the second table.
    {2, &kVariantMoves, {-256, -256, -256, -256, -256, -256, -256, -256, -256, -256, -256}},
};

// Returns the first match, which is the only one as long as no table repeats a (code, from) pair.
// Null means the call is refused in that state.
const Move* FindMove(const std::vector<Move>& moves, std::int16_t code, std::int16_t state) {
    for (const Move& move : moves) {
        if (move.code == code && move.from == state) return &move;
    }
    return nullptr;
}

TEST(CallOrderTables, EveryCallCodeInEveryState) {
    for (const TableExpectation& table : kTables) {
        for (std::int16_t code = 0; code <= 10; ++code) {
            // The range covers the states of both tables for each variant, plus 20, which neither
            // table knows. A job whose state belongs to the other table must therefore be refused
            // too.
            for (std::int16_t state = 0; state <= 20; ++state) {
                SCOPED_TRACE("variant " + std::to_string(table.variant) + ", code " + std::to_string(code) +
                             ", state " + std::to_string(state));
                const Move* move = FindMove(*table.moves, code, state);
                // Built anew for each cell, because a successful AdvanceCall below changes the
                // state.
                CallState callState{state, table.variant};
                // Both functions take the address of the pointer to the call state, not the
                // pointer itself, so the test needs a pointer variable of its own.
                CallState* field = &callState;

                // CheckCall runs first and must leave the state alone; otherwise AdvanceCall would
                // start from a different cell than the one looked up. Example: variant 0, code 8,
                // state 3 has no move, so CheckCall gives -1, while code 1 in state 3 gives -256.
                EXPECT_EQ(CheckCall(&field, code), move != nullptr ? 0 : table.refusalByCode[static_cast<std::size_t>(code)]);
                EXPECT_EQ(callState.state, state) << "CheckCall must change nothing";

                EXPECT_EQ(AdvanceCall(&field, code), move != nullptr ? 0 : -1);
                EXPECT_EQ(callState.state, move != nullptr ? move->to : state);
                EXPECT_EQ(callState.variant, table.variant);
            }
        }
    }
}

// Covers both levels of indirection: a call state pointer that is null, and a null address in
// place of that pointer. Both give -1 from CheckCall as well, not the -256 that its table lookup
// would give for most codes.
TEST(CallOrderTables, MissingCallStateIsRefused) {
    CallState* none = nullptr;
    EXPECT_EQ(CheckCall(&none, kCallInitTwo), -1);
    EXPECT_EQ(AdvanceCall(&none, kCallInitTwo), -1);
    EXPECT_EQ(CheckCall(nullptr, kCallProduce), -1);
    EXPECT_EQ(AdvanceCall(nullptr, kCallProduce), -1);
}

// ---------------------------------------------------------------------------
// The exports walking the tables.

enum class Call { InitTwo, InitPart, Produce, ProduceTwo, Complete, Flush, FormFeed };

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new Call without a name. The final return serves values outside the enumeration.
const char* NameOf(Call call) {
    switch (call) {
        case Call::InitTwo: return "OutputInitTwo";
        case Call::InitPart: return "OutputInitPart";
        case Call::Produce: return "OutputProduce";
        case Call::ProduceTwo: return "OutputProduceTwo";
        case Call::Complete: return "OutputComplete";
        case Call::Flush: return "OutputFlush";
        case Call::FormFeed: return "OutputFormFeed";
    }
    return "?";
}

struct Step {
    Call call;
    std::int16_t result;
    std::int16_t stateAfter;
};

// Follows the context of the job to its call state without null checks, so the job must have been
// opened successfully.
std::int16_t StateOf(const Job& job) { return job.context()->callState->state; }

// Runs the steps on a job with `setup` as job and page block. A producing
// call that does not succeed must leave the host's list-out variable alone.
void RunSteps(Job& job, const SetupBlock& setup, const std::vector<Step>& steps) {
    // Its address marks a list-out variable nobody wrote. A null start value could not tell an
    // untouched variable from one that was set to null.
    OutputList sentinelList{};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE("step " + std::to_string(i) + ": " + NameOf(step.call));
        // Reset for every step, so that a list handed out by an earlier successful call cannot be
        // mistaken for a write by a refused one.
        OutputList* listOut = &sentinelList;
        // No plane pointer is set, so the row is blank; these steps are about call order and not
        // about the bytes produced.
        RasterLine line{};
        line.row = static_cast<std::int32_t>(i);  // rows strictly increase
        std::int16_t result = 0;
        switch (step.call) {
            case Call::InitTwo: result = OutputInitTwo(job.handle(), setup.data(), OUTPUT_SETUP_SIZE); break;
            case Call::InitPart: result = OutputInitPart(job.handle(), setup.data()); break;
            case Call::Produce: result = OutputProduce(job.handle()); break;
            case Call::ProduceTwo: result = OutputProduceTwo(job.handle(), &line, &listOut); break;
            case Call::Complete: result = OutputComplete(job.handle()); break;
            case Call::Flush: result = OutputFlush(job.handle(), &listOut); break;
            case Call::FormFeed: result = OutputFormFeed(job.handle(), &listOut, 100); break;
        }
        // A mismatch does not stop the run. The steps share one job, so later steps may fail as a
        // consequence, and the first failing step is the one to look at.
        EXPECT_EQ(result, step.result);
        EXPECT_EQ(StateOf(job), step.stateAfter);
        if (result != OUTPUT_OK) {
            EXPECT_EQ(listOut, &sentinelList) << "a refused call wrote the list-out variable";
        }
    }
}

// Differs from the variant setup below only in the last argument of MakeSetup, which is left at
// its default here and is 1 there. That argument decides which table the job follows.
const SetupBlock kOrdinarySetup = MakeSetup({.quality = 15}, 360, 16);
const SetupBlock kVariantSetup = MakeSetup({.quality = 15}, 360, 16, 1);

// The successful steps take the job through states 1, 2, 3, 4, 3, 4, 3, 7, 2, 3, 7, 2. Each
// refused step repeats the state before it, so a step inserted or removed must keep that chain
// intact. States 5 and 6 are not reached here; only the table test covers them.
TEST(CallOrderExports, OrdinaryJobWalksTheFirstTable) {
    Job job;
    ASSERT_EQ(StateOf(job), 1);
    ASSERT_EQ(job.context()->callState->variant, 0);
    RunSteps(job, kOrdinarySetup,
             {
                 // Opened: only job setup passes.
                 {Call::InitPart, -256, 1},
                 {Call::Produce, -256, 1},
                 {Call::ProduceTwo, -256, 1},
                 {Call::Complete, -256, 1},
                 {Call::Flush, -256, 1},
                 {Call::FormFeed, -1, 1},
                 {Call::InitTwo, 0, 2},
                 // Job set up: at most once; a flush without a page is out of order.
                 {Call::InitTwo, -1, 2},
                 {Call::Flush, -256, 2},
                 {Call::Complete, -256, 2},
                 {Call::Produce, -256, 2},
                 {Call::FormFeed, -1, 2},
                 {Call::InitPart, 0, 3},
                 // Page set up, nothing handed out.
                 {Call::Complete, -256, 3},
                 {Call::InitPart, -256, 3},
                 {Call::FormFeed, -1, 3},
                 // OutputProduce moves as a row would; nothing else until OutputComplete.
                 {Call::Produce, 0, 4},
                 {Call::Produce, -256, 4},
                 {Call::ProduceTwo, -256, 4},
                 {Call::Flush, -256, 4},
                 {Call::InitPart, -256, 4},
                 {Call::InitTwo, -1, 4},
                 {Call::FormFeed, -1, 4},
                 {Call::Complete, 0, 3},
                 {Call::Complete, -256, 3},
                 {Call::ProduceTwo, 0, 4},
                 {Call::ProduceTwo, -256, 4},
                 {Call::Complete, 0, 3},
                 // Page end.
                 {Call::Flush, 0, 7},
                 {Call::Flush, -256, 7},
                 {Call::ProduceTwo, -256, 7},
                 {Call::InitPart, -256, 7},
                 {Call::FormFeed, -1, 7},
                 {Call::Complete, 0, 2},
                 // The next page.
                 {Call::ProduceTwo, -256, 2},
                 {Call::InitPart, 0, 3},
                 {Call::Flush, 0, 7},
                 {Call::Complete, 0, 2},
             });
}

// One successful OutputInitTwo takes the job from the opened state to 10. The table would allow
// code 3 to move from 10 to 11, but the export stays at 10, which is why the producing calls
// remain refused after page setup. A flush then leads to 16 and its completion to 19.
TEST(CallOrderExports, VariantJobWalksTheSecondTable) {
    Job job;
    RunSteps(job, kVariantSetup,
             {
                 {Call::InitTwo, 0, 10},
                 // Page setup in variant mode succeeds without advancing, as often as asked.
                 {Call::InitPart, 0, 10},
                 {Call::InitPart, 0, 10},
                 {Call::InitPart, 0, 10},
                 {Call::Produce, -256, 10},
                 {Call::ProduceTwo, -256, 10},
                 {Call::FormFeed, -256, 10},
                 {Call::Complete, -256, 10},
                 {Call::InitTwo, -1, 10},
                 {Call::Flush, 0, 16},
                 {Call::FormFeed, -256, 16},
                 {Call::Flush, -256, 16},
                 {Call::Complete, 0, 19},
                 // The end of the line: only OutputClose remains.
                 {Call::InitTwo, -1, 19},
                 {Call::InitPart, -256, 19},
                 {Call::Produce, -256, 19},
                 {Call::ProduceTwo, -256, 19},
                 {Call::Complete, -256, 19},
                 {Call::Flush, -256, 19},
                 {Call::FormFeed, -256, 19},
             });
    EXPECT_EQ(job.context()->callState->variant, 1);
}

// The failing call has already switched the job to the second table, which leaves it in state 9
// with variant 1. The table has a move for code 1 from state 9, yet the export refuses a second
// job setup, whichever kind of setup block it is given.
TEST(CallOrderExports, VariantSwitchStaysAfterAFailedJobSetup) {
    Job job;
    EXPECT_EQ(job.InitTwo(kVariantSetup, 389), OUTPUT_BAD_ARGUMENT);
    EXPECT_EQ(StateOf(job), 9);
    EXPECT_EQ(job.context()->callState->variant, 1);
    EXPECT_EQ(job.InitTwo(kVariantSetup), OUTPUT_REFUSED);
    EXPECT_EQ(job.InitTwo(kOrdinarySetup), OUTPUT_REFUSED);
    RunSteps(job, kVariantSetup,
             {
                 {Call::InitPart, -256, 9},
                 {Call::Produce, -256, 9},
                 {Call::ProduceTwo, -256, 9},
                 {Call::Complete, -256, 9},
                 {Call::Flush, -256, 9},
                 {Call::FormFeed, -256, 9},
             });
    EXPECT_EQ(job.context()->callState->variant, 1);
}

// Unlike a variant setup, a failed ordinary one leaves state 1 and variant 0 untouched, so the
// same job can try again. The sizes sit on the boundary: 389 is rejected and 390 accepted.
TEST(CallOrderExports, FailedOrdinaryJobSetupMayBeRepeated) {
    Job job;
    EXPECT_EQ(job.InitTwo(kOrdinarySetup, 389), OUTPUT_BAD_ARGUMENT);
    EXPECT_EQ(StateOf(job), 1);
    EXPECT_EQ(job.context()->callState->variant, 0);
    EXPECT_EQ(job.InitTwo(kOrdinarySetup, 390), OUTPUT_OK);
    EXPECT_EQ(StateOf(job), 2);
}

// The job follows the first table while its page asks for the variant. The flush succeeds with an
// empty list but stays in state 3 instead of moving to 7, and since page setup is only allowed
// from state 2, the next OutputInitPart is out of order.
TEST(CallOrderExports, VariantPageInAnOrdinaryJobEndsWithoutAdvancing) {
    Job job;
    ASSERT_EQ(job.InitTwo(kOrdinarySetup), OUTPUT_OK);
    ASSERT_EQ(job.InitPart(kVariantSetup), OUTPUT_OK);
    EXPECT_EQ(StateOf(job), 3);
    OutputList* list = nullptr;
    EXPECT_EQ(OutputFlush(job.handle(), &list), OUTPUT_OK);
    // Success still hands back a list, even with nothing to send: the pointer is set and the count
    // is 0.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(StateOf(job), 3);
    EXPECT_EQ(job.InitPart(kOrdinarySetup), OUTPUT_OUT_OF_ORDER);
}

// A variant job that has no page set up ends its page with the page header,
// whose rows per band are 00, and a form feed, as two segments.
TEST(CallOrderExports, VariantFlushWithoutPageSendsHeaderAndFormFeed) {
    const std::vector<Bytes> expected = {
        {0x1B, 0x28, 0x49, 0x01, 0x00, 0x01, 0x1B, 0x28, 0x4A, 0x01, 0x00, 0x00},
        {0x0C},
    };
    // Both passes expect the same bytes, because page setup in a variant job changes neither the
    // state nor what the flush sends.
    for (const bool withPageSetup : {false, true}) {
        SCOPED_TRACE(withPageSetup ? "after OutputInitPart" : "right after OutputInitTwo");
        // Each pass needs its own job, since the first one ends in state 19, from which no further
        // page can start.
        Job job;
        ASSERT_EQ(job.InitTwo(kVariantSetup), OUTPUT_OK);
        if (withPageSetup) {
            ASSERT_EQ(job.InitPart(kVariantSetup), OUTPUT_OK);
        }
        std::vector<Bytes> segments;
        ASSERT_EQ(job.Flush(&segments), OUTPUT_OK);
        EXPECT_EQ(segments, expected);
        EXPECT_EQ(StateOf(job), 16);
        EXPECT_EQ(job.Complete(), OUTPUT_OK);
        EXPECT_EQ(StateOf(job), 19);
    }
}

// The second of two rows without OutputComplete between them is refused; the
// list of the first stays as it was handed out, address and bytes.
TEST(CallOrderExports, RefusedSecondRowLeavesTheFirstListValid) {
    Job job;
    const SetupBlock setup = MakeSetup({.quality = 15}, 360, 16);  // layout 3, one row per band
    ASSERT_EQ(job.InitTwo(setup), OUTPUT_OK);
    ASSERT_EQ(job.InitPart(setup), OUTPUT_OK);
    std::uint8_t black[2] = {0xFF, 0x0F};
    RasterLine line{};
    line.planeLines[3] = {black, 16, 0, 0, 0};
    Bytes stream;
    // This row must be completed before the next one is sent: the OutputProduceTwo below succeeds
    // only from state 3.
    ASSERT_EQ(job.SendRow(line, stream), OUTPUT_OK);

    line.row = 1;  // a new band: band 0 goes out with plane list and raster blocks
    OutputList* list = nullptr;
    ASSERT_EQ(OutputProduceTwo(job.handle(), &line, &list), OUTPUT_OK);
    ASSERT_NE(list, nullptr);
    const std::int16_t count = list->count;
    // More than one segment is required so that the comparisons at the end cover a list with real
    // content.
    ASSERT_GT(count, 1);
    // Copies the entries, meaning the addresses and lengths, while the next line copies the bytes
    // behind them. Both are needed: a refused call could move a segment or overwrite its contents
    // in place.
    const std::vector<OutputSegment> handedOut(list->entries, list->entries + count);
    const std::vector<Bytes> bytes = SegmentsOf(list);

    line.row = 2;
    OutputList* secondOut = nullptr;
    EXPECT_EQ(OutputProduceTwo(job.handle(), &line, &secondOut), OUTPUT_OUT_OF_ORDER);
    EXPECT_EQ(secondOut, nullptr);
    EXPECT_EQ(OutputProduce(job.handle()), OUTPUT_OUT_OF_ORDER);
    EXPECT_EQ(OutputFlush(job.handle(), &secondOut), OUTPUT_OUT_OF_ORDER);
    // The job is in state 4 here. Form feed answers with OUTPUT_REFUSED where the other calls
    // answer OUTPUT_OUT_OF_ORDER, in line with the -1 of the first table.
    EXPECT_EQ(OutputFormFeed(job.handle(), &secondOut, 0), OUTPUT_REFUSED);
    EXPECT_EQ(secondOut, nullptr);

    // Must stop the test on a mismatch, because the loop indexes the saved entries with this
    // count.
    ASSERT_EQ(list->count, count);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(list->entries[i].data, handedOut[static_cast<std::size_t>(i)].data) << "segment " << i;
        EXPECT_EQ(list->entries[i].length, handedOut[static_cast<std::size_t>(i)].length) << "segment " << i;
    }
    EXPECT_EQ(SegmentsOf(list), bytes);
    // The refused calls left the job in state 4, so the first row can still be completed.
    EXPECT_EQ(job.Complete(), OUTPUT_OK);
}

}  // namespace
}  // namespace inkband::testing
