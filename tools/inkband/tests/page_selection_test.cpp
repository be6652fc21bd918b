// --pages: what it selects within a document, and what it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/page_selection.h"
#include "inkband/host_error.h"

namespace inkband::cli::testing {
namespace {

// Overlaps merge and the order of writing does not count: 4-6,5-7,5 names pages 4 to 7 once each,
// which are the indices 3 to 6.
TEST(PageSelection, PicksPagesInDocumentOrderEachOnce) {
    struct Case {
        const char* text;
        std::vector<int> pages;  // 0-based, of a 10-page document
    };
    for (const Case& test :
         {Case{"3", {2}}, Case{"2-5,8", {1, 2, 3, 4, 7}}, Case{"8,2-3", {1, 2, 7}}, Case{"4-6,5-7,5", {3, 4, 5, 6}},
          Case{"10-10", {9}}, Case{"1-10", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}}) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(PageSelection::Parse(test.text).PagesOf(10, "doc.pdf"), test.pages);
    }
    // A selection made without any text stands for the whole document.
    EXPECT_EQ(PageSelection().PagesOf(3, "doc.pdf"), (std::vector<int>{0, 1, 2}));
}

// These are refused by Parse alone, before a document is known, and the message quotes the text as
// it was given.
TEST(PageSelection, RefusesWhatIsNotAPageList) {
    constexpr const char* kSyntax = "expected page numbers and ranges such as 2-5,8";
    struct Case {
        const char* text;
        const char* message;
    };
    // Spaces and signs are refused, not skipped. The last number is well formed but exceeds a
    // 32-bit int, so it must be reported and not wrap to some other page.
    for (const Case& test : {Case{"", kSyntax}, Case{"2-", kSyntax}, Case{"-3", kSyntax}, Case{"2,,3", kSyntax},
                             Case{"2,", kSyntax}, Case{"2 - 5", kSyntax}, Case{"1-2-3", kSyntax}, Case{"x", kSyntax},
                             Case{"+2", kSyntax}, Case{"0", "pages count from 1"}, Case{"0-4", "pages count from 1"},
                             Case{"5-2", "the range 5-2 runs backwards"},
                             Case{"99999999999", "page 99999999999 is beyond any document"}}) {
        SCOPED_TRACE(test.text);
        try {
            PageSelection::Parse(test.text);
            // Records the failure without throwing, so the remaining texts are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const host::HostError& error) {
            EXPECT_EQ(error.code(), host::kExitUsage);
            EXPECT_EQ(std::string(error.what()), "--pages '" + std::string(test.text) + "': " + test.message);
        }
    }
}

// The page count is known only to PagesOf, so Parse accepts the text and the limit is checked
// there. Pages 2 to 5 exist in a document of 6, but the missing page 8 refuses the whole selection
// instead of being dropped.
TEST(PageSelection, APagePastTheEndNamesTheDocumentsPageCount) {
    const PageSelection selection = PageSelection::Parse("2-5,8");
    try {
        selection.PagesOf(6, "report.pdf");
        ADD_FAILURE() << "accepted";
    } catch (const host::HostError& error) {
        EXPECT_EQ(error.code(), host::kExitUsage);
        EXPECT_STREQ(error.what(), "--pages 2-5,8 asks for page 8 of report.pdf, which has 6 pages");
    }
    // Holds for a file of one page too: page 2 is already past its end.
    EXPECT_THROW(PageSelection::Parse("2").PagesOf(1, "photo.jpg"), host::HostError);
}

}  // namespace
}  // namespace inkband::cli::testing
