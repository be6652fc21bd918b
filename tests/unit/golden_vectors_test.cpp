// Replays every golden vector of tests/vectors/ through the exports: each call
// must give its expected result and hand back exactly the expected segments.
// Paths stay relative to INKBAND_VECTOR_DIR and go through std::filesystem
// only, so that the same runner works in the Windows build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "context/output_context.h"
#include "platform/allocation.h"
#include "support/golden_vector_file.h"
#include "support/job_driver.h"

namespace inkband::testing {
namespace {

std::filesystem::path VectorDirectory() { return std::filesystem::path(INKBAND_VECTOR_DIR); }

// The error_code overload turns a directory that cannot be opened into an empty range instead of
// an exception. The result is then an empty list, which the HoldsVectorFiles test reports.
std::vector<std::string> VectorFileNames() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(VectorDirectory(), error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".vec") {
            names.push_back(entry.path().filename().string());
        }
    }
    // Directory iteration has no specified order; sorting keeps the order of the tests the same on
    // every system.
    std::sort(names.begin(), names.end());
    return names;
}

std::string HexText(const Bytes& bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) {
        // Room for two digits and the terminating zero. The bytes 1B 0C become the text "1B 0C",
        // and an empty segment becomes an empty string.
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X", byte);
        if (!text.empty()) text += ' ';
        text += digits;
    }
    return text;
}

// Keeps one text per segment, so the same bytes split differently, such as "1B 28" against "1B"
// and "28", do not compare equal.
std::vector<std::string> HexTexts(const std::vector<Bytes>& segments) {
    std::vector<std::string> texts;
    for (const Bytes& segment : segments) texts.push_back(HexText(segment));
    return texts;
}

// Maps the field names a vector may check to context members. An unlisted name gives no value,
// which Replay reports as a failure, so a new field needs a line here before vectors can use it.
std::optional<std::int64_t> ContextField(const OutputContext& context, const std::string& name) {
    if (name == "lastAction") return context.lastAction;
    if (name == "pendingSkip") return context.pendingSkip;
    if (name == "headerState") return context.headerState;
    if (name == "lastSelection") return context.lastSelection;
    if (name == "bandLines") return context.bandLines;
    if (name == "layoutCode") return context.layoutCode;
    return std::nullopt;
}

// OutputProduceTwo with the call's row; the plane rows live in `rows` for the
// length of the call, sized exactly as the vector gives them.
std::int16_t ProduceRow(Job& job, const VectorCall& call, OutputList** list) {
    std::vector<Bytes> rows(call.planes.size());
    RasterLine line{};
    line.row = call.row;
    for (std::size_t i = 0; i < call.planes.size(); ++i) {
        const VectorPlane& plane = call.planes[i];
        // The copy gives the call a writable buffer and leaves the vector's own data unchanged.
        // Planes that the call does not mention keep the null pointers of the zeroed line.
        rows[i] = plane.data;
        // A plane marked null passes a null pointer but keeps its right, left and trim values.
        line.planeLines[plane.index] = {plane.null ? nullptr : rows[i].data(), plane.right, plane.left, plane.trim, 0};
    }
    return OutputProduceTwo(job.handle(), &line, list);
}

void Replay(Job& job, const GoldenVector& vector, const VectorCall& call) {
    // Serves as a marker: the list variable still pointing here after the call means it was not
    // written.
    OutputList untouched{};
    OutputList* list = &untouched;
    std::int16_t result = 0;
    switch (call.kind) {
        case VectorCallKind::InitTwo: result = job.InitTwo(vector.setups.at(call.setupName), call.size); break;
        case VectorCallKind::InitPart: result = job.InitPart(vector.setups.at(call.setupName)); break;
        case VectorCallKind::Produce: result = OutputProduce(job.handle()); break;
        case VectorCallKind::ProduceTwo: result = ProduceRow(job, call, &list); break;
        case VectorCallKind::Complete: result = job.Complete(); break;
        case VectorCallKind::Flush: result = OutputFlush(job.handle(), &list); break;
        // For a form feed, the row field of the call carries the third argument of OutputFormFeed.
        case VectorCallKind::FormFeed: result = OutputFormFeed(job.handle(), &list, call.row); break;
    }
    EXPECT_EQ(result, call.result);
    // Three outcomes for calls with a list: a refusal must leave the variable alone, a success
    // without a new list is a failure, and otherwise the segments are compared.
    if (HandsBackSegments(call.kind)) {
        if (result != OUTPUT_OK) {
            EXPECT_EQ(list, &untouched) << "a refused call wrote the list-out variable";
        } else if (list == &untouched || list == nullptr) {
            ADD_FAILURE() << "the call succeeded without handing back a list";
        } else {
            EXPECT_EQ(HexTexts(SegmentsOf(list)), HexTexts(call.segments));
        }
    }
    // Only the fields a vector lists for this call are checked, after the call has run, whether it
    // succeeded or not.
    for (const auto& [name, expected] : call.state) {
        const std::optional<std::int64_t> actual = ContextField(*job.context(), name);
        if (!actual) {
            ADD_FAILURE() << "no checkable context field \"" << name << "\"";
        } else {
            EXPECT_EQ(*actual, expected) << "context field " << name;
        }
    }
}

class GoldenVectorFile : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenVectorFile, EveryCallGivesItsResultAndSegments) {
    std::string error;
    const std::optional<GoldenVector> vector = ReadGoldenVector(VectorDirectory() / GetParam(), error);
    ASSERT_TRUE(vector.has_value()) << error;
    {
        // The inner scope destroys the job before the live blocks are counted; counted inside it,
        // the blocks of the open job would be included.
        Job job;
        ASSERT_EQ(job.openResult(), OUTPUT_OPEN_OK);
        // All calls of a file run on one job, so each depends on the state its predecessors left.
        for (const VectorCall& call : vector->calls) {
            SCOPED_TRACE(GetParam() + ":" + std::to_string(call.line));
            Replay(job, *vector, call);
        }
    }
    EXPECT_EQ(LiveBlocks(), 0) << "blocks left after OutputClose";
}

// GoogleTest accepts only letters, digits and underscores here and requires unique names.
// "a-b.vec" becomes "a_b", so a file called "a_b.vec" beside it would clash.
std::string TestNameOf(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = std::filesystem::path(info.param).stem().string();
    for (char& c : name) {
        // The cast is needed because std::isalnum is undefined for negative char values other than
        // EOF.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

// The directory is read when the program runs, so a new vector file becomes a test without any
// change to the code.
INSTANTIATE_TEST_SUITE_P(Vectors, GoldenVectorFile, ::testing::ValuesIn(VectorFileNames()), TestNameOf);

// An empty or misplaced directory would otherwise pass without replaying anything.
TEST(GoldenVectorDirectory, HoldsVectorFiles) {
    EXPECT_FALSE(VectorFileNames().empty()) << "no *.vec files in " << VectorDirectory().string();
}

}  // namespace
}  // namespace inkband::testing
