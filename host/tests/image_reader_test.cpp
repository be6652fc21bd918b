/*
 * Writes small image files into a scratch directory, reads them through ReadImage and compares the
 * pixels or the error. Good files must come back as 8-bit RGB whatever their kind. Bad ones must
 * throw a HostError with the right exit code and a message that names both the file and the
 * reason.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/image_reader.h"
#include "image/png_file.h"
#include "inkband/host_error.h"
#include "test_images.h"

namespace inkband::host::testing {
namespace {

// Every PNM kind, as a 2 x 1 image: its two pixels' RGB.
TEST(PnmImages, EveryKindReadsAsRgb) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::uint8_t> rgb;
    };
    // In a bitmap a 1 is black, so 0x40, bits 01 at the front, reads as white then black. Other
    // samples are scaled to 255: 15 of 15 gives 255, and 0x8000 of 65535 is 127.502, which has to
    // round up to 128. The 16-bit case passes its length because its data holds a zero byte, where
    // a plain C string would end.
    const Case cases[] = {
        {"plain bitmap", "P1\n# comment\n2 1\n10", {0, 0, 0, 255, 255, 255}},
        {"plain grey", "P2 2 1 15\n0 15\n", {0, 0, 0, 255, 255, 255}},
        {"plain colour", "P3\n2 1\n255\n255 0 0  0 0 255\n", {255, 0, 0, 0, 0, 255}},
        {"raw bitmap", std::string("P4\n2 1\n") + '\x40', {255, 255, 255, 0, 0, 0}},
        {"raw grey 16-bit", std::string("P5\n2 1\n65535\n\xFF\xFF\x80\x00", 18), {255, 255, 255, 128, 128, 128}},
        {"raw colour", std::string("P6\n2 1\n255\n\x01\x02\x03\x04\x05\x06"), {1, 2, 3, 4, 5, 6}},
    };
    ScratchDirectory directory;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case overwrites the same file, so the trace name above is what tells a failure's
        // case.
        WriteFile(directory.File("image.pnm"), test.file);
        const RgbImage image = ReadImage(directory.File("image.pnm"));
        EXPECT_EQ(image.width, 2);
        EXPECT_EQ(image.height, 1);
        EXPECT_EQ(image.pixels, test.rgb);
    }
}

TEST(PngImages, WrittenAndReadBack) {
    ScratchDirectory directory;
    const std::vector<std::uint8_t> pixels = {10, 20, 30, 40, 50, 60};
    // Three channels for 2 x 1 pixels, hence the six values, all different so that swapped
    // channels or pixels would show.
    WritePng(directory.File("image.png"), 2, 1, 3, pixels);
    const RgbImage image = ReadImage(directory.File("image.png"));
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.pixels, pixels);
}

TEST(ImageErrors, NameTheFileAndTheReasonWithTheKindsCode) {
    ScratchDirectory directory;
    WritePng(directory.File("good.png"), 4, 4, 1, std::vector<std::uint8_t>(16, 7));
    const std::vector<std::uint8_t> good = ReadFile(directory.File("good.png"));
    // Half of a valid PNG keeps the signature that marks it as one, so the failure comes from
    // reading the image and not from an unknown format.
    WriteFile(directory.File("cut.png"), std::string(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)));
    struct Case {
        const char* name;
        std::string content;  // empty: the file is not created
        ExitCode code;
        const char* message;
    };
    // The two empty contents differ: missing.png never exists, while cut.png was written above.
    // huge.pgm has numbers that can be read but a size that is refused; vast.pgm already fails on
    // the number itself.
    const Case cases[] = {
        {"missing.png", "", kExitIo, "cannot open image"},
        {"cut.png", "", kExitBadImage, "cannot read PNG image"},
        {"text.txt", "hello", kExitUnsupported, "unsupported image format"},
        {"short.ppm", "P6\n4 4\n255\n\x01\x02", kExitTruncated, "truncated pixel data"},
        {"header.ppm", "P6\n4 ", kExitTruncated, "truncated header"},
        {"zero.pgm", "P2 0 3 255\n", kExitEmpty, "no pixels (0 x 3)"},
        {"huge.pgm", "P5 100000 100000 255\n", kExitTooLarge, "unsupported size 100000 x 100000"},
        {"vast.pgm", "P5 100000000 1 255\n", kExitTooLarge, "number too large"},
        {"maxval.pgm", "P2 1 1 0\n0\n", kExitBadImage, "maxval"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        if (!test.content.empty()) WriteFile(directory.File(test.name), test.content);
        try {
            ReadImage(directory.File(test.name));
            // Reached only if nothing was thrown. An exception of another type is not caught here
            // and fails the test.
            ADD_FAILURE() << "read without error";
        } catch (const HostError& error) {
            EXPECT_EQ(error.code(), test.code);
            // Only a part of the message is compared, so its wording around the reason and the
            // file name can change freely.
            EXPECT_NE(std::string(error.what()).find(test.message), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(test.name), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace inkband::host::testing
