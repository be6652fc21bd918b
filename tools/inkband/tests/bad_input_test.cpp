// Every kind of bad input file through the command line: its own exit code,
// a message naming the file and the fault, no output file left behind, and
// the same answer from a dry run.
#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "inkband/host_error.h"
#include "noise.h"
#include "run_inkband.h"
#include "test_images.h"
#include "write_jpeg.h"
#include "write_pdf.h"
#include "write_png.h"
#include "write_tiff.h"

namespace inkband::cli::testing {
namespace {

using host::testing::Noise;
using host::testing::ReadFile;
using host::testing::ScratchDirectory;
using host::testing::WriteFile;

// Gives the bytes as a std::string, so that the cases can search, cut and patch a picture with
// find, substr and indexing, and keep it beside the literal contents.
std::string FileText(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadFile(path);
    return {bytes.begin(), bytes.end()};
}

// Multiplies before dividing, so that integer division rounds down only once: 60 percent of 1234
// bytes is 74040 / 100 = 740.
std::string FirstPart(const std::string& file, std::size_t percent) {
    return file.substr(0, file.size() * percent / 100);
}

TEST(BadInput, EachKindHasItsExitCodeAndLeavesNoFile) {
    ScratchDirectory directory;
    // One path serves the three writers in turn, so each picture has to be read into its string
    // before the next writer replaces the file.
    const std::string scratch = directory.File("scratch");
    host::testing::WritePng(
        scratch, {.width = 128, .height = 128, .colourType = PNG_COLOR_TYPE_RGB, .rows = Noise(128 * 128 * 3)});
    const std::string png = FileText(scratch);
    host::testing::WriteJpeg(scratch, {.width = 64, .height = 64, .components = 3, .pixels = Noise(64 * 64 * 3)});
    const std::string jpeg = FileText(scratch);
    host::testing::WriteTiff(scratch, {{.width = 64, .height = 64, .rows = Noise(64 * 64 * 3)}});
    const std::string tiff = FileText(scratch);
    std::string damagedPng = png;
    damagedPng[damagedPng.find("IDAT") + 300] = 'x';

    struct Case {
        const char* name;
        std::optional<std::string> content;  // none: the file does not exist
        host::ExitCode code;
        const char* reason;  // in the message, after the file's name
        bool paper = false;  // also asks for --paper (PNG and PNM print one to one without)
    };
    // Names must differ, since the cases share one directory and a missing file must stay missing.
    // cut.ppm promises 4 * 4 * 3 = 48 bytes and holds 2. huge.pgm is a header without pixels, so
    // its size has to be refused before the absent data is noticed. The wide files hold all their
    // 200000 bytes, which leaves the width as their one fault.
    const Case cases[] = {
        {"missing.png", std::nullopt, host::kExitIo, "cannot open"},
        {"missing.pdf", std::nullopt, host::kExitIo, "cannot open", true},
        {"damaged.png", damagedPng, host::kExitBadImage, "PNG data"},
        {"damaged-on-paper.png", damagedPng, host::kExitBadImage, "PNG data", true},
        {"damaged.pdf", "%PDF-1.4\nthis is no document\n", host::kExitBadImage, "PDF"},
        {"damaged.ppm", "P3 1 1 255\n300 0 0\n", host::kExitBadImage, "sample above maxval"},
        {"cut.png", FirstPart(png, 60), host::kExitTruncated, "ends early"},
        {"cut-on-paper.png", FirstPart(png, 60), host::kExitTruncated, "ends early", true},
        {"cut.jpg", FirstPart(jpeg, 60), host::kExitTruncated, "JPEG"},
        {"cut.tif", FirstPart(tiff, 60), host::kExitTruncated, "TIFF"},
        {"cut.ppm", "P6\n4 4\n255\n\x01\x02", host::kExitTruncated, "truncated pixel data"},
        {"empty.png", "", host::kExitEmpty, "empty"},
        {"empty.jpg", "", host::kExitEmpty, "empty", true},
        {"no-pages.pdf", host::testing::MakePdf({}), host::kExitEmpty, "page"},
        {"no-pixels.pgm", "P2 0 3 255\n", host::kExitEmpty, "no pixels (0 x 3)"},
        {"locked.pdf", host::testing::MakePdf({{200, 200, "", 0}}, true), host::kExitPasswordProtected, "password"},
        {"notes.txt", "hello, printer", host::kExitUnsupported, "unsupported format"},
        {"picture.gif", "GIF89a\x01\x00\x01\x00", host::kExitUnsupported, "unsupported format", true},
        {"huge.png", host::testing::PngHeaderOnly(100000, 100000), host::kExitTooLarge, "100000 x 100000"},
        {"huge-on-paper.png", host::testing::PngHeaderOnly(100000, 100000), host::kExitTooLarge, "100000 x 100000",
         true},
        {"huge.tif", host::testing::TiffHeaderOnly(100000, 100000), host::kExitTooLarge, "100000 x 100000"},
        {"huge.pgm", "P5 100000 100000 255\n", host::kExitTooLarge, "100000 x 100000"},
        // One limit wherever it is read: a side past the readers' limit, refused
        // before the mode's width check one to one, and before placing it on paper.
        {"wide.pgm", "P5 200000 1 255\n" + std::string(200000, '\0'), host::kExitTooLarge, "200000 x 1"},
        {"wide-on-paper.pgm", "P5 200000 1 255\n" + std::string(200000, '\0'), host::kExitTooLarge, "200000 x 1", true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string input = directory.File(test.name);
        // Asks whether there is content, not whether it has any bytes: a zero-length string still
        // makes a file, and only std::nullopt leaves the path absent.
        if (test.content) WriteFile(input, *test.content);
        const std::string output = directory.File(std::string(test.name) + ".prn");
        std::vector<std::string> arguments = {"print", input, "--mode", "draft"};
        if (test.paper) arguments.insert(arguments.end(), {"--paper", "a6", "--resolution", "100"});

        // A copy takes the output option, so that `arguments` can serve the dry run below without
        // one.
        std::vector<std::string> printing = arguments;
        printing.insert(printing.end(), {"-o", output});
        const InkbandRun run = RunInkbandCapturing(printing);
        EXPECT_EQ(run.code, test.code) << run.err;
        EXPECT_NE(run.err.find("inkband: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(input), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(test.reason), std::string::npos) << run.err;
        // Searches the whole directory for paths that contain the output's, so a leftover whose
        // name merely extends it, such as cut.png.prn.tmp, fails the test too.
        for (const auto& entry : std::filesystem::directory_iterator(directory.File(""))) {
            EXPECT_EQ(entry.path().string().find(output), std::string::npos) << entry.path() << " was left behind";
        }

        arguments.push_back("--dry-run");
        const InkbandRun dry = RunInkbandCapturing(arguments);
        EXPECT_EQ(dry.code, test.code) << dry.err;
        // Equal to the last byte, so the message cannot depend on the output path, which only the
        // first run was given.
        EXPECT_EQ(dry.err, run.err);
    }
}

}  // namespace
}  // namespace inkband::cli::testing
