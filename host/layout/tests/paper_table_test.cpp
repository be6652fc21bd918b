#include <gtest/gtest.h>

#include <set>
#include <string>

#include "layout/layout_error.h"
#include "layout/paper_size.h"
#include "layout/paper_table.h"

namespace inkband::host::testing {
namespace {

TEST(PaperTable, EveryPaperIsTheSizeItsNamesSay) {
    std::set<std::string_view> pwgNames, shortNames, ppdNames;
    for (const Paper& paper : Papers()) {
        SCOPED_TRACE(paper.pwgName);
        // A PWG self-describing name ends in the size: iso_a4_210x297mm.
        const std::string_view measure = paper.pwgName.substr(paper.pwgName.rfind('_') + 1);
        EXPECT_EQ(ParsePaperSize(measure), paper.size);
        EXPECT_EQ(ParsePaperSize(paper.shortName), paper.size);
        EXPECT_EQ(ParsePaperSize(" " + std::string(paper.ppdName) + " "), paper.size);
        EXPECT_EQ(FindPaper(paper.ppdName), &paper);
        EXPECT_LT(paper.size.width, paper.size.height);
        EXPECT_TRUE(pwgNames.insert(paper.pwgName).second);
        EXPECT_TRUE(shortNames.insert(paper.shortName).second);
        EXPECT_TRUE(ppdNames.insert(paper.ppdName).second);
    }
    EXPECT_EQ(DefaultPaper().shortName, "a4");
    EXPECT_EQ(FindPaper("a3"), nullptr);
}

// PAPPL 1.3's driver data holds one pair of margins and one borderless flag
// for all its media: a paper with margins of its own could not be offered.
TEST(PaperTable, EveryPaperHasThePrintersMarginsAndFitsTheCustomRange) {
    for (const Paper& paper : Papers()) {
        SCOPED_TRACE(paper.pwgName);
        EXPECT_EQ(paper.margins, DefaultPaper().margins);
        EXPECT_EQ(paper.borderless, DefaultPaper().borderless);
        EXPECT_LT(paper.margins.left + paper.margins.right, paper.size.width);
        EXPECT_LT(paper.margins.top + paper.margins.bottom, paper.size.height);
        EXPECT_LE(kSmallestCustomPaper.width, paper.size.width);
        EXPECT_LE(kSmallestCustomPaper.height, paper.size.height);
        EXPECT_LE(paper.size.width, kLargestPaper.width);
        EXPECT_LE(paper.size.height, kLargestPaper.height);
    }
    // The driver names its custom range in whole millimetres.
    for (const Micrometres side : {kSmallestCustomPaper.width, kSmallestCustomPaper.height, kLargestPaper.width,
                                   kLargestPaper.height}) {
        EXPECT_EQ(side % kMicrometresPerMillimetre, 0);
    }
}

TEST(PaperTable, AnUnknownPaperIsRefusedWithTheTablesNames) {
    std::string error;
    try {
        ParsePaperSize("a3");
    } catch (const LayoutError& refused) {
        error = refused.what();
    }
    EXPECT_EQ(error, "paper size 'a3': not a known size; use a4, a5, a6, letter, legal, 4x6, 5x7 or WIDTHxHEIGHT "
                     "in mm or in (e.g. 210x297mm, 8.5x11in)");
}

}  // namespace
}  // namespace inkband::host::testing
