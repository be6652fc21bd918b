/*
 * Runs jobs through the exports for tests and copies what they hand back into byte vectors. A Job
 * owns one context from OutputOpen to OutputClose. Produce and Flush leave the matching Complete
 * to the caller, while SendRow and EndPage make that call themselves and collect the bytes in one
 * stream.
 */
#include "support/job_driver.h"

#include "context/output_context.h"

namespace inkband::testing {

SetupBlock MakeSetup(ModeCodes mode, std::int16_t resolution, std::int16_t lineWidth, std::int16_t variantFlag) {
    SetupBlock setup;
    setup.Set(OUTPUT_SETUP_QUALITY_CODE, mode.quality)
        .Set(OUTPUT_SETUP_MEDIA_CODE, mode.media)
        .Set(OUTPUT_SETUP_INK_MODE_A, mode.inkA)
        .Set(OUTPUT_SETUP_INK_MODE_B, mode.inkB)
        .Set(OUTPUT_SETUP_INK_MODE_C, mode.inkC)
        .Set(OUTPUT_SETUP_RESOLUTION, resolution)
        .Set(OUTPUT_SETUP_LINE_WIDTH, lineWidth)
        .Set(OUTPUT_SETUP_VARIANT_FLAG, variantFlag);
    return setup;
}

// Reads the list without a null check, so it is meant for the list of a call that succeeded.
std::vector<Bytes> SegmentsOf(const OutputList* list) {
    std::vector<Bytes> segments;
    for (int i = 0; i < list->count; ++i) {
        const OutputSegment& segment = list->entries[i];
        segments.emplace_back(segment.data, segment.data + segment.length);
    }
    return segments;
}

Bytes JoinSegments(const OutputList* list) {
    Bytes joined;
    for (const Bytes& segment : SegmentsOf(list)) joined.insert(joined.end(), segment.begin(), segment.end());
    return joined;
}

// Starts behind the head, which is not counted. Each node counts one block for its record and one
// more if it has storage: two nodes, one of them without storage, make 3.
std::int64_t CommandNodeBlocks(const OutputContext& context) {
    std::int64_t blocks = 0;
    for (const BufferNode* node = context.commandChain.ownedNext; node != nullptr; node = node->ownedNext) {
        blocks += node->base != nullptr ? 2 : 1;
    }
    return blocks;
}

// A failed open is only recorded; the test has to look at openResult().
Job::Job() { openResult_ = OutputOpen(&context_); }

Job::~Job() { OutputClose(&context_); }

std::int16_t Job::InitTwo(const SetupBlock& setup, std::uint16_t size) {
    return OutputInitTwo(&context_, setup.data(), size);
}

std::int16_t Job::InitPart(const SetupBlock& setup) { return OutputInitPart(&context_, setup.data()); }

std::int16_t Job::Produce(RasterLine& line, std::vector<Bytes>* segments) {
    OutputList* list = nullptr;
    const std::int16_t result = OutputProduceTwo(&context_, &line, &list);
    if (result == OUTPUT_OK && segments != nullptr) *segments = SegmentsOf(list);
    return result;
}

std::int16_t Job::Complete() { return OutputComplete(&context_); }

std::int16_t Job::Flush(std::vector<Bytes>* segments) {
    OutputList* list = nullptr;
    const std::int16_t result = OutputFlush(&context_, &list);
    if (result == OUTPUT_OK && segments != nullptr) *segments = SegmentsOf(list);
    return result;
}

// When producing fails, the stream is unchanged and Complete is not called. The bytes are taken
// before Complete runs, so a failure there returns its code with the row already appended.
std::int16_t Job::SendRow(RasterLine& line, Bytes& stream) {
    OutputList* list = nullptr;
    const std::int16_t result = OutputProduceTwo(&context_, &line, &list);
    if (result != OUTPUT_OK) return result;
    const Bytes sent = JoinSegments(list);
    stream.insert(stream.end(), sent.begin(), sent.end());
    return Complete();
}

// Follows the same order as SendRow, with OutputFlush in place of the row.
std::int16_t Job::EndPage(Bytes& stream) {
    OutputList* list = nullptr;
    const std::int16_t result = OutputFlush(&context_, &list);
    if (result != OUTPUT_OK) return result;
    const Bytes sent = JoinSegments(list);
    stream.insert(stream.end(), sent.begin(), sent.end());
    return Complete();
}

}  // namespace inkband::testing
