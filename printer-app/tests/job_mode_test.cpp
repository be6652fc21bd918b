// The mode a job's attributes select: every combination a client can send
// must select a layout, and each paper type the layout documented for it.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "inkband/job_ticket.h"
#include "inkband/host_error.h"
#include "inkband/print_modes.h"

namespace inkband::printer_app {
namespace {

constexpr host::Quality kQualities[] = {host::Quality::Draft, host::Quality::Normal, host::Quality::High};

// What the app's job attributes become: the host library's ticket decides.
host::PrintSettings SettingsForJob(const host::JobTicket& ticket) {
    return host::SettingsForTicket(ticket, false);
}

TEST(JobMode, EveryColourQualityAndPaperSelectsALayout) {
    for (bool monochrome : {false, true}) {
        for (host::Quality quality : kQualities) {
            for (const char* media : host::kMediaTypes) {
                host::JobTicket choices;
                choices.colorMode = monochrome ? host::ColorMode::Monochrome : host::ColorMode::Color;
                choices.quality = quality;
                choices.mediaType = media;
                const host::PrintSettings settings = SettingsForJob(choices);
                const host::ModeDescription mode = host::DescribeMode(settings.codes);
                SCOPED_TRACE(std::string(media) + (monochrome ? " monochrome " : " colour ") +
                             host::DescribeCodes(settings.codes));
                EXPECT_NE(mode.layout, 0);
                if (monochrome) {
                    EXPECT_EQ(mode.layout, 1) << "black ink only";
                }
            }
        }
    }
}

TEST(JobMode, PlainPaperQualitiesAreTheDraftNormalAndFinePresets) {
    const std::pair<host::Quality, const char*> cases[] = {
        {host::Quality::Draft, "draft"}, {host::Quality::Normal, "normal"}, {host::Quality::High, "fine"}};
    for (const auto& [quality, preset] : cases) {
        host::JobTicket choices;
        choices.quality = quality;
        EXPECT_EQ(SettingsForJob(choices).codes, host::PresetCodes(preset)) << preset;
    }
    host::JobTicket mono;
    mono.colorMode = host::ColorMode::Monochrome;
    EXPECT_EQ(SettingsForJob(mono).codes, host::PresetCodes("mono"));
}

TEST(JobMode, PhotoPapersSelectTheLightInkLayouts) {
    // photographic: CMYKk; matte: CMYk as fine-k; glossy: CMYkH as fine-h.
    const std::pair<const char*, int> cases[] = {
        {"stationery", 3}, {"photographic", 5}, {"photographic-matte", 4}, {"photographic-glossy", 8}};
    for (const auto& [media, layout] : cases) {
        host::JobTicket choices;
        choices.mediaType = media;
        EXPECT_EQ(host::DescribeMode(SettingsForJob(choices).codes).layout, layout) << media;
    }
    host::JobTicket glossy;
    glossy.mediaType = "photographic-glossy";
    glossy.quality = host::Quality::High;
    EXPECT_EQ(host::DescribeMode(SettingsForJob(glossy).codes).layout,
              host::DescribeMode(host::PresetCodes("fine-h")).layout);
}

TEST(JobMode, PresetOverridesAndContentPicksTheDither) {
    host::JobTicket choices;
    choices.colorMode = host::ColorMode::Monochrome;
    choices.mediaType = "photographic-glossy";
    choices.mode = host::PresetCodes("levels-5");
    EXPECT_EQ(SettingsForJob(choices).codes, host::PresetCodes("levels-5"));
    // Auto and photo content take error diffusion, text and graphics the matrix.
    EXPECT_EQ(SettingsForJob(choices).dither, host::DitherKind::Diffusion);
    choices.content = host::ContentKind::Text;
    EXPECT_EQ(SettingsForJob(choices).dither, host::DitherKind::Ordered);
    choices.content = host::ContentKind::Photo;
    EXPECT_EQ(SettingsForJob(choices).dither, host::DitherKind::Diffusion);
    try {
        host::PresetCodes("no-such-mode");
        FAIL() << "an unknown preset was accepted";
    } catch (const host::HostError& error) {
        EXPECT_EQ(error.code(), host::kExitBadMode);
    }
}

// Dialogs and the web pages show the label of every value the printer offers.
TEST(JobMode, StringsFileLabelsEveryMode) {
    std::ifstream file(INKBAND_APP_STRINGS_FILE);
    std::stringstream text;
    text << file.rdbuf();
    const std::string strings = text.str();
    ASSERT_FALSE(strings.empty());
    EXPECT_NE(strings.find("\"inkband-mode\" = "), std::string::npos);
    EXPECT_NE(strings.find("\"inkband-mode.auto\" = "), std::string::npos);
    for (const host::ModePreset& preset : host::ModePresets()) {
        EXPECT_NE(strings.find("\"inkband-mode." + std::string(preset.name) + "\" = "), std::string::npos)
            << preset.name;
    }
    EXPECT_NE(strings.find("\"print-rendering-intent\" = "), std::string::npos);
    for (const char* intent : host::kRenderingIntents) {
        EXPECT_NE(strings.find("\"print-rendering-intent." + std::string(intent) + "\" = "), std::string::npos) << intent;
    }
    // The server's strings reader takes "key" = "value"; pairs only and stops
    // at the first other line (a comment included), leaving the rest unlabelled.
    const std::regex pair(R"re("[^"]+" = "[^"]*";)re");
    std::istringstream lines(strings);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(std::regex_match(line, pair)) << line;
    }
}

}  // namespace
}  // namespace inkband::printer_app
