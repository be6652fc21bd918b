// A host for tests: builds setup blocks and rows, drives a job through the
// exports and collects what each call hands back.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "output_api.h"

namespace inkband::testing {

using Bytes = std::vector<std::uint8_t>;

struct SetupBlock {
    std::array<std::uint8_t, OUTPUT_SETUP_SIZE> bytes{};

    SetupBlock& Set(int offset, std::int16_t value) {
        bytes[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(value & 0xFF);
        bytes[static_cast<std::size_t>(offset) + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
        return *this;
    }
    const void* data() const { return bytes.data(); }
};

struct ModeCodes {
    std::int16_t quality = 0;
    std::int16_t media = 0;
    std::int16_t inkA = 0;
    std::int16_t inkB = 0;
    std::int16_t inkC = 0;
};

// A setup block for a print mode, resolution (300: 8 rows per band, 600: 16,
// other: 1), line width in pixels and variant flag.
SetupBlock MakeSetup(ModeCodes mode, std::int16_t resolution, std::int16_t lineWidth, std::int16_t variantFlag = 0);

// The segments of a list, each copied out.
std::vector<Bytes> SegmentsOf(const OutputList* list);

// All segments of a list joined in order, as the host sends them.
Bytes JoinSegments(const OutputList* list);

// Blocks held by the command nodes appended after the head (a record and its
// storage each); the job keeps them from call to call and page to page.
std::int64_t CommandNodeBlocks(const OutputContext& context);

// One job: opened on construction, closed on destruction.
class Job {
public:
    Job();
    ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    OutputContext** handle() { return &context_; }
    OutputContext* context() const { return context_; }
    std::int32_t openResult() const { return openResult_; }

    std::int16_t InitTwo(const SetupBlock& setup, std::uint16_t size = OUTPUT_SETUP_SIZE);
    std::int16_t InitPart(const SetupBlock& setup);
    // OutputProduceTwo; on success `segments` receives the list's segments.
    std::int16_t Produce(RasterLine& line, std::vector<Bytes>* segments = nullptr);
    std::int16_t Complete();
    std::int16_t Flush(std::vector<Bytes>* segments = nullptr);

    // Produce + Complete, appending the sent bytes to `stream`. Returns the
    // first non-zero result, or 0.
    std::int16_t SendRow(RasterLine& line, Bytes& stream);
    // Flush + Complete, appending the sent bytes to `stream`.
    std::int16_t EndPage(Bytes& stream);

private:
    OutputContext* context_ = nullptr;
    std::int32_t openResult_ = 0;
};

}  // namespace inkband::testing
