// The compiled PPD against the filter: every choice's code, run by CUPS's PPD
// interpreter, makes a page header from which the filter reads that very
// choice; and the print modes offered are the host library's presets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "filter/job_choices.h"
#include "inkband/raster_job.h"
#include "layout/pixel_geometry.h"
#include "filter/page_format.h"
#include "inkband/print_modes.h"
#include "layout/paper_table.h"
#include "ppd_header.h"

namespace inkband::cupsfilter {
namespace {

using testing::HeaderFromPpd;

const char* const kPpd = INKBAND_TEST_PPD;

// The choice keywords of an option, in the PPD's order.
std::vector<std::string> ChoicesOf(const std::string& option) {
    std::ifstream ppd(kPpd);
    std::vector<std::string> choices;
    const std::string prefix = "*" + option + " ";
    for (std::string line; std::getline(ppd, line);) {
        if (line.rfind(prefix, 0) == 0) choices.push_back(line.substr(prefix.size(), line.find('/') - prefix.size()));
    }
    return choices;
}

TEST(Ppd, OffersEveryPresetAsAModeChoice) {
    std::vector<std::string> presets;
    for (const host::ModePreset& preset : host::ModePresets()) presets.push_back(preset.name);
    EXPECT_EQ(ChoicesOf(kModeOption), presets);
    EXPECT_EQ(ChoicesOf(kDitherOption), (std::vector<std::string>{"Diffusion", "Ordered"}));
}

// The page sizes are the paper table's, made by the build: each paper, in the
// table's order, the default first, within half a point of its size.
TEST(Ppd, OffersThePaperTablesSizes) {
    std::vector<std::string> names;
    for (const host::Paper& paper : host::Papers()) names.emplace_back(paper.ppdName);
    EXPECT_EQ(ChoicesOf("PageSize"), names);
    EXPECT_EQ(ChoicesOf("PaperDimension"), names);
    std::ifstream ppd(kPpd);
    std::string defaultSize;
    std::vector<std::string> checked;
    for (std::string line; std::getline(ppd, line);) {
        if (line.rfind("*DefaultPageSize: ", 0) == 0) defaultSize = line.substr(18);
        if (line.rfind("*PaperDimension ", 0) != 0) continue;
        for (const host::Paper& paper : host::Papers()) {
            const std::string prefix = "*PaperDimension " + std::string(paper.ppdName) + "/" +
                                       std::string(paper.label) + ": \"";
            if (line.rfind(prefix, 0) != 0) continue;
            double width = 0;
            double height = 0;
            ASSERT_EQ(std::sscanf(line.c_str() + prefix.size(), "%lf %lf", &width, &height), 2) << line;
            const auto points = [](host::Micrometres length) {
                return static_cast<double>(length) * 72 / host::kMicrometresPerInch;
            };
            EXPECT_LE(std::abs(width - points(paper.size.width)), 0.5) << line;
            EXPECT_LE(std::abs(height - points(paper.size.height)), 0.5) << line;
            checked.emplace_back(paper.ppdName);
        }
    }
    EXPECT_EQ(checked, names);
    EXPECT_EQ(defaultSize, host::DefaultPaper().ppdName);
}

TEST(Ppd, EveryModeChoiceReachesTheFilterThroughTheHeader) {
    for (const host::ModePreset& preset : host::ModePresets()) {
        SCOPED_TRACE(preset.name);
        const JobChoices choices = ChoicesFromHeader(HeaderFromPpd(kPpd, std::string("InkbandMode=") + preset.name));
        EXPECT_EQ(choices.mode, preset.name);
    }
}

TEST(Ppd, ChoicesMakeHeadersTheFilterPrintsAsChosen) {
    const struct {
        const char* options;
        const char* mode;
        host::DitherKind dither;
        int channels;
        int resolution;
        host::PixelSize page;
    } cases[] = {
        // The defaults: A4 at 600 dpi in colour, the normal mode, error diffusion.
        // Sizes are the PPD's whole points at the resolution, rounded: A4 is
        // 595 x 842 points.
        {"", "normal", host::DitherKind::Diffusion, 3, 600, {4958, 7017}},
        // A6 is 105 x 148 mm, the nearest points 298 x 420.
        {"InkbandDither=Ordered ColorModel=Gray Resolution=300dpi PageSize=A6", "normal", host::DitherKind::Ordered,
         1, 300, {1242, 1750}},
        {"InkbandMode=fine-h PageSize=4x6 Resolution=300dpi", "fine-h", host::DitherKind::Diffusion, 3, 300,
         {1200, 1800}},
        {"InkbandMode=mono ColorModel=Gray PageSize=Letter", "mono", host::DitherKind::Diffusion, 1, 600,
         {5100, 6600}},
        {"PageSize=Legal InkbandDither=Diffusion", "normal", host::DitherKind::Diffusion, 3, 600, {5100, 8400}},
        {"PageSize=A5 Resolution=300dpi", "normal", host::DitherKind::Diffusion, 3, 300, {1750, 2479}},
        {"PageSize=5x7 Resolution=300dpi", "normal", host::DitherKind::Diffusion, 3, 300, {1500, 2100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const cups_page_header2_t header = HeaderFromPpd(kPpd, c.options);
        const PageFormat format = CheckPageFormat(header, 1);
        const JobTicketChoice job = TicketFor({}, ChoicesFromHeader(header));
        EXPECT_EQ(job.mode, c.mode);
        EXPECT_EQ(job.ticket.dither, c.dither);
        EXPECT_EQ(format.channels, c.channels);
        // The PPD's resolutions are the printer's: its pages print as they are.
        EXPECT_EQ(format.dpiX, c.resolution);
        EXPECT_EQ(format.dpiY, c.resolution);
        EXPECT_EQ(host::RasterPrinterDpi(format.dpiX, format.dpiY), c.resolution);
        EXPECT_EQ((host::PixelSize{format.width, format.height}), c.page);
    }
}

}  // namespace
}  // namespace inkband::cupsfilter
