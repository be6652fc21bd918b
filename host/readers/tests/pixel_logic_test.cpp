// The readers' own logic, apart from any file format: size limits, format
// signatures, orientations, EXIF parsing and sample conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "exif_orientation.h"
#include "inkband/readers/cmyk_to_rgb.h"
#include "inkband/readers/format_sniffing.h"
#include "inkband/readers/size_limits.h"
#include "orientation.h"
#include "pixel_conversion.h"
#include "scratch_files.h"
#include "sequential_page_reader.h"

namespace inkband::host::testing {
namespace {

TEST(SizeLimits, RefuseEmptyAndOversizedDimensions) {
    struct Case {
        std::int64_t width, height;
        std::optional<ReadError::Kind> error;
    };
    // The first five rows pin the two limits apart. At the widest permitted side, 2684 rows pass
    // and 2685 do not, so only the pixel count can refuse the latter; one step past the side limit
    // with a single row fails on the side alone. Zero and negative dimensions count as Empty, not
    // as TooLarge.
    const Case cases[] = {
        {1, 1, std::nullopt},
        {kMaxImageSide, 2684, std::nullopt},  // just under the pixel limit
        {kMaxImageSide, 2685, ReadError::Kind::TooLarge},
        {kMaxImageSide + 1, 1, ReadError::Kind::TooLarge},
        {1, kMaxImageSide + 1, ReadError::Kind::TooLarge},
        {100000, 100000, ReadError::Kind::TooLarge},
        {0, 10, ReadError::Kind::Empty},
        {10, -1, ReadError::Kind::Empty},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.width) + " x " + std::to_string(test.height));
        try {
            CheckImageSize("image.png", test.width, test.height);
            // Reached only when the check did not throw, so a case that expects an error fails
            // here. In the handler, a case that expects none fails too, because an empty optional
            // never equals a kind.
            EXPECT_FALSE(test.error);
        } catch (const ReadError& error) {
            EXPECT_EQ(error.kind(), test.error);
            EXPECT_NE(std::string(error.what()).find("image.png"), std::string::npos);
        }
    }
}

TEST(FormatSniffing, SignaturesNotNames) {
    struct Case {
        // Signatures holding NUL bytes are built with an explicit length: "II*\0" given as a plain
        // literal would stop at the NUL and be tested as three bytes.
        std::string head;
        std::optional<DocumentFormat> format;
    };
    const Case cases[] = {
        {"%PDF-1.7\n", DocumentFormat::Pdf},
        {std::string(300, ' ') + "%PDF-1.4", DocumentFormat::Pdf},  // junk before the header
        {"\xff\xd8\xff\xe0", DocumentFormat::Jpeg},
        {"\x89PNG\r\n\x1a\n", DocumentFormat::Png},
        {std::string("II*\0", 4), DocumentFormat::Tiff},
        {std::string("MM\0*", 4), DocumentFormat::Tiff},
        {std::string("II+\0", 4), DocumentFormat::Tiff},
        {"\x89PNG\r\n", std::nullopt},  // cut signature
        {"P6\n1 1\n255\n", DocumentFormat::Pnm},
        {"P1\n", DocumentFormat::Pnm},
        {"P6 1 1 255\n%PDF-", DocumentFormat::Pnm},  // samples that spell a PDF header
        {"P7\nWIDTH 1\n", std::nullopt},                // PAM, which the readers do not decode
        {"P", std::nullopt},
        {"Plain text", std::nullopt},
        {"GIF89a", std::nullopt},
        {std::string("RIFF\x10\0\0\0WEBP", 12), std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.head.substr(0, 12));
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(test.head.data());
        EXPECT_EQ(SniffFormat(bytes, test.head.size()), test.format);
    }
}

// A grey page held in memory, for the orientation wrapper.
class MemoryPage final : public SequentialPageReader {
public:
    // The height follows from the data: six pixels at width 3 make two rows. The width must not be
    // zero and should divide the pixel count, as a remainder would be dropped. The base class is
    // built before pixels_, so the size is taken from the parameter and not from the member.
    MemoryPage(int width, const std::string& pixels)
        : SequentialPageReader(Grey(width, static_cast<int>(pixels.size()) / width)), pixels_(pixels) {}

    std::uint64_t WorkingBytes() const override { return 0; }

private:
    static PageInfo Grey(int width, int height) {
        PageInfo info;
        info.width = width;
        info.height = height;
        // The two resolutions differ so that a quarter turn which forgets to swap them shows up in
        // the orientation test.
        info.dpiX = 100;
        info.dpiY = 200;
        info.format = PixelFormat::Grey;
        return info;
    }
    // Rows are one byte per pixel and packed, so the source offset is RowsRead() times the width.
    // This relies on RowsRead() still being the number of rows delivered before this call.
    void DecodeRows(int count, std::uint8_t* out) override {
        const auto width = static_cast<std::size_t>(Info().width);
        std::memcpy(out, pixels_.data() + static_cast<std::size_t>(RowsRead()) * width,
                    static_cast<std::size_t>(count) * width);
    }
    std::string pixels_;
};

TEST(Orientation, EveryValueTurnsTheStoredPicture) {
    // Stored: "abc" above "def"; expected rows as seen.
    const std::vector<std::string> expected[] = {
        {"abc", "def"}, {"cba", "fed"}, {"fed", "cba"}, {"def", "abc"},
        {"ad", "be", "cf"}, {"da", "eb", "fc"}, {"fc", "eb", "da"}, {"cf", "be", "ad"},
    };
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        // Each orientation gets a fresh page, since rows are read forward and the loop below uses
        // them up. Orientation 6, for example, turns the 3 x 2 picture into the 2 x 3 rows "da",
        // "eb", "fc".
        auto page = ApplyOrientation(std::make_unique<MemoryPage>(3, "abcdef"), orientation);
        const std::vector<std::string>& rows = expected[orientation - 1];
        // These must stop the test on failure: the buffers below are sized from the expected rows,
        // and a page wider than expected would write past them.
        ASSERT_EQ(page->Info().width, static_cast<int>(rows[0].size()));
        ASSERT_EQ(page->Info().height, static_cast<int>(rows.size()));
        EXPECT_EQ(page->Info().dpiX, SwapsAxes(orientation) ? 200 : 100);
        // Row by row, as a printer pulls them.
        for (const std::string& row : rows) {
            std::string got(row.size(), '?');
            page->ReadRows(1, reinterpret_cast<std::uint8_t*>(got.data()));
            EXPECT_EQ(got, row);
        }
        std::uint8_t extra = 0;
        EXPECT_THROW(page->ReadRows(1, &extra), std::out_of_range);
    }
}

// Builds a 28-byte block: the EXIF prefix, an 8-byte TIFF header whose offset 8 points right
// behind itself, and a directory of one orientation entry. Offsets count from the TIFF header, not
// from the prefix.
std::string ExifBlock(bool bigEndian, std::uint16_t type, std::uint16_t value) {
    const auto u16 = [bigEndian](unsigned v) {
        const char high = static_cast<char>(v >> 8), low = static_cast<char>(v & 0xFF);
        return bigEndian ? std::string{high, low} : std::string{low, high};
    };
    std::string block = std::string("Exif\0\0", 6) + (bigEndian ? std::string("MM\0*", 4) : std::string("II*\0", 4));
    block += bigEndian ? std::string("\0\0\0\x08", 4) : std::string("\x08\0\0\0", 4);
    block += u16(1) + u16(0x0112) + u16(type) + (bigEndian ? std::string("\0\0\0\x01", 4)
                                                                 : std::string("\x01\0\0\0", 4));
    // A short fills the first two bytes of the four-byte value field in either byte order, and the
    // rest is padding. Read as a big-endian long, 6 would become 0x00060000.
    block += u16(value) + u16(0);
    return block;
}

TEST(ExifOrientationTag, ReadInBothByteOrdersAndIgnoredWhenMalformed) {
    struct Case {
        const char* name;
        std::string block;
        int orientation;
    };
    // Cutting three bytes off this block removes the padding and the low byte of the value, so the
    // entry is announced but incomplete. Malformed blocks are expected to give 1, the upright
    // orientation, and not an error.
    const std::string good = ExifBlock(true, 3, 6);
    const Case cases[] = {
        {"big-endian", good, 6},
        {"little-endian", ExifBlock(false, 3, 8), 8},
        {"not a short", ExifBlock(true, 4, 6), 1},
        {"out of range", ExifBlock(true, 3, 9), 1},
        {"directory cut off", good.substr(0, good.size() - 3), 1},
        {"not EXIF", std::string("XMP\0<x:xmpmeta>", 15), 1},
        {"empty", "", 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(ExifOrientation(reinterpret_cast<const std::uint8_t*>(test.block.data()), test.block.size()),
                  test.orientation);
    }
}

TEST(SampleConversions, RoundAndLayOnWhite) {
    EXPECT_EQ(Scale16To8(0), 0);
    EXPECT_EQ(Scale16To8(65535), 255);
    // One 8-bit level spans 257 16-bit steps (65535 / 255). 0x01FF is 511, or 1.99 levels, and
    // rounds up to 2; 0x0180 is 384, or 1.49 levels, and rounds down to 1.
    EXPECT_EQ(Scale16To8(0x01FF), 2);  // the high byte alone would say 1
    EXPECT_EQ(Scale16To8(0x0180), 1);
    EXPECT_EQ(Scale16To8(0x8080), 128);

    // Grey + alpha: opaque black, transparent black, half-transparent black.
    const std::uint8_t straight[] = {0, 255, 0, 0, 0, 128};
    std::uint8_t grey[3];
    // The channel count leaves out alpha, so each input pixel takes two bytes here. Black at alpha
    // 128 lets 255 - 128 = 127 of the white through.
    CompositeOnWhite(straight, 3, 1, AlphaKind::Straight, grey);
    EXPECT_EQ((std::vector<std::uint8_t>(grey, grey + 3)), (std::vector<std::uint8_t>{0, 255, 127}));
    // Premultiplied red at half coverage, in place.
    std::uint8_t premultiplied[] = {128, 0, 0, 128};
    // Premultiplied colour only has the uncovered white added: 128 + 127 = 255 for red, 0 + 127
    // for the others. Treated as straight alpha, red would come out near 191. Input and output are
    // the same buffer, with four bytes shrinking to three.
    CompositeOnWhite(premultiplied, 1, 3, AlphaKind::Premultiplied, premultiplied);
    EXPECT_EQ((std::vector<std::uint8_t>(premultiplied, premultiplied + 3)), (std::vector<std::uint8_t>{255, 127, 127}));

    // Full cyan, full black, no ink and a mixed pixel. Zero means no ink, so the third pixel is
    // white; in the fourth, cyan 128 leaves 127 of red and full yellow takes the blue away.
    const std::uint8_t cmyk[] = {255, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 128, 0, 255, 0};
    std::uint8_t rgb[12];
    CmykToRgb(cmyk, 4, rgb);
    EXPECT_EQ((std::vector<std::uint8_t>(rgb, rgb + 12)),
              (std::vector<std::uint8_t>{0, 255, 255, 0, 0, 0, 255, 255, 255, 127, 255, 0}));
}

}  // namespace
}  // namespace inkband::host::testing
