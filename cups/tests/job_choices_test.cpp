// The print mode and dither of a job: from the options, else from the page
// header the PPD's code filled in, else the defaults.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "filter/input_error.h"
#include "filter/job_choices.h"

namespace inkband::cupsfilter {
namespace {

using host::DitherKind;

// Starts from a zeroed header, so an empty name and a 0 here stand for a page on which nothing was
// chosen.
cups_page_header2_t Header(const char* outputType, unsigned ditherField) {
    cups_page_header2_t header{};
    std::snprintf(header.OutputType, sizeof header.OutputType, "%s", outputType);
    header.cupsInteger[0] = ditherField;
    return header;
}

struct ChoiceCase {
    const char* options;
    const char* outputType;
    unsigned ditherField;
    const char* mode;
    std::optional<DitherKind> dither;
};

TEST(JobChoices, OptionsOverHeaderOverDefaults) {
    const ChoiceCase cases[] = {
        {"", "", 0, "auto", std::nullopt},
        {"InkbandMode=fine InkbandDither=Ordered", "", 0, "fine", DitherKind::Ordered},
        {"", "fine-k", 2, "fine-k", DitherKind::Ordered},
        {"InkbandMode=draft", "fine", 2, "draft", DitherKind::Ordered},
        {"InkbandDither=Diffusion", "levels-10", 2, "levels-10", DitherKind::Diffusion},
        // Any letter case, quoted values, and options that are not the filter's.
        {"inkbandmode=MONO inkbanddither=ordered", "normal", 1, "mono", DitherKind::Ordered},
        {"media=A4 InkbandMode='normal-kk' ColorModel=Gray job-name=x", "", 0, "normal-kk", std::nullopt},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(std::string(c.options) + " | OutputType '" + c.outputType + "', cupsInteger0 " +
                     std::to_string(c.ditherField));
        const JobTicketChoice job =
            TicketFor(ChoicesFromOptions(c.options), ChoicesFromHeader(Header(c.outputType, c.ditherField)));
        EXPECT_EQ(job.mode, c.mode);
        if (std::string(c.mode) == "auto") {
            EXPECT_FALSE(job.ticket.mode);
        } else {
            EXPECT_EQ(job.ticket.mode, host::PresetCodes(c.mode));
        }
        EXPECT_EQ(job.ticket.dither, c.dither);
        EXPECT_FALSE(job.ticket.variant);
    }
}

// The job's print-rendering-intent reaches the ticket; one IPP does not
// know leaves it auto rather than failing the job.
TEST(JobChoices, RenderingIntentFromTheJobsAttributes) {
    const std::pair<const char*, std::optional<host::RenderingIntent>> cases[] = {
        {"", std::nullopt},
        {"print-rendering-intent=saturation", host::RenderingIntent::Saturation},
        {"media=A4 Print-Rendering-Intent=Relative-BPC", host::RenderingIntent::RelativeBpc},
        {"print-rendering-intent=auto", std::nullopt},
        {"print-rendering-intent=vivid", std::nullopt},
    };
    for (const auto& [options, intent] : cases) {
        SCOPED_TRACE(options);
        EXPECT_EQ(TicketFor(ChoicesFromOptions(options), ChoicesFromHeader(Header("", 0))).ticket.renderingIntent,
                  intent);
    }
}

// The first two cases are refused while the options are read, the last two while the header is. An
// empty string or a 0 in the other source chooses nothing there, so the error can come only from
// the value under test.
TEST(JobChoices, ChoicesThePpdNeverOffersAreRefusedByName) {
    struct Refusal {
        const char* options;
        const char* outputType;
        unsigned ditherField;
        const char* message;
    };
    const Refusal cases[] = {
        {"InkbandMode=photo", "", 0, "InkbandMode 'photo' is not a print mode; the modes are: mono, draft, normal"},
        {"InkbandDither=stochastic", "", 0, "InkbandDither 'stochastic' is neither Diffusion nor Ordered"},
        {"", "photo", 0, "the raster's OutputType 'photo' is not a print mode; the modes are: mono"},
        {"", "", 7, "the raster's cupsInteger0 is 7, not a dither: 1 (Diffusion) or 2 (Ordered)"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            ChoicesFromOptions(c.options);
            ChoicesFromHeader(Header(c.outputType, c.ditherField));
            // Reached only when neither call throws.
            ADD_FAILURE() << "accepted";
        } catch (const InputError& error) {
            // Looks for the text anywhere in the message, so a case can give just the start of the
            // list of modes and still match when more names follow.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// A PWG raster's header holds the job's page count in cupsInteger0 and its
// print-content-optimize in OutputType; neither is a choice of this filter's
// PPD, so a PWG raster of three pages ("auto", 3) prints with the defaults.
TEST(JobChoices, PwgRastersChooseNothing) {
    cups_page_header2_t pwg = Header("auto", 3);
    std::snprintf(pwg.MediaClass, sizeof pwg.MediaClass, "%s", kPwgMediaClass);
    EXPECT_TRUE(IsPwgRaster(pwg));
    const JobTicketChoice job = TicketFor(ChoicesFromOptions("InkbandDither=Ordered"), ChoicesFromHeader(pwg));
    EXPECT_EQ(job.mode, "auto");
    EXPECT_EQ(job.ticket.dither, DitherKind::Ordered);
    // Another MediaClass is a CUPS raster's: its fields are read as before.
    cups_page_header2_t cups = Header("fine", 2);
    std::snprintf(cups.MediaClass, sizeof cups.MediaClass, "%s", "PwgRasterX");
    EXPECT_FALSE(IsPwgRaster(cups));
    EXPECT_EQ(ChoicesFromHeader(cups).mode, "fine");
}

}  // namespace
}  // namespace inkband::cupsfilter
