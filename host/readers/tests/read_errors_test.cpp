// Every way a file can fail, each with its own error kind and a message
// naming the file.
#include <gtest/gtest.h>
#include <png.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "inkband/readers/document.h"
#include "noise.h"
#include "scratch_files.h"
#include "write_jpeg.h"
#include "write_pdf.h"
#include "write_png.h"
#include "write_tiff.h"

namespace inkband::host::testing {
namespace {

// What came of reading one file. An empty kind means that it was read to the end without a
// ReadError, and rowsBeforeError counts rows of the page that was open when the error came.
struct Outcome {
    std::optional<ReadError::Kind> kind;
    std::string message;
    int rowsBeforeError = 0;
};

// Opens the file and reads every row of every page, a row at a time.
Outcome ReadEverything(const std::string& path) {
    Outcome outcome;
    // Declared outside the try block so that the handler can still ask it for its row count. The
    // document is local to the block and already destroyed by then, so a page has to outlive its
    // document. It stays null when opening the document or its first page fails, which counts as
    // zero rows.
    std::unique_ptr<PageReader> page;
    try {
        auto document = OpenDocument(path);
        for (int i = 0; i < document->PageCount(); ++i) {
            page = document->OpenPage(i);
            // Four bytes a pixel leave room for the widest 8-bit layout, so the buffer need not
            // depend on the page's format.
            std::vector<std::uint8_t> row(static_cast<std::size_t>(page->Info().width) * 4);
            while (page->RowsRead() < page->Info().height) page->ReadRows(1, row.data());
        }
    } catch (const ReadError& error) {
        outcome.kind = error.kind();
        outcome.message = error.what();
        outcome.rowsBeforeError = page ? page->RowsRead() : 0;
    }
    return outcome;
}

std::string Cut(const std::string& file, double fraction) {
    return file.substr(0, static_cast<std::size_t>(static_cast<double>(file.size()) * fraction));
}

// Overwrites the byte `offset` bytes after the first `marker`.
std::string Damage(std::string file, const std::string& marker, std::size_t offset, char value) {
    // The offset counts from the first byte of the marker, not from its end: "IDAT" with 300 hits
    // the compressed data 296 bytes in. The marker must occur in the file, since the result of
    // find() is used unchecked.
    file[file.find(marker) + offset] = value;
    return file;
}

// SOI, a baseline frame header declaring width x height grey, and a scan
// header: enough for libjpeg to report the size.
std::string JpegHeaderOnly(unsigned width, unsigned height) {
    std::string file("\xff\xd8\xff\xc0\x00\x0b\x08", 7);
    // A JPEG frame header stores the height before the width, both big-endian: 65000 is written as
    // FD E8.
    for (const unsigned value : {height, width}) {
        file += static_cast<char>(value >> 8);
        file += static_cast<char>(value & 0xFF);
    }
    file += std::string("\x01\x01\x11\x00", 4);
    // The scan header names the one grey component and ends the file, so there are no coded
    // samples. A reader has to refuse the size from the header before it looks for any.
    file += std::string("\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00", 10);
    return file;
}

TEST(ReadErrors, EachFailureHasItsKind) {
    ScratchDirectory directory;
    // Runs a writer on a scratch path and hands back the bytes as a string, ready for Cut and
    // Damage. Calls share that one path, which is fine because the bytes are copied out before the
    // next call overwrites it.
    const auto written = [&](const std::function<void(const std::string&)>& write) {
        const std::string scratch = directory.File("scratch");
        write(scratch);
        const std::vector<std::uint8_t> bytes = ReadFile(scratch);
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string png = written([](const std::string& path) {
        // Large enough for several of libpng's 8 KiB reads before the cut.
        WritePng(path, {.width = 128, .height = 128, .colourType = PNG_COLOR_TYPE_RGB, .rows = Noise(128 * 128 * 3)});
    });
    const std::string jpeg = written([](const std::string& path) {
        WriteJpeg(path, {.width = 64, .height = 64, .components = 3, .pixels = Noise(64 * 64 * 3)});
    });
    const std::string tiff = written([](const std::string& path) {
        WriteTiff(path, {{.width = 64, .height = 64, .rows = Noise(64 * 64 * 3)}});
    });

    struct Case {
        const char* name;
        std::optional<std::string> content;  // nullopt: the file does not exist
        ReadError::Kind kind;
        bool rowsBeforeError = false;  // streaming shows: rows before the cut arrive before the error
    };
    // Several cases isolate one rule. cut.ppm needs 12 bytes a row and has 24, so two of its four
    // rows arrive before the error. wide.pgm has its full data and few pixels, so only its side
    // can be refused. huge.pdf is 100000 points, about 416667 pixels a side at 300 dpi. The JPEG
    // damage puts an impossible table class into the Huffman table header, and damaged.tif uses
    // field type 99, which TIFF does not define.
    const Case cases[] = {
        {"missing.pdf", std::nullopt, ReadError::Kind::CannotOpen},
        {"empty.png", "", ReadError::Kind::Empty},
        {"notes.txt", "hello, printer", ReadError::Kind::NotSupported},
        {"image.gif", "GIF89a\x01\x00\x01\x00", ReadError::Kind::NotSupported},
        {"cut.png", Cut(png, 0.6), ReadError::Kind::Truncated, true},
        {"cut.jpg", Cut(jpeg, 0.6), ReadError::Kind::Truncated, true},
        {"cut.tif", Cut(tiff, 0.6), ReadError::Kind::Truncated},
        {"damaged.png", Damage(png, "IDAT", 300, 'x'), ReadError::Kind::Corrupt},
        {"damaged.jpg", Damage(jpeg, "\xff\xc4", 4, '\x55'), ReadError::Kind::Corrupt},
        {"damaged.tif", std::string("II*\0\x08\0\0\0\x01\0\x00\x01\x63\0\x01\0\0\0\0\0\0\0\0\0\0\0", 26),
         ReadError::Kind::Corrupt},
        {"damaged.pdf", "%PDF-1.4\nthis is no document\n", ReadError::Kind::Corrupt},
        {"locked.pdf", MakePdf({{200, 200, "", 0}}, true), ReadError::Kind::PasswordProtected},
        {"no-pages.pdf", MakePdf({}), ReadError::Kind::Empty},
        {"huge.png", PngHeaderOnly(100000, 100000), ReadError::Kind::TooLarge},
        {"huge.jpg", JpegHeaderOnly(65000, 65000), ReadError::Kind::TooLarge},
        {"huge.tif", TiffHeaderOnly(100000, 100000), ReadError::Kind::TooLarge},
        {"huge.pdf", MakePdf({{100000, 100000, "", 0}}), ReadError::Kind::TooLarge},  // at 300 dpi
        // PNM: the readers' own parser, so each of its refusals.
        {"cut.ppm", std::string("P6\n4 4\n255\n") + std::string(24, '\x7f'), ReadError::Kind::Truncated, true},
        {"header.ppm", "P6\n4 ", ReadError::Kind::Truncated},
        {"zero.pgm", "P2 0 3 255\n", ReadError::Kind::Empty},
        {"wide.pgm", std::string("P5 200000 1 255\n") + std::string(200000, '\0'), ReadError::Kind::TooLarge},
        {"huge.pgm", "P5 100000 100000 255\n", ReadError::Kind::TooLarge},
        {"vast.pgm", "P5 100000000 1 255\n", ReadError::Kind::TooLarge},
        {"maxval.pgm", "P2 1 1 0\n0\n", ReadError::Kind::Corrupt},
        {"sample.pgm", "P2 2 1 7\n1 9\n", ReadError::Kind::Corrupt},
        {"bit.pbm", "P1 2 1\n02\n", ReadError::Kind::Corrupt},
        {"letters.ppm", "P3 1 1 255\nred green blue\n", ReadError::Kind::Corrupt},
        {"glued.ppm", "P6 1 1 255\x01\x02\x03", ReadError::Kind::Corrupt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = directory.File(test.name);
        // A case without content leaves its path unwritten. The names differ between cases, so no
        // earlier file can stand in for the missing one.
        if (test.content) WriteFile(path, *test.content);
        const Outcome outcome = ReadEverything(path);
        // A file that reads without an error leaves the kind empty and fails here.
        EXPECT_EQ(outcome.kind, test.kind) << outcome.message;
        EXPECT_NE(outcome.message.find(path), std::string::npos) << outcome.message;
        // The flag only demands rows where it is set. An unset flag does not claim that none
        // arrived, as for cut.tif.
        if (test.rowsBeforeError) {
            EXPECT_GT(outcome.rowsBeforeError, 0);
        }
    }
}

}  // namespace
}  // namespace inkband::host::testing
