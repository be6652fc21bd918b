#include <gtest/gtest.h>

#include <set>
#include <string>

#include "inkband/host_error.h"
#include "inkband/page_limits.h"
#include "inkband/print_modes.h"
#include "print_images.h"
#include "test_images.h"

namespace inkband::host::testing {
namespace {

// The presets reach every layout the module can choose, and `modes` lists
// every preset with the layout it selects.
TEST(Presets, CoverEveryLayoutAndAreListed) {
    std::set<int> layouts;
    const std::string listing = ListModes();
    for (const ModePreset& preset : ModePresets()) {
        const ModeDescription mode = DescribeMode(preset.codes);
        ASSERT_NE(mode.layout, 0) << preset.name;
        layouts.insert(mode.layout);
        EXPECT_NE(listing.find("preset " + std::string(preset.name) + " "), std::string::npos) << preset.name;
    }
    EXPECT_EQ(layouts, (std::set<int>{1, 3, 4, 5, 7, 8, 10}));
    for (const int layout : layouts) {
        EXPECT_NE(listing.find("layout " + std::to_string(layout) + ":"), std::string::npos) << layout;
    }
}

// What the host may send per input plane: three levels on packed planes, the
// level counts of the split layouts, otherwise every value of the depth.
TEST(ModeDescription, LevelsPerInputPlane) {
    struct Case {
        const char* preset;
        std::vector<int> levels;
    };
    const Case cases[] = {
        {"mono", {2}},
        {"normal", {3, 3, 2, 2}},
        {"fine", {16, 16, 4, 2}},
        {"normal-k", {3, 3, 2, 3}},
        {"normal-kk", {3, 3, 2, 2, 3}},
        {"levels-10", {10, 10, 8, 5, 10}},
        {"levels-5", {5, 5, 5, 5, 10}},
    };
    for (const Case& test : cases) {
        const ModeDescription mode = DescribeMode(FindPreset(test.preset)->codes);
        EXPECT_EQ(InputLevels(mode), test.levels) << test.preset;
    }
}

// The widest page the width check lets through prints even as noise, the worst case
// for the run-length coder; one pixel more is refused before the job starts.
TEST(PageLimits, TheWidestAllowedPageOfNoisePrints) {
    for (const char* preset : {"fine", "fine-h", "levels-10", "normal-kk"}) {
        SCOPED_TRACE(preset);
        PrintSettings settings;
        settings.codes = FindPreset(preset)->codes;
        const ModeDescription mode = DescribeMode(settings.codes);
        const int width = MaxPageWidth(mode, RowsPerBand(settings.resolution, false));
        ASSERT_GT(width, 1000);
        EXPECT_NO_THROW(PrintImages(settings, {MakeNoise(width, 16, 3)}, [](const std::uint8_t*, std::size_t) {}));
        try {
            CheckPageWidth(mode, RowsPerBand(settings.resolution, false), width + 1, "page 1");
            ADD_FAILURE() << "a page one pixel wider was accepted";
        } catch (const HostError& error) {
            EXPECT_EQ(error.code(), kExitTooWide);
        }
    }
}

}  // namespace
}  // namespace inkband::host::testing
