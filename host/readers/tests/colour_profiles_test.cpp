// Embedded colour profiles: the same colours stored in sRGB, Adobe RGB and
// Display P3 (and as CMYK of a known ink model) read back as the same sRGB;
// damaged, mismatched and oversized profiles are ignored with a warning.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "colour_conversion.h"
#include "inkband/readers/document.h"
#include "noise.h"
#include "scratch_files.h"
#include "test_profiles.h"
#include "write_jpeg.h"
#include "write_png.h"
#include "write_tiff.h"

namespace inkband::host::testing {
namespace {

// At 32 by 16 a page has 512 pixels, or 1536 bytes as 8-bit RGB. The loops that build samples by
// hand count on width times height.
constexpr int kWidth = 32;
constexpr int kHeight = 16;
// Mean levels a read may differ from the sRGB it encodes: rounding of the
// encoding and of the conversion back (JPEG adds its own loss).
constexpr double kConvertedWithin = 1.5;
// What ignoring a wide-gamut profile costs at the least, on these patches.
constexpr double kIgnoredAtLeast = 8;

// Turns samples from the machine's order into the big-endian order PNG stores, by swapping the two
// bytes of each pair, which takes the machine to be little-endian: the sample 0x1234 lies in
// memory as 34 12 and leaves as 12 34. With `bigEndian` false the bytes come back unchanged, as
// 8-bit samples must.
std::vector<std::uint8_t> ToBytes16(const std::vector<std::uint8_t>& native, bool bigEndian) {
    if (!bigEndian) return native;
    std::vector<std::uint8_t> swapped(native);
    for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    return swapped;
}

// Writes `samples` (8-bit RGB, or 16-bit in the machine's order) with
// `profile` in one format.
using RgbWriter = std::function<void(const std::string& path, const std::vector<std::uint8_t>& samples, int bits,
                                     const std::vector<std::uint8_t>& profile)>;

// The bit depth goes unnamed because it has no effect here: `samples` must already be 8-bit RGB.
void WriteRgbJpeg(const std::string& path, const std::vector<std::uint8_t>& samples, int,
                  const std::vector<std::uint8_t>& profile) {
    WriteJpeg(path, {.width = kWidth, .height = kHeight, .pixels = samples, .iccProfile = profile});
}

void WriteRgbPng(const std::string& path, const std::vector<std::uint8_t>& samples, int bits,
                 const std::vector<std::uint8_t>& profile) {
    // The depth decides the swap as well: 16-bit samples are turned big-endian, while 8-bit ones
    // pass through untouched.
    WritePng(path, {.width = kWidth, .height = kHeight, .bitDepth = bits, .rows = ToBytes16(samples, bits == 16),
                    .iccProfile = profile});
}

void WriteRgbTiff(const std::string& path, const std::vector<std::uint8_t>& samples, int bits,
                  const std::vector<std::uint8_t>& profile) {
    // Unlike for PNG, 16-bit samples are handed over in the machine's own order, without a swap.
    WriteTiff(path, {{.width = kWidth, .height = kHeight, .bitsPerSample = bits, .rows = samples,
                      .iccProfile = profile}});
}

struct Read {
    std::vector<std::uint8_t> rows;
    PageInfo info;
};

Read ReadPage(const std::string& path, RenderingIntent intent = RenderingIntent::Perceptual) {
    PageOptions options;
    options.intent = intent;
    // CMYK pages then arrive as RGB too, so that their rows can be compared with the ink model's
    // RGB byte for byte.
    options.cmykAsRgb = true;
    auto page = OpenDocument(path)->OpenPage(0, options);
    // A braced list is evaluated from left to right, so the info is taken after all rows have been
    // read and the two describe the same finished read.
    Read read{ReadAllRows(*page), page->Info()};
    return read;
}

// Each case encodes the same sRGB patches into a wider space, stores them with that space's
// profile and expects the patches back. The second read of each case is the control: the same
// samples without the profile must miss by a clear margin, or the first comparison would prove
// nothing.
TEST(ColourProfiles, WideGamutEncodingsReadBackAsTheSameSrgb) {
    struct Case {
        const char* name;
        RgbWriter write;
        int bits;
        TestSpace space;
    };
    const Case cases[] = {
        {"JPEG Adobe RGB", WriteRgbJpeg, 8, TestSpace::AdobeRgb},
        {"JPEG Display P3", WriteRgbJpeg, 8, TestSpace::DisplayP3},
        {"PNG Adobe RGB", WriteRgbPng, 8, TestSpace::AdobeRgb},
        {"PNG Display P3 16-bit", WriteRgbPng, 16, TestSpace::DisplayP3},
        {"TIFF Adobe RGB 16-bit", WriteRgbTiff, 16, TestSpace::AdobeRgb},
        {"TIFF Display P3", WriteRgbTiff, 8, TestSpace::DisplayP3},
    };
    const std::vector<std::uint8_t> srgb = ColourPatches(kWidth, kHeight);
    ScratchDirectory directory;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The name has no extension and serves every case, each write replacing the last file, so
        // nothing in it tells JPEG, PNG and TIFF apart.
        const std::string path = directory.File("photo");
        const std::vector<std::uint8_t> encoded = EncodeFromSrgb(test.space, srgb, test.bits);
        test.write(path, encoded, test.bits, RgbProfile(test.space));
        const Read read = ReadPage(path);
        EXPECT_EQ(read.info.format, PixelFormat::Rgb);
        // The profile is reported by its description, and those of the test profiles contain "test
        // ", so a match shows that the embedded profile was the one used.
        EXPECT_NE(read.info.colour.profile.find("test "), std::string::npos) << read.info.colour.profile;
        EXPECT_EQ(read.info.colour.intent, RenderingIntent::Perceptual);
        EXPECT_TRUE(read.info.colour.warnings.empty());
        EXPECT_LE(MeanDifference(read.rows, srgb), kConvertedWithin);

        // Without the profile the same samples are taken as sRGB.
        test.write(path, encoded, test.bits, {});
        const Read ignored = ReadPage(path);
        EXPECT_TRUE(ignored.info.colour.profile.empty());
        EXPECT_GE(MeanDifference(ignored.rows, srgb), kIgnoredAtLeast);
    }
}

// 16-bit samples are converted before they are reduced: dark greens of
// Adobe RGB one 16-bit step apart in the file would otherwise merge or band.
TEST(ColourProfiles, SixteenBitSamplesAreConvertedAtSixteenBits) {
    std::vector<std::uint8_t> srgb;
    for (int x = 0; x < kWidth * kHeight; ++x) {
        // Red and blue run through 0 to 63 and green through 40 to 103, eight times over the 512
        // pixels. Pixel 70, for instance, has level 6 and becomes (6, 46, 6).
        const auto level = static_cast<std::uint8_t>(x % 64);
        srgb.insert(srgb.end(), {level, static_cast<std::uint8_t>(level + 40), level});
    }
    ScratchDirectory directory;
    const std::string path = directory.File("deep.tif");
    WriteRgbTiff(path, EncodeFromSrgb(TestSpace::AdobeRgb, srgb, 16), 16, RgbProfile(TestSpace::AdobeRgb));
    const Read deep = ReadPage(path);
    WriteRgbTiff(path, EncodeFromSrgb(TestSpace::AdobeRgb, srgb, 8), 8, RgbProfile(TestSpace::AdobeRgb));
    const Read shallow = ReadPage(path);
    EXPECT_LE(MeanDifference(deep.rows, srgb), 0.6);
    // The bound above could be met by a reader that reduces to 8 bits first. Being strictly closer
    // than the 8-bit file of the same colours is what shows that the extra bits reached the
    // conversion.
    EXPECT_LT(MeanDifference(deep.rows, srgb), MeanDifference(shallow.rows, srgb));
}

// Alpha rides along the conversion (lcms copies it, 16 bits to 8) and is
// laid on white after it, as without a profile.
TEST(ColourProfiles, TransparencyIsLaidOnWhiteAfterTheConversion) {
    const std::vector<std::uint8_t> srgb = ColourPatches(kWidth, kHeight);
    const std::vector<std::uint8_t> wide = EncodeFromSrgb(TestSpace::AdobeRgb, srgb, 16);
    std::vector<std::uint8_t> srgbAlpha, wideAlpha;  // 8-bit RGBA; 16-bit RGBA, big-endian
    for (std::size_t i = 0; i < srgb.size() / 3; ++i) {
        // Opaque, half transparent and fully transparent pixels take turns, so that each kind
        // meets many different colours.
        const auto alpha = static_cast<std::uint8_t>(i % 3 == 0 ? 255 : i % 3 == 1 ? 128 : 0);
        srgbAlpha.insert(srgbAlpha.end(), {srgb[3 * i], srgb[3 * i + 1], srgb[3 * i + 2], alpha});
        for (std::size_t c = 0; c < 3; ++c) {
            std::uint16_t sample;
            // Copying the two bytes out avoids reading a byte buffer through a 16-bit pointer. The
            // shifts that follow then write the high byte first whatever the machine's order.
            std::memcpy(&sample, &wide[2 * (3 * i + c)], 2);
            wideAlpha.insert(wideAlpha.end(), {static_cast<std::uint8_t>(sample >> 8), static_cast<std::uint8_t>(sample)});
        }
        // Repeating the byte scales 8 bits to 16 exactly: 128 becomes 0x8080, which is 128 * 257 =
        // 32896, and 255 becomes 65535. Both files thus hold the same transparency.
        wideAlpha.insert(wideAlpha.end(), {alpha, alpha});  // alpha * 257
    }
    ScratchDirectory directory;
    WritePng(directory.File("srgb.png"), {.width = kWidth, .height = kHeight, .colourType = 6, .rows = srgbAlpha});
    WritePng(directory.File("wide.png"), {.width = kWidth, .height = kHeight, .colourType = 6, .bitDepth = 16,
                                          .rows = wideAlpha, .iccProfile = RgbProfile(TestSpace::AdobeRgb)});
    const Read wideRead = ReadPage(directory.File("wide.png"));
    EXPECT_EQ(wideRead.info.colour.profile, "test Adobe RGB (1998)");
    // The reference is read through the same reader rather than computed here, so the laying on
    // white is common to both sides and what remains is the difference made by the conversion.
    EXPECT_LE(MeanDifference(wideRead.rows, ReadPage(directory.File("srgb.png")).rows), 0.6);
}

TEST(ColourProfiles, CmykWithAProfilePrintsItsInkModel) {
    std::vector<std::uint8_t> cmyk;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        // The ramp climbs from 0 to 254 over the whole page, while the ink that follows it changes
        // every 64 pixels, or two rows. The first band takes cyan from 0 to 31; cyan's second
        // turn, from pixel 256, takes it from 127 to 158. Inks not on the ramp stay at 0, 40, 0
        // and 20.
        const auto ramp = static_cast<std::uint8_t>(i * 255 / (kWidth * kHeight));
        const int patch = (i / 64) % 4;
        cmyk.insert(cmyk.end(), {patch == 0 ? ramp : std::uint8_t{0}, patch == 1 ? ramp : std::uint8_t{40},
                                 patch == 2 ? ramp : std::uint8_t{0}, patch == 3 ? ramp : std::uint8_t{20}});
    }
    // Computed from the inks before they are inverted, so that one expectation serves both files.
    const std::vector<std::uint8_t> expected = InkModelRgb(cmyk);
    std::vector<std::uint8_t> inverted(cmyk);
    // An ink of 40 is stored as 215, and no ink as 255.
    for (std::uint8_t& sample : inverted) sample = static_cast<std::uint8_t>(255 - sample);
    ScratchDirectory directory;
    const std::vector<std::uint8_t> profile = InkCmykProfile();
    struct Case {
        const char* name;
        std::function<void(const std::string&, const std::vector<std::uint8_t>&)> write;
        double within;
    };
    const Case cases[] = {
        // libjpeg writes CMYK inverted, with the Adobe marker that says so.
        {"JPEG, Adobe-inverted",
         [&](const std::string& path, const std::vector<std::uint8_t>& icc) {
             WriteJpeg(path, {.width = kWidth, .height = kHeight, .components = 4, .pixels = inverted,
                              .iccProfile = icc});
         },
         2.5},
        {"TIFF",
         [&](const std::string& path, const std::vector<std::uint8_t>& icc) {
             WriteTiff(path, {{.width = kWidth, .height = kHeight, .photometric = PHOTOMETRIC_SEPARATED,
                               .samplesPerPixel = 4, .rows = cmyk, .iccProfile = icc}});
         },
         1.5},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = directory.File("inks");
        test.write(path, profile);
        const Read read = ReadPage(path);
        EXPECT_EQ(read.info.format, PixelFormat::Rgb);
        EXPECT_EQ(read.info.colour.profile, "test ink CMYK");
        EXPECT_LE(MeanDifference(read.rows, expected), test.within);
        test.write(path, {});
        // The control again: without the profile the generic conversion must land well away from
        // the ink model, so a reader that dropped the profile could not pass above.
        EXPECT_GE(MeanDifference(ReadPage(path).rows, expected), kIgnoredAtLeast);
    }
}

// A profile that cannot be used leaves the page as it would print without
// one, with a warning that says why; never an error.
TEST(ColourProfiles, UnusableProfilesAreIgnoredWithAWarning) {
    const std::vector<std::uint8_t> srgb = ColourPatches(kWidth, kHeight);
    const std::vector<std::uint8_t> adobe = RgbProfile(TestSpace::AdobeRgb);
    std::vector<std::uint8_t> damaged(adobe);
    // The first 128 bytes are the ICC header, which stays whole, so the damage shows only once the
    // profile's contents are read.
    std::memset(damaged.data() + 128, 0xEE, damaged.size() - 128);  // the tag table and tags
    std::vector<std::uint8_t> oversized = RgbProfile(TestSpace::Srgb);
    oversized.resize(kMaxProfileBytes + 4);  // ICC sizes are whole 4-byte words
    // A usable profile but for its size; the header says the size, as libpng checks.
    const auto size = static_cast<std::uint32_t>(oversized.size());
    // The size goes big-endian into the first four bytes of the header: the shifts are 24, 16, 8
    // and 0, so 0x01020304 would be stored as 01 02 03 04.
    for (int i = 0; i < 4; ++i) oversized[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (24 - 8 * i));
    struct Case {
        const char* name;
        std::function<void(const std::string&)> write;
        const char* warning;  // a part of it
    };
    const Case cases[] = {
        {"damaged, JPEG", [&](const std::string& path) { WriteRgbJpeg(path, srgb, 8, damaged); }, "damaged"},
        {"damaged, TIFF", [&](const std::string& path) { WriteRgbTiff(path, srgb, 8, damaged); }, "damaged"},
        {"markers missing, JPEG",
         [&](const std::string& path) {
             std::vector<std::uint8_t> big(adobe);
             // A JPEG segment holds at most 65533 bytes after its length, and the ICC label and
             // numbering take 14 of them, which leaves 65519 for the profile. Three times that
             // needs several markers, so one can be cut and the others remain. The padding is
             // zeros behind a profile that is otherwise whole.
             big.resize(3 * 65519, 0);
             WriteJpeg(path, {.width = kWidth, .height = kHeight, .pixels = srgb, .iccProfile = big,
                              .iccMarkersCut = 1});
         },
         "incomplete"},
        {"CMYK profile on RGB samples, TIFF",
         [&](const std::string& path) { WriteRgbTiff(path, srgb, 8, InkCmykProfile()); }, "CMYK profile"},
        {"RGB profile on grey samples, JPEG",
         [&](const std::string& path) {
             WriteJpeg(path, {.width = kWidth, .height = kHeight, .components = 1,
                              .pixels = std::vector<std::uint8_t>(kWidth * kHeight, 90), .iccProfile = adobe});
         },
         "RGB profile"},
        {"oversized, JPEG", [&](const std::string& path) { WriteRgbJpeg(path, srgb, 8, oversized); }, "larger than"},
        {"oversized, TIFF", [&](const std::string& path) { WriteRgbTiff(path, srgb, 8, oversized); }, "larger than"},
        {"oversized, PNG", [&](const std::string& path) { WriteRgbPng(path, srgb, 8, oversized); }, "larger than"},
    };
    ScratchDirectory directory;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = directory.File("photo");
        test.write(path);
        const Read read = ReadPage(path);
        EXPECT_TRUE(read.info.colour.profile.empty());
        EXPECT_FALSE(read.info.colour.intent.has_value());
        // An assertion rather than an expectation, since the next line reads the first warning and
        // must not run on an empty list.
        ASSERT_EQ(read.info.colour.warnings.size(), 1u);
        EXPECT_NE(read.info.colour.warnings[0].find(test.warning), std::string::npos) << read.info.colour.warnings[0];
        // The grey case has one byte a pixel and was not made from the patches, so only RGB pages
        // are compared. With no conversion to allow for, the bound is tighter than for converted
        // pages.
        if (read.info.format == PixelFormat::Rgb) {
            EXPECT_LE(MeanDifference(read.rows, srgb), 1.0);
        }
    }
}

// PNG's own ways of saying: an sRGB chunk is sRGB as it is; gAMA and cHRM
// without a profile make one.
TEST(ColourProfiles, PngGammaAndPrimariesWithoutAProfile) {
    const std::vector<std::uint8_t> srgb = ColourPatches(kWidth, kHeight);
    const std::vector<std::uint8_t> adobe = EncodeFromSrgb(TestSpace::AdobeRgb, srgb);
    ScratchDirectory directory;
    const std::string path = directory.File("chunks.png");
    // In the order of the cHRM chunk: x and y of the white point, then of red, green and blue.
    const std::vector<double> adobePrimaries = {0.3127, 0.3290, 0.64, 0.33, 0.21, 0.71, 0.15, 0.06};
    // gAMA holds the encoding exponent, the inverse of Adobe RGB's 563/256, or about 2.2. 256/563
    // is 0.45471 to five places, the figure the description below repeats.
    WritePng(path, {.width = kWidth, .height = kHeight, .rows = adobe, .gamma = 256.0 / 563.0,
                    .chromaticities = adobePrimaries});
    Read read = ReadPage(path);
    EXPECT_EQ(read.info.colour.profile, "PNG gAMA 0.45471 with its cHRM primaries");
    EXPECT_LE(MeanDifference(read.rows, srgb), kConvertedWithin);

    WritePng(path, {.width = kWidth, .height = kHeight, .rows = srgb, .srgbChunk = true, .gamma = 0.45455});
    read = ReadPage(path);
    EXPECT_TRUE(read.info.colour.profile.empty());
    // Equality, not a tolerance: with the sRGB chunk the samples must pass through untouched,
    // although a gAMA chunk stands beside it.
    EXPECT_EQ(read.rows, srgb);
}

TEST(ColourProfiles, TheIntentAskedIsTheIntentUsed) {
    ScratchDirectory directory;
    const std::string path = directory.File("photo.jpg");
    WriteRgbJpeg(path, ColourPatches(kWidth, kHeight), 8, RgbProfile(TestSpace::DisplayP3));
    for (const RenderingIntent intent : {RenderingIntent::Perceptual, RenderingIntent::Relative,
                                         RenderingIntent::RelativeBpc, RenderingIntent::Saturation,
                                         RenderingIntent::Absolute}) {
        SCOPED_TRACE(IntentName(intent));
        // The reported intent is optional and stays unset when a profile is ignored, so this also
        // fails if the profile was not used. The pixels are not compared.
        EXPECT_EQ(ReadPage(path, intent).info.colour.intent, intent);
    }
}

// 8-bit RGB of matrix-shaper profiles takes a path of its own, several
// times quicker than lcms's transform; it must say what lcms says.
TEST(ColourProfiles, TheMatrixShaperPathAgreesWithLcms) {
    std::vector<std::uint8_t> pixels = Noise(3 * 20000);
    // Noise alone might miss some levels. These 256 pixels take every channel through all of 0 to
    // 255, blue downwards, so both ends of each curve are tried.
    for (int v = 0; v < 256; ++v) pixels.insert(pixels.end(), {std::uint8_t(v), std::uint8_t(v), std::uint8_t(255 - v)});
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    for (const TestSpace space : {TestSpace::Srgb, TestSpace::AdobeRgb, TestSpace::DisplayP3}) {
        for (const RenderingIntent intent : {RenderingIntent::Perceptual, RenderingIntent::RelativeBpc}) {
            const std::vector<std::uint8_t> bytes = RgbProfile(space);
            ColourConversions conversions;
            PageColour colour;
            const auto converter = conversions.Converter(bytes, SampleLayout{}, intent, colour);
            ASSERT_TRUE(converter);
            // Without this the comparison could pass by setting lcms against itself.
            EXPECT_TRUE(converter->MatrixShaperPath());
            std::vector<std::uint8_t> ours(pixels.size()), theirs(pixels.size());
            converter->Convert(pixels.data(), ours.data(), pixels.size() / 3);
            cmsHPROFILE source = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
            // One reference serves both intents: a matrix-shaper profile has a single set of
            // curves and primaries, not a table for each intent, so the same numbers are expected
            // of either.
            cmsHTRANSFORM transform = cmsCreateTransform(source, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
            cmsDoTransform(transform, pixels.data(), theirs.data(), static_cast<cmsUInt32Number>(pixels.size() / 3));
            cmsDeleteTransform(transform);
            cmsCloseProfile(source);
            int worst = 0;
            // The largest difference of any single byte, not the mean, so one bad level among
            // 60768 bytes is enough to fail.
            for (std::size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(int{ours[i]} - int{theirs[i]}));
            EXPECT_LE(worst, 1) << IntentName(intent);
        }
    }
    // Shared by all six rounds, so it is closed only after the last transform is gone.
    cmsCloseProfile(srgb);
}

}  // namespace
}  // namespace inkband::host::testing
