// Round trip in the style of compression fuzzers: the fuzzer's bytes choose a
// print mode, rows per band and every row of a few pages; the module's
// stream must pass the stream decoder and decode to exactly the rows an
// independent pixel model expects. Any mismatch aborts.
#include <cstdio>
#include <cstdlib>

#include "inkband/decode/stream_decoder.h"
#include "fuzz_input.h"
#include "platform/allocation.h"
#include "support/page_roundtrip.h"

namespace {

using inkband::fuzzing::FuzzInput;
using namespace inkband::testing;

// Random decisions read from the fuzzer's bytes, eight at a time.
class FuzzRandom : public RandomSource {
public:
    explicit FuzzRandom(FuzzInput& input) : input_(input) {}
    std::uint64_t Next() override {
        std::uint64_t value = 0;
        for (int i = 0; i < 8; ++i) value = (value << 8) | input_.Byte();
        return value;
    }

private:
    FuzzInput& input_;
};

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "round trip failed: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::vector<ModeProfile>& modes = RoundTripModes();
    const int bandLineChoices[] = {1, 8, 16};
    const JobShape shape{&modes[input.Byte() % modes.size()], input.OneOf(bandLineChoices)};
    FuzzRandom random(input);
    Bytes stream;
    std::vector<PageRows> pages;
    const std::string failure = RunRandomJob(shape, random, stream, pages);
    if (!failure.empty()) Fail(failure);
    if (inkband::LiveBlocks() != 0) Fail("blocks left after OutputClose");
    const inkband::decode::StreamDecodeResult decoded = inkband::decode::DecodeStream(stream);
    if (!decoded.ok()) Fail("decoder: " + decoded.fault->message);
    if (decoded.pages.size() != pages.size()) Fail("page count");
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const std::string difference = CheckDecodedPage(decoded.pages[p], pages[p], shape);
        if (!difference.empty()) Fail("page " + std::to_string(p) + ": " + difference);
    }
    return 0;
}
