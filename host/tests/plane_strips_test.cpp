// A page rebuilt a strip of rows at a time is the page rebuilt whole: strips
// that do not divide the page, a canvas wider and taller than the ink, in a
// packed and a ten-plane layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inkband/decode/stream_decoder.h"
#include "inkband/plane_reconstruction.h"
#include "inkband/print_modes.h"
#include "print_images.h"
#include "test_images.h"

namespace inkband::host::testing {
namespace {

TEST(PlaneStrips, StripsMakeUpTheWholePage) {
    for (const char* preset : {"normal", "levels-10"}) {
        SCOPED_TRACE(preset);
        PrintSettings settings;
        settings.codes = PresetCodes(preset);
        settings.resolution = 300;
        const ModeDescription mode = DescribeMode(settings.codes);
        std::vector<std::uint8_t> stream;
        PrintImages(settings, {MakeTestPage(61, 53, 4)}, [&stream](const std::uint8_t* data, std::size_t length) {
            stream.insert(stream.end(), data, data + length);
        });
        const decode::StreamDecodeResult decoded = decode::DecodeStream(stream);
        ASSERT_TRUE(decoded.ok());
        const int width = 64, height = 57;
        const ReconstructedPage whole = ReconstructPage(decoded.pages[0], mode, width, height);

        std::vector<std::vector<std::uint8_t>> joined(mode.inputs.size());
        std::vector<int> stripHeights;
        ReconstructInStrips(decoded.pages[0], mode, width, height, [&](const ReconstructedPage& strip) {
            ASSERT_EQ(strip.inputs.size(), mode.inputs.size());
            stripHeights.push_back(strip.inputs[0].height);
            for (std::size_t plane = 0; plane < joined.size(); ++plane) {
                EXPECT_EQ(strip.inputs[plane].width, width);
                joined[plane].insert(joined[plane].end(), strip.inputs[plane].values.begin(), strip.inputs[plane].values.end());
            }
            EXPECT_EQ(strip.unmatchedCodePairs, 0U);
        }, width * 10);
        EXPECT_EQ(stripHeights, (std::vector<int>{10, 10, 10, 10, 10, 7}));
        for (std::size_t plane = 0; plane < joined.size(); ++plane) EXPECT_EQ(joined[plane], whole.inputs[plane].values) << plane;
    }
}

}  // namespace
}  // namespace inkband::host::testing
