// The progress of a print job: a line per page and one for the job on a
// terminal, nothing elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/progress.h"
#include "run_inkband.h"
#include "test_images.h"

namespace inkband::cli::testing {
namespace {

using host::testing::EncodePpm;
using host::testing::MakeTestPage;
using host::testing::ScratchDirectory;
using host::testing::WriteFile;

// Drives the observer as a job of two pages of 200 rows would, 0.6 MB a
// page, and returns what it drew.
std::string DrawTwoPages(bool enabled) {
    std::FILE* out = std::tmpfile();
    {
        JobProgress progress(out, enabled, 2);
        for (int page = 1; page <= 2; ++page) {
            progress.OnPageStart(page, 100, 200);
            for (int row = 0; row < 200; ++row) {
                progress.CountBytes(3000);
                progress.OnRowDone(page, row);
            }
            progress.OnPageEnd(page, 600000);
        }
        progress.Finish();
    }
    std::string text(static_cast<std::size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    return text;
}

// What a terminal shows at the end: each line as its last redraw left it.
std::string Shown(const std::string& drawn) {
    std::string shown;
    std::string line;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        if (drawn[i] == '\r') {
            line.clear();
        } else if (drawn.compare(i, 3, "\033[K") == 0) {
            i += 2;
        } else if (drawn[i] == '\n') {
            shown += line + "\n";
            line.clear();
        } else {
            line += drawn[i];
        }
    }
    return shown + line;
}

TEST(JobProgress, ALinePerPageAndOneForTheJob) {
    const std::string drawn = DrawTwoPages(true);
    EXPECT_EQ(Shown(drawn),
              "page 1 of 2: 200 of 200 rows, 100%, 0.6 MB sent\n"
              "page 2 of 2: 200 of 200 rows, 100%, 1.2 MB sent\n"
              "job: 2 pages, 1.2 MB sent\n");
    // Redrawn as rows go, with the bytes sent so far, but not for every row.
    EXPECT_NE(drawn.find("\rpage 2 of 2: 100 of 200 rows,  50%, 0.9 MB sent"), std::string::npos) << drawn;
    EXPECT_LT(std::count(drawn.begin(), drawn.end(), '\r'), 2 * 110);
}

TEST(JobProgress, DrawsNothingWhenDisabled) { EXPECT_EQ(DrawTwoPages(false), ""); }

// Tests run with stderr captured, as a pipe or a log would take it.
TEST(JobProgress, APrintWhoseStderrIsNoTerminalShowsNone) {
    ScratchDirectory directory;
    WriteFile(directory.File("page.ppm"), EncodePpm(MakeTestPage(64, 48, 1)));
    for (const bool paper : {false, true}) {
        std::vector<std::string> arguments = {"print", directory.File("page.ppm"), "-o", directory.File("page.prn")};
        if (paper) arguments.insert(arguments.end(), {"--paper", "a6", "--resolution", "72", "--mode", "draft"});
        const InkbandRun run = RunInkbandCapturing(arguments);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find("wrote "), std::string::npos);
    }
}

}  // namespace
}  // namespace inkband::cli::testing
