/*
 * Checks the module by a round trip. RunRandomJob makes random rows, works out what each output
 * plane should hold, sends the rows through a Job and collects the stream with one PageRows per
 * page. CheckDecodedPage then compares a decoded page with those rows and also checks which bands
 * and plane lists were sent. Both return an empty string on success and otherwise a text naming
 * the failure. The random choices all come from the RandomSource passed in, so the same sequence
 * gives the same job.
 */
#include "support/page_roundtrip.h"

#include <array>
#include <set>
#include <utility>

#include "context/output_context.h"
#include "platform/allocation.h"

namespace inkband::testing {
namespace {

// Each entry holds a name, the mode codes, the layout they must select, and the bits per pixel and
// three-level flag of every input plane. The last two lists must be equally long, since they are
// read with the same index. RunRandomJob fails if the job reports another layout.
const std::vector<ModeProfile> kModes = {
    {"Layout1", {.quality = 10, .inkA = 1}, 1, {1}, {false}},
    {"Layout3OneBit", {.quality = 15}, 3, {1, 1, 1, 1}, {false, false, false, false}},
    {"Layout3ThreeLevel", {.quality = 10}, 3, {2, 2, 1, 1}, {true, true, false, false}},
    {"Layout3Deep", {.quality = 5}, 3, {4, 4, 2, 1}, {false, false, false, false}},
    {"Layout4ThreeLevel", {.quality = 10, .inkB = 1}, 4, {2, 2, 1, 2}, {true, true, false, true}},
    {"Layout4Deep", {.quality = 10, .media = 27}, 4, {4, 4, 2, 2}, {false, false, false, false}},
    {"Layout5", {.quality = 10, .media = 7}, 5, {2, 2, 1, 1, 2}, {true, true, false, false, true}},
    {"Layout5ByInkModeC", {.quality = 10, .inkC = 1}, 5, {2, 2, 1, 1, 2}, {true, true, false, false, true}},
    {"Layout7", {.quality = 0, .media = 51}, 7, {4, 4, 4, 4, 4}, {false, false, false, false, false}},
    {"Layout8", {.quality = 10, .media = 15}, 8, {4, 4, 2, 2, 4}, {false, false, false, false, false}},
    {"Layout10", {.quality = 20, .media = 42, .inkA = 1}, 10, {4, 4, 4, 4, 4}, {false, false, false, false, false}},
};

// In these layouts each of the five input planes feeds two output planes, p and p + 5.
bool IsSplit(int layout) { return layout == 7 || layout == 10; }

// The letter of every output plane, and which planes are K and k (-1: none).
struct LayoutLetters {
    // Indexed by output plane number; CheckDecodedPage uses it to find the decoded rows of a
    // plane.
    Bytes letters;
    int kPlane;
    int lightKPlane;
};

// The default case serves the split layouts: entries 5 to 9 belong to the second outputs of input
// planes 0 to 4.
LayoutLetters LettersOf(int layout) {
    switch (layout) {
        case 1: return {{'K'}, 0, -1};
        case 3: return {{'C', 'M', 'Y', 'K'}, 3, -1};
        case 4: return {{'C', 'M', 'Y', 'k'}, -1, 3};
        case 5: return {{'C', 'M', 'Y', 'K', 'k'}, 3, 4};
        case 8: return {{'C', 'M', 'Y', 'k', 'H'}, -1, 3};
        default: return {{'C', 'M', 'Y', 'k', 'H', 0xC3, 0xCD, 0xD9, 0xEB, 0xC8}, -1, 3};
    }
}

// The letters a band is sent under, from its inked output planes.
Bytes ListFor(const std::set<int>& inked, const LayoutLetters& layout) {
    // Ink in any plane but K and k calls for the full list. In layout 5, planes {3} give "K", {3,
    // 4} give "Kk" and {0, 3} give all five letters. In the split layouts only plane 3 counts as
    // k, so ink in plane 8 asks for the full list too.
    bool other = false;
    for (const int plane : inked) {
        if (plane != layout.kPlane && plane != layout.lightKPlane) other = true;
    }
    if (other) return layout.letters;
    Bytes list;
    // A layout without this plane has -1 here, which is never in the set.
    if (inked.count(layout.kPlane) != 0) list.push_back('K');
    if (inked.count(layout.lightKPlane) != 0) list.push_back('k');
    return list;
}

// Pixel content that the plane's kind of line calls for.
std::uint8_t RandomPixelByte(RandomSource& random, int bitsPerPixel, bool threeLevel, bool split) {
    // Ordinary lines may hold any byte. For the others the byte is put together pixel by pixel
    // from the high bits down, at shifts 6, 4, 2, 0 for two bits and 4, 0 for four. Levels are not
    // masked, so three-level planes need at least two bits per pixel and split planes four, as
    // kModes gives them.
    if (!threeLevel && !split) return random.Byte();
    std::uint8_t byte = 0;
    for (int shift = 8 - bitsPerPixel; shift >= 0; shift -= bitsPerPixel) {
        int level = 0;
        if (threeLevel) {
            // Mostly levels 0 to 2; the remaining two-bit value, 3, is mixed in now and then.
            level = random.Chance(3) ? 3 : random.Below(3);
        } else {
            // Mostly levels 0 to 9, with 10 to 15 less often.
            level = random.Chance(10) ? 10 + random.Below(6) : random.Below(10);
        }
        byte = static_cast<std::uint8_t>(byte | (level << shift));
    }
    return byte;
}

// Picks the content first and the printed range second, independently, so that every kind of
// content can meet every kind of range.
HostLine RandomLine(RandomSource& random, int lineWidth, int bitsPerPixel, bool threeLevel, bool split) {
    HostLine line;
    // Rounded up to whole bytes: 10 pixels of 2 bits are 20 bits and take 3 bytes.
    const int lineBytes = (lineWidth * bitsPerPixel + 7) / 8;
    const int kind = random.Below(100);
    if (kind < 12) {  // no line: null data, whatever the range says
        line.right = static_cast<std::int16_t>(random.Below(lineWidth + 1));
        line.left = static_cast<std::int16_t>(random.Below(lineWidth + 1));
        return line;
    }
    line.null = false;
    line.data.assign(static_cast<std::size_t>(lineBytes), 0);
    if (kind < 20) {
        // all zero
    } else if (kind < 40) {  // sparse: a few inked bytes
        // Makes one to three writes; they may hit the same byte or write a zero, so fewer bytes
        // can end up inked.
        for (int n = 1 + random.Below(3); n > 0; --n) {
            line.data[static_cast<std::size_t>(random.Below(lineBytes))] = RandomPixelByte(random, bitsPerPixel, threeLevel, split);
        }
    } else if (kind < 65) {  // runs of equal bytes, short and long
        for (std::size_t at = 0; at < line.data.size();) {
            const std::uint8_t value = random.Chance(30) ? 0 : RandomPixelByte(random, bitsPerPixel, threeLevel, split);
            // Either 100 to 399 bytes or 1 to 6. The length is never 0, so the outer loop always
            // moves on, and a run that is too long is cut at the end of the line.
            const int length = random.Chance(20) ? 100 + random.Below(300) : 1 + random.Below(6);
            for (int i = 0; i < length && at < line.data.size(); ++i) line.data[at++] = value;
        }
    } else {  // noise
        for (std::uint8_t& byte : line.data) byte = RandomPixelByte(random, bitsPerPixel, threeLevel, split);
    }

    const int range = random.Below(100);
    if (range < 60) {  // the whole line
        line.right = static_cast<std::int16_t>(lineWidth);
    } else if (range < 70) {  // left = right: blank whatever the bytes hold
        line.right = line.left = static_cast<std::int16_t>(random.Below(lineWidth + 1));
    } else {  // part of the line, possibly cut away entirely by the trim
        const int left = random.Below(lineWidth + 1);
        // Lies between left and the line width, both included, so the range never leaves the line
        // but may be empty.
        const int right = left + random.Below(lineWidth - left + 1);
        line.left = static_cast<std::int16_t>(left);
        line.right = static_cast<std::int16_t>(right);
        // The trim can exceed the width of the range by up to two: left 4 and right 10 give a trim
        // of 0 to 8.
        line.trim = static_cast<std::int16_t>(random.Below(right - left + 3));
    }
    return line;
}

// Files the expected bytes under output plane and row. Blank rows get no entry, and
// CheckDecodedPage relies on that when it takes every row in the map as ink in its band.
void AddExpectedRows(const ModeProfile& mode, std::int32_t row, const std::vector<HostLine>& lines, PageRows& page) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int plane = static_cast<int>(i);
        if (IsSplit(mode.layout)) {
            // Input plane 1, for example, fills output planes 1 and 6, each only if its half is
            // not blank.
            const std::array<Bytes, 2> split = ExpectedSplitRows(mode.layout, plane, lines[i]);
            if (!split[0].empty()) page[plane][row] = split[0];
            if (!split[1].empty()) page[plane + 5][row] = split[1];
            continue;
        }
        const Bytes expected = mode.threeLevel[i] ? ExpectedThreeLevelRow(lines[i])
                                                  : ExpectedOrdinaryRow(lines[i], mode.bitsPerPixel[i]);
        if (!expected.empty()) page[plane][row] = expected;
    }
}

std::string HexOf(const Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
        text += ' ';
    }
    return text;
}

// Empty when the decoded rows of a plane equal the expected ones, else the
// first difference.
std::string FirstRowDifference(const std::map<std::int64_t, Bytes>& expected, const decode::PlaneRows& decoded) {
    // Gathers the row numbers of both sides, so a row found on one side only is noticed as well.
    // The set is sorted, which makes the reported row the lowest that differs. A row without an
    // entry counts as empty.
    std::set<std::int64_t> rows;
    for (const auto& [row, bytes] : expected) rows.insert(row);
    for (const auto& [row, bytes] : decoded) rows.insert(row);
    for (const std::int64_t row : rows) {
        const auto want = expected.find(row);
        const auto got = decoded.find(row);
        const Bytes wanted = want == expected.end() ? Bytes{} : want->second;
        const Bytes received = got == decoded.end() ? Bytes{} : got->second;
        if (wanted != received) {
            return "row " + std::to_string(row) + ": expected [" + HexOf(wanted) + "] decoded [" + HexOf(received) + "]";
        }
    }
    return "";
}

// Gives the resolution that makes MakeSetup select this band height. 360 stands for the one-row
// case, which applies to any value but 300 and 600.
std::int16_t ResolutionFor(int bandLines) {
    switch (bandLines) {
        case 8: return 300;
        case 16: return 600;
        default: return 360;
    }
}

// The next row: mostly the next one, sometimes a skip inside the band, across
// a few bands, or across tens of thousands of bands.
std::int32_t NextRow(RandomSource& random, std::int32_t row, int bandLines) {
    const int step = random.Below(100);
    std::int64_t next = row + 1;
    if (step >= 55 && step < 75) {
        // Moves on by 1 to bandLines rows, so from a row late in its band it also reaches the next
        // band.
        next = row + 1 + random.Below(bandLines);
    } else if (step >= 75 && step < 97) {
        next = row + static_cast<std::int64_t>(bandLines) * (1 + random.Below(5)) + random.Below(bandLines);
    } else if (step >= 97) {
        // Skips of 30000 to 69999 bands fall on both sides of the 32767 that RunRandomJob tests
        // for. The sum is kept in 64 bits until the limit below has been applied.
        next = row + static_cast<std::int64_t>(bandLines) * (30000 + random.Below(40000));
    }
    // Stay well inside the bands a page can reach.
    if (next / bandLines > 1'000'000) next = row + 1;
    // With at most 16 rows per band, the limit keeps the row near 16 million or below, so the cast
    // loses nothing.
    return static_cast<std::int32_t>(next);
}

std::int32_t FirstRow(RandomSource& random, int bandLines) {
    const int start = random.Below(100);
    if (start < 40) return 0;
    if (start < 70) return random.Below(bandLines);
    // Starts in band 1 to 6: with 8 rows per band, at row 8 to 55.
    return bandLines * (1 + random.Below(6)) + random.Below(bandLines);  // beyond band 0
}

}  // namespace

// Runs one job of one to three pages. OutputInitTwo is called once, OutputInitPart before every
// page. A page's expected rows are added to `pages` only after its end has been sent, so pages
// stand there in the order of the stream.
std::string RunRandomJob(const JobShape& shape, RandomSource& random, Bytes& stream, std::vector<PageRows>& pages) {
    const ModeProfile& mode = *shape.mode;
    // Some lines are only 1 to 9 pixels wide, to cover widths of a byte or two; the rest have 10
    // to 609.
    const int lineWidth = random.Chance(15) ? 1 + random.Below(9) : 10 + random.Below(600);
    const SetupBlock setup = MakeSetup(mode.codes, ResolutionFor(shape.bandLines), static_cast<std::int16_t>(lineWidth));
    Job job;
    if (job.InitTwo(setup) != OUTPUT_OK) return "OutputInitTwo refused the mode";
    const int pageCount = 1 + random.Below(3);
    for (int p = 0; p < pageCount; ++p) {
        if (job.InitPart(setup) != OUTPUT_OK) return "OutputInitPart failed";
        if (job.context()->layoutCode != mode.layout) return "the mode codes select another layout";
        PageRows expected;
        const int rowCount = random.Below(25);
        std::int32_t row = FirstRow(random, shape.bandLines);
        // Only a skip split in several commands may need more command nodes
        // than a page setup reserves.
        const std::int64_t afterSetup = AllocationsAttempted();
        bool splitSkip = false;
        for (int r = 0; r < rowCount; ++r) {
            // Half the rows give lines to a few planes only, so that bands
            // select every kind of plane list.
            const bool fewPlanes = random.Chance(50);
            std::vector<HostLine> lines;
            for (std::size_t i = 0; i < mode.bitsPerPixel.size(); ++i) {
                if (fewPlanes && !random.Chance(35)) {
                    // A default HostLine has null data, so this plane gets no line in this row.
                    lines.emplace_back();
                    continue;
                }
                lines.push_back(RandomLine(random, lineWidth, mode.bitsPerPixel[i], mode.threeLevel[i], IsSplit(mode.layout)));
            }
            // Worked out before the call: the module may rewrite the rows in place.
            AddExpectedRows(mode, row, lines, expected);
            RasterLine line{};
            line.row = row;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                HostLine& host = lines[i];
                // The pointers lead into `lines`, which must live until SendRow has returned.
                line.planeLines[i] = {host.null ? nullptr : host.data.data(), host.right, host.left, host.trim, 0};
            }
            if (job.SendRow(line, stream) != OUTPUT_OK) return "row " + std::to_string(row) + " failed";
            if (random.Chance(10)) {  // a call that moves the call order without a row
                if (OutputProduce(job.handle()) != OUTPUT_OK || job.Complete() != OUTPUT_OK) {
                    return "OutputProduce pair failed after row " + std::to_string(row);
                }
            }
            const std::int32_t next = NextRow(random, row, shape.bandLines);
            // Steps are counted in bands, not rows: with 8 rows per band, going from row 0 to row
            // 400000 is 50000 bands and sets the flag. Once set it holds for the rest of the page.
            splitSkip = splitSkip || next / shape.bandLines - row / shape.bandLines > 32767;
            row = next;
        }
        if (job.EndPage(stream) != OUTPUT_OK) return "page end failed";
        // Compares the counter with its value just after OutputInitPart, so it covers the rows and
        // the page end.
        if (!splitSkip && AllocationsAttempted() != afterSetup) return "the page allocated after its setup";
        pages.push_back(std::move(expected));
    }
    return "";
}

// Compares the rows of every output plane first, because a wrong row is the most exact message,
// and the bands and lists after that.
std::string CheckDecodedPage(const decode::DecodedPage& page, const PageRows& expected, const JobShape& shape) {
    if (page.rowsPerBand != shape.bandLines) return "rows per band " + std::to_string(page.rowsPerBand);
    const LayoutLetters layout = LettersOf(shape.mode->layout);
    const std::map<std::int64_t, Bytes> kNone;
    const decode::PlaneRows kNoRows;
    for (std::size_t plane = 0; plane < layout.letters.size(); ++plane) {
        // Expected rows are kept by plane number and decoded rows by letter; the layout's letters
        // connect the two. A plane missing on either side is compared as one without rows.
        const auto want = expected.find(static_cast<int>(plane));
        const auto got = page.planes.find(layout.letters[plane]);
        const std::string difference = FirstRowDifference(want == expected.end() ? kNone : want->second,
                                                          got == page.planes.end() ? kNoRows : got->second);
        if (!difference.empty()) return "output plane " + std::to_string(plane) + ", " + difference;
    }

    // Every band with ink goes out, in order, under the list its inked planes
    // call for; the list is sent only when it changes.
    std::map<std::int64_t, std::set<int>> inkedPlanes;
    for (const auto& [plane, rows] : expected) {
        // With 8 rows per band, row 19 falls in band 2. The map keeps the bands in ascending
        // order, the order in which they must have been sent.
        for (const auto& [row, bytes] : rows) inkedPlanes[row / shape.bandLines].insert(plane);
    }
    std::vector<std::pair<std::int64_t, Bytes>> wantedBands;
    std::size_t wantedLists = 0;
    Bytes lastList;
    for (const auto& [band, planes] : inkedPlanes) {
        const Bytes list = ListFor(planes, layout);
        // The first band always counts, because lastList starts empty and a band with ink never
        // has an empty list. Bands that need K, K, CMYK, K call for three lists.
        if (list != lastList) ++wantedLists;
        lastList = list;
        wantedBands.emplace_back(band, list);
    }
    std::vector<std::pair<std::int64_t, Bytes>> sentBands;
    for (const decode::BandRecord& band : page.bands) sentBands.emplace_back(band.band, band.letters);
    // Compares number, order and letters together, so a missing, extra or misplaced band fails,
    // and so does one sent under the wrong list.
    if (sentBands != wantedBands) return "bands sent differ from the bands with ink";
    if (page.planeLists.size() != wantedLists) return "plane lists sent: " + std::to_string(page.planeLists.size());
    return "";
}

const std::vector<ModeProfile>& RoundTripModes() { return kModes; }

// This is the SplitMix64 generator. The state moves by a fixed odd step, wrapping at 64 bits, and
// so passes through all 2^64 values before it repeats. Only the copy z is mixed; mixing state_
// itself would lose that property.
std::uint64_t SeededRandom::Next() {
    state_ += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace inkband::testing
