// Identify-Printer's banner: shown for its time, per printer, the latest
// request's message, cut to a bounded length.
#include "driver/identify_display.h"

#include <gtest/gtest.h>

#include <string>

namespace inkband::printer_app {
namespace {

TEST(IdentifyDisplay, BannerLastsItsTimeForItsPrinter) {
    const std::time_t t = 1'000'000;
    RecordIdentify(7, "first", t);
    RecordIdentify(7, "where are you", t + 5);
    const std::optional<std::string> shown = IdentifyBanner(7, t + 5 + kIdentifyBannerSeconds - 1);
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->find(": where are you"), std::string::npos) << *shown;
    EXPECT_FALSE(IdentifyBanner(7, t + 5 + kIdentifyBannerSeconds));
    EXPECT_FALSE(IdentifyBanner(8, t + 5));
    EXPECT_FALSE(IdentifyBanner(7, t));  // a clock set back shows nothing stale

    RecordIdentify(9, std::string(100000, 'x'), t);
    EXPECT_LT(IdentifyBanner(9, t)->size(), 300u);
    RecordIdentify(10, "", t);
    EXPECT_EQ(IdentifyBanner(10, t)->find(": "), std::string::npos) << *IdentifyBanner(10, t);  // no message, no colon after the time
}

}  // namespace
}  // namespace inkband::printer_app
