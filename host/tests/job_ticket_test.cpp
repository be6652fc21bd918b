// The job ticket's own decisions: which pages a page list selects within a
// document and what it refuses, and which print mode and halftoning the
// standard choices select.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "inkband/host_error.h"
#include "inkband/job_ticket.h"
#include "inkband/print_modes.h"

namespace inkband::host::testing {
namespace {

TEST(PageRanges, PickPagesInDocumentOrderEachOnce) {
    struct Case {
        const char* text;
        std::vector<int> pages;  // 0-based, of a 10-page document
    };
    // The text counts pages from 1 and the result from 0. Overlaps merge and the order written is
    // lost: 4-6,5-7,5 covers pages 4 to 7 once each and gives 3 to 6. 8-12 begins inside the ten
    // pages and is cut at the last.
    for (const Case& test :
         {Case{"3", {2}}, Case{"2-5,8", {1, 2, 3, 4, 7}}, Case{"8,2-3", {1, 2, 7}}, Case{"4-6,5-7,5", {3, 4, 5, 6}},
          Case{"10-10", {9}}, Case{"1-10", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, Case{"8-12", {7, 8, 9}}}) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(SelectPages(ParsePageRanges(test.text, "--pages"), 10, "doc.pdf"), test.pages);
    }
    // An empty list selects every page, although the parser refuses an empty text.
    EXPECT_EQ(SelectPages({}, 3, "doc.pdf"), (std::vector<int>{0, 1, 2}));
    // The largest int serves as an open end: it is cut to the last of the 3 pages, and pages 2 and
    // 3 remain.
    EXPECT_EQ(SelectPages({{2, INT_MAX}}, 3, "doc.pdf"), (std::vector<int>{1, 2}));
}

TEST(PageRanges, RefuseWhatIsNotAPageList) {
    constexpr const char* kSyntax = "expected page numbers and ranges such as 2-5,8";
    struct Case {
        const char* text;
        const char* message;
    };
    // Spaces, signs, missing ends and empty items all fail as syntax. The last four rows are well
    // formed but refused for their numbers, and the message says why; 99999999999 does not fit a
    // 32-bit int and must be refused rather than wrap.
    for (const Case& test : {Case{"", kSyntax}, Case{"2-", kSyntax}, Case{"-3", kSyntax}, Case{"2,,3", kSyntax},
                             Case{"2,", kSyntax}, Case{"2 - 5", kSyntax}, Case{"1-2-3", kSyntax}, Case{"x", kSyntax},
                             Case{"+2", kSyntax}, Case{"0", "pages count from 1"}, Case{"0-4", "pages count from 1"},
                             Case{"5-2", "the range 5-2 runs backwards"},
                             Case{"99999999999", "page 99999999999 is beyond any document"}}) {
        SCOPED_TRACE(test.text);
        try {
            ParsePageRanges(test.text, "--pages");
            // Reached only if nothing was thrown; the failure is recorded and the remaining texts
            // still run.
            ADD_FAILURE() << "accepted";
        } catch (const HostError& error) {
            EXPECT_EQ(error.code(), kExitUsage);
            // The whole message counts: the option, the text as given and the reason, such as
            // --pages '5-2': the range 5-2 runs backwards.
            EXPECT_EQ(std::string(error.what()), "--pages '" + std::string(test.text) + "': " + test.message);
        }
    }
}

// Ranges that run past the end stop there; one that begins past it asks for
// a page the document does not have.
TEST(PageRanges, APagePastTheEndNamesTheDocumentsPageCount) {
    try {
        // 2-5 fits into 6 pages, but 8 begins past the end, so the whole selection is refused
        // instead of giving pages 2 to 5 alone. SelectPages gets parsed ranges, and its message
        // still shows them in their written form.
        SelectPages(ParsePageRanges("2-5,8", "--pages"), 6, "report.pdf");
        ADD_FAILURE() << "accepted";
    } catch (const HostError& error) {
        EXPECT_EQ(error.code(), kExitUsage);
        EXPECT_STREQ(error.what(), "pages 2-5,8 ask for page 8 of report.pdf, which has 6 pages");
    }
    EXPECT_THROW(SelectPages(ParsePageRanges("2", "--pages"), 1, "photo.jpg"), HostError);
}

TEST(TicketKeywords, IppValuesAndNothingElse) {
    PrintScaling scaling = PrintScaling::Fit;
    for (const auto& [keyword, value] : {std::pair{"auto", PrintScaling::Auto}, std::pair{"auto-fit", PrintScaling::AutoFit},
                                         std::pair{"fill", PrintScaling::Fill}, std::pair{"fit", PrintScaling::Fit},
                                         std::pair{"none", PrintScaling::None}}) {
        // Each value in the list differs from the one before it, and the first from the starting
        // Fit, so a keyword that stored nothing would be noticed.
        EXPECT_TRUE(ParsePrintScaling(keyword, scaling)) << keyword;
        EXPECT_EQ(scaling, value) << keyword;
    }
    EXPECT_FALSE(ParsePrintScaling("Fill", scaling));
    EXPECT_FALSE(ParsePrintScaling("shrink-to-fit", scaling));
    Orientation orientation = Orientation::None;
    for (const auto& [number, keyword, value] :
         {std::tuple{3, "portrait", Orientation::Portrait}, std::tuple{4, "landscape", Orientation::Landscape},
          std::tuple{5, "reverse-landscape", Orientation::ReverseLandscape},
          std::tuple{6, "reverse-portrait", Orientation::ReversePortrait}, std::tuple{7, "none", Orientation::None}}) {
        EXPECT_TRUE(ParseOrientation(number, orientation));
        EXPECT_EQ(orientation, value) << number;
        // Overwrites what the number stored, so that the rows other than portrait pass only if the
        // keyword stores its value itself.
        orientation = Orientation::Portrait;
        EXPECT_TRUE(ParseOrientation(std::string_view(keyword), orientation));
        EXPECT_EQ(orientation, value) << keyword;
    }
    EXPECT_FALSE(ParseOrientation(8, orientation));
    EXPECT_FALSE(ParseOrientation(std::string_view("upside-down"), orientation));
    // Every advertised intent parses, names itself back, and auto follows the content.
    for (const char* keyword : kRenderingIntents) {
        // Starts with a value set, because auto has to clear it: an empty intent is how the ticket
        // says auto.
        std::optional<RenderingIntent> intent = RenderingIntent::Saturation;
        EXPECT_TRUE(ParseRenderingIntent(keyword, intent)) << keyword;
        JobTicket ticket;
        ticket.renderingIntent = intent;
        if (!intent) {
            // With no intent chosen the second argument decides: false gives perceptual, true
            // relative.
            EXPECT_EQ(RenderingIntentFor(ticket, false), RenderingIntent::Perceptual);
            EXPECT_EQ(RenderingIntentFor(ticket, true), RenderingIntent::Relative);
        } else {
            EXPECT_STREQ(IntentName(*intent), keyword);
            // A named intent holds even where the flag would have led auto to relative.
            EXPECT_EQ(RenderingIntentFor(ticket, true), *intent);
        }
    }
    // A refused keyword must leave the earlier value as it was.
    std::optional<RenderingIntent> intent = RenderingIntent::Absolute;
    EXPECT_FALSE(ParseRenderingIntent("relative-colorimetric", intent));
    EXPECT_EQ(intent, RenderingIntent::Absolute);
}

// The one place where colour, quality, paper and content become a mode.
TEST(TicketSettings, StandardChoicesSelectTheMode) {
    struct Case {
        // The first five fields are the input; the rest are the settings expected from them.
        ColorMode colour;
        Quality quality;
        const char* mediaType;
        bool grey;
        ContentKind content;
        ModeCodes codes;
        DitherKind dither;
        int resolution;
    };
    const ModeCodes mono = PresetCodes("mono");
    // In these rows the halftoning follows the content: photo and auto get diffusion, text and
    // graphics ordered dither. Draft gives a resolution of 300 and the other qualities 600, also
    // where draft falls back to another mode, as with fine-h. Auto colour turns a grey page into
    // mono, while Color keeps the normal mode for it.
    const Case cases[] = {
        {ColorMode::Auto, Quality::Normal, "stationery", false, ContentKind::Auto, PresetCodes("normal"), DitherKind::Diffusion, 600},
        {ColorMode::Auto, Quality::Normal, "stationery", true, ContentKind::Text, mono, DitherKind::Ordered, 600},
        {ColorMode::Color, Quality::Normal, "stationery", true, ContentKind::Photo, PresetCodes("normal"), DitherKind::Diffusion, 600},
        {ColorMode::Monochrome, Quality::Draft, "photographic-glossy", false, ContentKind::Graphic, {15, 0, 1, 0, 0},
         DitherKind::Ordered, 300},
        {ColorMode::Auto, Quality::Draft, "stationery", false, ContentKind::TextAndGraphic, PresetCodes("draft"), DitherKind::Ordered, 300},
        {ColorMode::Auto, Quality::High, "stationery", false, ContentKind::Photo, PresetCodes("fine"), DitherKind::Diffusion, 600},
        // The photo papers have no draft quality: normal instead.
        {ColorMode::Auto, Quality::Draft, "photographic-glossy", false, ContentKind::Photo, PresetCodes("fine-h"),
         DitherKind::Diffusion, 300},
        {ColorMode::Auto, Quality::Normal, "photographic-matte", false, ContentKind::Auto, PresetCodes("fine-k"),
         DitherKind::Diffusion, 600},
        {ColorMode::Auto, Quality::Normal, "transparency", false, ContentKind::Text, PresetCodes("normal"), DitherKind::Ordered,
         600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mediaType) + (c.grey ? " grey" : "") + (c.content == ContentKind::Photo ? " photo" : ""));
        JobTicket ticket;
        ticket.colorMode = c.colour;
        ticket.quality = c.quality;
        ticket.mediaType = c.mediaType;
        ticket.content = c.content;
        const PrintSettings settings = SettingsForTicket(ticket, c.grey);
        EXPECT_EQ(settings.codes, c.codes);
        EXPECT_EQ(settings.dither, c.dither);
        EXPECT_EQ(settings.resolution, c.resolution);
    }
    // The mode override and a dither given win over everything.
    JobTicket ticket;
    // These choices would lead elsewhere: monochrome and the grey flag to mono, the photo content
    // to diffusion. The explicit mode and dither must beat them.
    ticket.colorMode = ColorMode::Monochrome;
    ticket.mode = PresetCodes("levels-10");
    ticket.dither = DitherKind::Ordered;
    ticket.content = ContentKind::Photo;
    const PrintSettings settings = SettingsForTicket(ticket, true);
    EXPECT_EQ(settings.codes, PresetCodes("levels-10"));
    EXPECT_EQ(settings.dither, DitherKind::Ordered);
}

}  // namespace
}  // namespace inkband::host::testing
