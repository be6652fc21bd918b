// Reads the golden vector files of tests/vectors/ (the format is described in
// tests/vectors/README.md): named setup blocks and the calls of one job, each
// with its inputs, its expected result and the segments it must hand back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/job_driver.h"

namespace inkband::testing {

enum class VectorCallKind { InitTwo, InitPart, Produce, ProduceTwo, Complete, Flush, FormFeed };

struct VectorPlane {
    int index = 0;
    bool null = false;  // data pointer null
    std::int16_t right = 0;
    std::int16_t left = 0;
    std::int16_t trim = 0;
    Bytes data;
};

struct VectorCall {
    int line = 0;  // line of the call in its file, for messages
    VectorCallKind kind = VectorCallKind::Complete;
    std::string setupName;                          // InitTwo, InitPart
    std::uint16_t size = OUTPUT_SETUP_SIZE;         // InitTwo
    std::int32_t row = 0;                           // ProduceTwo: row number; FormFeed: feed row
    std::vector<VectorPlane> planes;                // ProduceTwo
    std::int16_t result = 0;
    std::vector<Bytes> segments;                    // producing calls that succeed
    std::vector<std::pair<std::string, std::int64_t>> state;  // context fields after the call
};

struct GoldenVector {
    std::map<std::string, SetupBlock> setups;
    std::vector<VectorCall> calls;
};

// True for the calls that hand back a segment list.
bool HandsBackSegments(VectorCallKind kind);

// The vector in `path`, or nothing with `error` set to "file:line: what".
std::optional<GoldenVector> ReadGoldenVector(const std::filesystem::path& path, std::string& error);

}  // namespace inkband::testing
