// Embedded colour profiles end to end: photos of the same colours in sRGB,
// Adobe RGB and Display P3 (and CMYK with a profile) printed by the tool and
// looked at through `inspect --png`, each preview blurred and shrunk to a
// tenth and compared in Lab, as a photographer would compare the prints.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <tiffio.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "inkband/host_error.h"
#include "rgb_image.h"
#include "run_inkband.h"
#include "scratch_directory.h"
#include "test_profiles.h"
#include "write_jpeg.h"
#include "write_png.h"
#include "write_tiff.h"

namespace inkband::cli::testing {
namespace {

using host::testing::ColourPatches;
using host::testing::EncodeFromSrgb;
using host::testing::RgbProfile;
using host::testing::ScratchDirectory;
using host::testing::TestSpace;

// Small, so that it stays quick under the sanitizers: 40 x 20 pixels onto
// 20 x 10 mm of paper at 600 dpi (472 x 236 printer pixels).
constexpr int kWidth = 40;
constexpr int kHeight = 20;
constexpr int kShrink = 10;
// Prints of the same colours differ by the halftone's own variation; a
// profile honoured keeps them within this (normalised Lab, mean absolute).
constexpr double kSameColours = 0.005;
// A profile ignored shows as several times that.
constexpr double kIgnoredAtLeast = 3 * kSameColours;

// The preview shrunk by kShrink, each pixel its block's mean, in Lab with
// L / 100 and a, b / 255: three numbers from 0 to about 1 per pixel.
std::vector<double> BlurredLab(const std::string& png) {
    const host::testing::RgbImage image = host::testing::ReadPngImage(png);
    // Integer division drops what does not fill a block: 472 x 236 pixels give 47 x 23 blocks, and
    // the last 2 columns and 6 rows are not compared.
    const int width = image.width / kShrink, height = image.height / kShrink;
    std::vector<double> rgb;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                for (int dy = 0; dy < kShrink; ++dy) {
                    for (int dx = 0; dx < kShrink; ++dx) {
                        // Index of one channel in the interleaved rows. With a width of 472, block
                        // (3, 1), dx 4, dy 2 and channel 1 it is (12 * 472 + 34) * 3 + 1 = 17095.
                        const std::size_t at = (static_cast<std::size_t>(y * kShrink + dy) * static_cast<std::size_t>(image.width) +
                                                static_cast<std::size_t>(x * kShrink + dx)) * 3 + static_cast<std::size_t>(c);
                        sum += image.pixels[at];
                    }
                }
                // The mean is taken over the encoded sRGB bytes, then scaled to 0..1, the range
                // Little CMS expects of RGB in doubles.
                rgb.push_back(sum / (kShrink * kShrink) / 255.0);
            }
        }
    }
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM transform = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    // A transform keeps what it needs of its profiles, so both can be closed as soon as it exists;
    // the transform itself is freed after its one use.
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);
    std::vector<double> out(rgb.size());
    // The count is in pixels, not in numbers, hence the division by 3.
    cmsDoTransform(transform, rgb.data(), out.data(), static_cast<cmsUInt32Number>(rgb.size() / 3));
    cmsDeleteTransform(transform);
    // Brings the three to a similar scale, so that none outweighs the others in the mean: L 50
    // becomes 0.5 and an a of -51 becomes -0.2.
    for (std::size_t i = 0; i < out.size(); i += 3) {
        out[i] /= 100;
        out[i + 1] /= 255;
        out[i + 2] /= 255;
    }
    return out;
}

// Averages over single numbers, not pixels: one pixel that is off by 0.03 in L alone gives 0.03 /
// 3 = 0.01. A size mismatch fails the test but does not stop it, so the loop stays within the
// shorter list; an empty `a` gives 0 instead of a division by zero.
double MeanAbsolute(const std::vector<double>& a, const std::vector<double>& b) {
    EXPECT_EQ(a.size(), b.size());
    double sum = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) sum += std::abs(a[i] - b[i]);
    return a.empty() ? 0 : sum / static_cast<double>(a.size());
}

// Runs a picture through print, inspect and BlurredLab. The stream and the preview have fixed
// names and are overwritten by each Print, so a test keeps the returned numbers, not the files,
// for later comparison.
class PrintedColours {
public:
    // Prints `file` and gives its blurred preview.
    std::vector<double> Print(const std::string& file, const std::vector<std::string>& extra = {}) {
        // Picture and paper are both 2:1, so filling without margins covers the sheet with
        // practically nothing cropped, and the same block shows the same part of the picture in
        // every print. The inspect call below names the same mode as the print.
        std::vector<std::string> print = {"print", file, "-o", directory_.File("out.prn"), "--paper", "20x10mm",
                                          "--margins", "0", "--scaling", "fill", "--mode", "fine", "-q"};
        print.insert(print.end(), extra.begin(), extra.end());
        EXPECT_EQ(RunInkband(print), host::kExitOk) << file;
        EXPECT_EQ(RunInkband({"inspect", directory_.File("out.prn"), "--png", directory_.File("out.png"), "--mode",
                              "fine", "-q"}),
                  host::kExitOk);
        return BlurredLab(directory_.File("out.png"));
    }
    std::string File(const std::string& name) const { return directory_.File(name); }

private:
    ScratchDirectory directory_;
};

// Each picture is printed twice with the same samples: with its profile it must match the
// reference, and without it must miss clearly. The second print shows that the comparison is fine
// enough to notice an ignored profile.
TEST(ColourProfilePrints, WideGamutPhotosPrintAsTheirSrgbTwin) {
    PrintedColours prints;
    const std::vector<std::uint8_t> srgb = ColourPatches(kWidth, kHeight);
    host::testing::WritePng(prints.File("srgb.png"), {.width = kWidth, .height = kHeight, .rows = srgb});
    const std::vector<double> reference = prints.Print(prints.File("srgb.png"));

    using Writer = std::function<void(const std::string&, const std::vector<std::uint8_t>&, const std::vector<std::uint8_t>&)>;
    const Writer jpeg = [](const std::string& path, const std::vector<std::uint8_t>& samples,
                           const std::vector<std::uint8_t>& profile) {
        host::testing::WriteJpeg(path, {.width = kWidth, .height = kHeight, .pixels = samples, .iccProfile = profile});
    };
    const Writer png = [](const std::string& path, const std::vector<std::uint8_t>& samples,
                          const std::vector<std::uint8_t>& profile) {
        host::testing::WritePng(path, {.width = kWidth, .height = kHeight, .rows = samples, .iccProfile = profile});
    };
    const Writer tiff = [](const std::string& path, const std::vector<std::uint8_t>& samples,
                           const std::vector<std::uint8_t>& profile) {
        host::testing::WriteTiff(path, {{.width = kWidth, .height = kHeight, .rows = samples, .iccProfile = profile}});
    };
    struct Case {
        const char* name;
        // A reference, so the writers have to outlive the cases. They are declared as Writer, not
        // auto, so that it binds to those objects and not to a temporary std::function.
        const Writer& write;
        TestSpace space;
    };
    for (const Case& test : {Case{"JPEG sRGB", jpeg, TestSpace::Srgb}, Case{"JPEG Adobe RGB", jpeg, TestSpace::AdobeRgb},
                             Case{"PNG Display P3", png, TestSpace::DisplayP3}, Case{"PNG Adobe RGB", png, TestSpace::AdobeRgb},
                             Case{"TIFF Adobe RGB", tiff, TestSpace::AdobeRgb},
                             Case{"TIFF Display P3", tiff, TestSpace::DisplayP3}}) {
        SCOPED_TRACE(test.name);
        // All cases reuse this path, and it has no extension, so the format has to be recognised
        // from the content.
        const std::string path = prints.File("photo");
        const std::vector<std::uint8_t> encoded = EncodeFromSrgb(test.space, srgb);
        test.write(path, encoded, RgbProfile(test.space));
        const double honoured = MeanAbsolute(prints.Print(path), reference);
        EXPECT_LE(honoured, kSameColours);
        // A picture without a profile is taken as sRGB, so leaving out an sRGB profile would
        // change nothing to measure.
        if (test.space == TestSpace::Srgb) continue;
        test.write(path, encoded, {});
        const double ignored = MeanAbsolute(prints.Print(path), reference);
        EXPECT_GE(ignored, kIgnoredAtLeast);
        // Ties the two distances together as well: if honoured came out at 0.006, ignored would
        // need 0.018, not just the fixed 0.015.
        EXPECT_GE(ignored, 3 * honoured);
    }
}

// The reference is an RGB picture of the same inks, computed by InkModelRgb and printed without a
// profile; the CMYK JPEG has to print like it once its own profile is applied.
TEST(ColourProfilePrints, CmykJpegWithAProfilePrintsAsItsRgbRendering) {
    PrintedColours prints;
    std::vector<std::uint8_t> cmyk;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const auto ramp = static_cast<std::uint8_t>(x * 255 / (kWidth - 1));
            // Four bands of 5 rows, in each of which one ink runs from 0 to 255 (column 13 gives
            // 13 * 255 / 39 = 85) while the others stay at 30, 0, 60 and 0.
            const int band = y * 4 / kHeight;
            cmyk.insert(cmyk.end(), {band == 0 ? ramp : std::uint8_t{30}, band == 1 ? ramp : std::uint8_t{0},
                                     band == 2 ? ramp : std::uint8_t{60}, band == 3 ? ramp : std::uint8_t{0}});
        }
    }
    host::testing::WritePng(prints.File("rendering.png"),
                            {.width = kWidth, .height = kHeight, .rows = host::testing::InkModelRgb(cmyk)});
    const std::vector<double> reference = prints.Print(prints.File("rendering.png"));
    // The JPEG gets its samples inverted, 255 for no ink, so the fixed 30 is written as 225. The
    // reference above is made from the uninverted values.
    std::vector<std::uint8_t> inverted(cmyk);
    for (std::uint8_t& sample : inverted) sample = static_cast<std::uint8_t>(255 - sample);
    const std::string path = prints.File("inks.jpg");
    host::testing::WriteJpeg(path, {.width = kWidth, .height = kHeight, .components = 4, .pixels = inverted,
                                    .iccProfile = host::testing::InkCmykProfile()});
    const double honoured = MeanAbsolute(prints.Print(path), reference);
    EXPECT_LE(honoured, kSameColours);
    host::testing::WriteJpeg(path, {.width = kWidth, .height = kHeight, .components = 4, .pixels = inverted});
    const double ignored = MeanAbsolute(prints.Print(path), reference);
    EXPECT_GE(ignored, kIgnoredAtLeast);
}

// A damaged profile prints exactly as no profile, and says so; the dry run
// names each page's profile and intent.
TEST(ColourProfilePrints, WarningsAndTheDryRunReport) {
    PrintedColours prints;
    const std::vector<std::uint8_t> srgb = ColourPatches(kWidth, kHeight);
    std::vector<std::uint8_t> damaged = RgbProfile(TestSpace::AdobeRgb);
    // Spares the first 128 bytes, the ICC header, so that the data still starts like a profile
    // while its tag table and everything after it are ruined.
    for (std::size_t i = 128; i < damaged.size(); ++i) damaged[i] = 0xEE;
    const std::string plain = prints.File("plain.tif"), broken = prints.File("broken.tif"), wide = prints.File("wide.jpg");
    host::testing::WriteTiff(plain, {{.width = kWidth, .height = kHeight, .rows = srgb}});
    host::testing::WriteTiff(broken, {{.width = kWidth, .height = kHeight, .rows = srgb, .iccProfile = damaged}});
    host::testing::WriteJpeg(wide, {.width = kWidth, .height = kHeight, .pixels = srgb,
                                    .iccProfile = RgbProfile(TestSpace::AdobeRgb)});

    // These two prints assert instead of expect, because the comparison of their streams below
    // means nothing unless both succeeded.
    ASSERT_EQ(RunInkband({"print", plain, "-o", prints.File("plain.prn"), "--paper", "a6", "-q"}), host::kExitOk);
    // Runs without -q, since the warning on stderr is part of what is checked.
    const InkbandRun run = RunInkbandCapturing({"print", broken, "-o", prints.File("broken.prn"), "--paper", "a6"});
    ASSERT_EQ(run.code, host::kExitOk) << run.err;
    EXPECT_NE(run.err.find("warning: " + broken + ": embedded colour profile ignored, the page prints as sRGB: it is damaged"),
              std::string::npos)
        << run.err;
    // Both files hold the same samples, so identical streams show that the damaged profile had no
    // influence on the print, not even a small one.
    EXPECT_EQ(host::testing::ReadFile(prints.File("broken.prn")), host::testing::ReadFile(prints.File("plain.prn")));

    // One run covers the three outcomes: a profile used, a profile ignored and no profile. The
    // explicit intent must show up in the first one's line.
    const InkbandRun dry = RunInkbandCapturing({"print", wide, broken, plain, "--dry-run", "--paper", "a6", "--intent",
                                                "relative"});
    ASSERT_EQ(dry.code, host::kExitOk) << dry.err;
    EXPECT_NE(dry.out.find("  colour: profile \"test Adobe RGB (1998)\", converted to sRGB relative\n"), std::string::npos)
        << dry.out;
    // Searched for as one string across the line break, so the warning has to follow directly
    // below the colour line of its own page.
    EXPECT_NE(dry.out.find("  colour: profile ignored: taken as sRGB\n  warning: embedded colour profile ignored"),
              std::string::npos)
        << dry.out;
    EXPECT_NE(dry.out.find("  colour: no profile: taken as sRGB\n"), std::string::npos) << dry.out;
    // auto: perceptual for a photo.
    const InkbandRun autoIntent = RunInkbandCapturing({"print", wide, "--dry-run", "--paper", "a6"});
    EXPECT_NE(autoIntent.out.find("converted to sRGB perceptual"), std::string::npos) << autoIntent.out;
    // An unknown intent is a usage error, even in a dry run and with a readable picture.
    EXPECT_EQ(RunInkband({"print", wide, "--dry-run", "--intent", "vivid", "-q"}), host::kExitUsage);
}

}  // namespace
}  // namespace inkband::cli::testing
