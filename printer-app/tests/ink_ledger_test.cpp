// The ink levels' arithmetic and record (supplies/ink_ledger.h): a page's
// ink in full A4 pages at 600 dpi, the level in per cent, copies, a
// replaced ink, and the record read back exactly or, damaged, line by line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "supplies/ink_ledger.h"

namespace inkband::printer_app {
namespace {

// Takes the planes by value and moves them in, so each case can write its plane list inline.
host::PageCoverage Coverage(int width, int height, std::vector<host::PlaneCoverage> planes) {
    host::PageCoverage coverage;
    coverage.width = width;
    coverage.height = height;
    coverage.planes = std::move(planes);
    return coverage;
}

// Multiplies each plane's share of full ink by the page's area, scaled to 600 dpi and divided by a
// full page, then checks the result ink by ink against amounts worked out by hand.
TEST(InkLedger, APagesInkIsItsShareTimesItsAreaInFullPages) {
    struct Case {
        const char* what;
        host::PageCoverage coverage;
        int dpi;
        InkAmounts expected;
    };
    // The 4.0 is (600 / 300) squared: at half the resolution a pixel covers four times the area.
    // The page comes to about 8.67 of 34.8 million pixels, roughly 0.249 of a full page.
    const double a6At300 = 1240.0 * 1748.0 * 4.0 / kFullPagePixels;
    // A plane gives its letter, its inked share and its ink share, and only the last counts: C
    // with 0.9 inked and 0.5 ink uses 0.5 of the area. Expected amounts stand in the ledger's ink
    // order: cyan, magenta, yellow, black, gray, light gray. So k lands at index 4 and H at index
    // 5.
    const Case cases[] = {
        {"A4 at 600 dpi, black at its top level", Coverage(4961, 7016, {{'K', 1, 1}}), 600, {0, 0, 0, 1, 0, 0}},
        {"A6 at 300 dpi: its pixels count four times", Coverage(1240, 1748, {{'C', 0.9, 0.5}, {'H', 0.2, 0.25}}), 300,
         {0.5 * a6At300, 0, 0, 0, 0, 0.25 * a6At300}},
        {"each ink by its letter, a letter of no ink left out",
         Coverage(4961, 7016, {{'M', 1, 0.1}, {'Y', 1, 0.2}, {'k', 1, 0.3}, {'Z', 1, 1}}), 600, {0, 0.1, 0.2, 0, 0.3, 0}},
        {"no resolution", Coverage(4961, 7016, {{'K', 1, 1}}), 0, {}},
        {"no pixels", Coverage(0, 7016, {{'K', 1, 1}}), 600, {}},
    };
    for (const Case& c : cases) {
        const InkAmounts used = PageInkUse(c.coverage, c.dpi);
        for (std::size_t i = 0; i < kInkCount; ++i) EXPECT_NEAR(used[i], c.expected[i], 1e-12) << c.what << ", " << kInks[i].name;
    }
}

// The level is what is left of the capacity in per cent, rounded up and held at 0 or above. With a
// capacity of 1, using 0.999 leaves 0.1 per cent, which shows as 1; using 1 shows 0, and so does
// 2.5.
TEST(InkLedger, LevelsAreRoundedUpSoThatOnlyAnInkUsedUpIsEmpty) {
    struct Case {
        double used;
        int capacity;
        int percent;
    };
    const Case cases[] = {
        {0, 25, 100},   {0.01, 1, 99},  {0.005, 1, 100}, {0.999, 1, 1}, {1, 1, 0},
        {2.5, 1, 0},    {12.5, 25, 50}, {0.5, 0, 50},   // a capacity below 1 counts as 1
        {1, kMaxCapacity + 5, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LevelPercent(c.used, c.capacity), c.percent) << c.used << " of " << c.capacity;
    }
}

// Follows two printers through one ledger. A page adds to its printer's total and to its job's own
// sum; the end of the job adds that sum once more for each further copy.
TEST(InkLedger, CountsCopiesOnceAJobEndsAndForgetsReplacedInksAndDeletedPrinters) {
    InkLedger ledger;
    ledger.PagePrinted(1, 5, {0.1, 0, 0, 0.2, 0, 0});
    ledger.PagePrinted(1, 5, {0.3, 0, 0, 0, 0, 0});
    ledger.PagePrinted(2, 6, {0, 0.5, 0, 0, 0, 0});
    EXPECT_NEAR(ledger.Used(1)[0], 0.4, 1e-12);
    // The two pages used 0.1 + 0.3 = 0.4 cyan, so two repeats add 0.8 and give 1.2. Black goes
    // from 0.2 to 0.6 the same way.
    ledger.JobEnded(1, 5, 2);  // three copies in all
    ledger.JobEnded(1, 5, 2);  // the job is forgotten: not twice
    EXPECT_NEAR(ledger.Used(1)[0], 1.2, 1e-12);
    EXPECT_NEAR(ledger.Used(1)[3], 0.6, 1e-12);
    EXPECT_NEAR(ledger.Used(2)[1], 0.5, 1e-12);  // another printer's job is its own
    // Asking also clears the mark, so the second call finds nothing new until the next change.
    EXPECT_TRUE(ledger.TakeChanged());
    EXPECT_FALSE(ledger.TakeChanged());

    // The second argument is the ink's index, here cyan. Only that ink goes back to 0; black keeps
    // its 0.6.
    ledger.Replaced(1, 0);
    EXPECT_EQ(ledger.Used(1)[0], 0);
    EXPECT_NEAR(ledger.Used(1)[3], 0.6, 1e-12);
    EXPECT_TRUE(ledger.TakeChanged());

    ledger.Retain([](int printer) { return printer == 2; });
    EXPECT_EQ(ledger.Used(1), InkAmounts{});
    EXPECT_NEAR(ledger.Used(2)[1], 0.5, 1e-12);
    // Job 6 was still open when printer 1 was dropped. Its 0.5 must have survived the clean-up, or
    // this repeat would add nothing.
    ledger.JobEnded(2, 6, 1);
    EXPECT_NEAR(ledger.Used(2)[1], 1.0, 1e-12);
}

TEST(InkLedger, TheRecordReadsBackExactlyAndADamagedLineIsLeftOut) {
    InkLedger ledger;
    // The values are chosen to expose lost digits: 1/3 has no finite decimal form, and 2e-17 and
    // 1e300 need an exponent. The comparisons below are exact, with no tolerance.
    ledger.PagePrinted(3, 1, {0.1, 1.0 / 3, 2e-17, 0, 25.75, 1e300});
    ledger.PagePrinted(7, 1, {0, 0, 0, 0.5, 0, 0});
    InkLedger read;
    ASSERT_TRUE(read.Load(ledger.Format()));
    EXPECT_EQ(read.Used(3), ledger.Used(3));
    EXPECT_EQ(read.Used(7), ledger.Used(7));
    EXPECT_EQ(read.Format(), ledger.Format());

    // The good line names printer 4 and follows each damaged line, which names printer 5. So a bad
    // line must be skipped without ending the reading.
    const std::string good = "printer 4 cyan 0 magenta 0 yellow 0 black 0.25 gray 0 light-gray 0\n";
    const std::string damaged[] = {
        "printer 5 cyan 0 magenta 0 yellow 0 black 0.25 gray 0\n",                       // an ink missing
        "printer 5 cyan 0 cyan 0 magenta 0 yellow 0 black 0.25 gray 0 light-gray 0\n",   // one twice
        "printer 5 cyan -1 magenta 0 yellow 0 black 0.25 gray 0 light-gray 0\n",         // below 0
        "printer 5 cyan nan magenta 0 yellow 0 black 0.25 gray 0 light-gray 0\n",        // not a number
        "printer 5 cyan 0 magenta 0 yellow 0 black 0.25x gray 0 light-gray 0\n",         // trailing bytes
        "printer 5 cyan 0 magenta 0 yellow 0 black 0.25 gray 0 light-gray 0 pink 1\n",   // an unknown ink
        "printer 0 cyan 0 magenta 0 yellow 0 black 0.25 gray 0 light-gray 0\n",          // no printer
        "printer 5 cyan 0 magenta 0 yellow 0 black 0.25 gray 0 light-gray\n",            // cut short
    };
    for (const std::string& line : damaged) {
        InkLedger partial;
        // Load still succeeds: a damaged line costs its own printer's levels and not the whole
        // record.
        ASSERT_TRUE(partial.Load("inkband-ink-levels 1\n" + line + good)) << line;
        EXPECT_EQ(partial.Used(5), InkAmounts{}) << line;
        EXPECT_EQ(partial.Used(4)[3], 0.25) << line;
    }
    // The refused record would set cyan to 0 for printer 4, so the 1 that remains shows Load left
    // the ledger alone when it returned false.
    InkLedger kept;
    kept.PagePrinted(4, 1, {1, 0, 0, 0, 0, 0});
    EXPECT_FALSE(kept.Load("inkband-ink-levels 2\n" + good));  // no record of ours: nothing replaced
    EXPECT_EQ(kept.Used(4)[0], 1);
}

}  // namespace
}  // namespace inkband::printer_app
