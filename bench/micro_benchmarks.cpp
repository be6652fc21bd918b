// The raster stages one at a time, on lines held in cache: the ink search, the
// run coder, three-level packing, the level split, and the per-row frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bands/plane_lines.h"
#include "bench_layouts.h"
#include "bench_registry.h"
#include "context/output_context.h"
#include "generated_page.h"
#include "job/call_rollback.h"
#include "raster/ink_search.h"
#include "raster/level_split.h"
#include "raster/line_kernels.h"
#include "raster/run_length.h"
#include "raster/three_level.h"

namespace inkband::bench {
namespace {

// The last two are a full line of 4960 pixels at 1 bit and at 4 bits per pixel.
constexpr std::int32_t kLineLengths[] = {16, 64, 620, 2480};

// ---- ink search ---------------------------------------------------------

enum class InkPlace { kNone, kBothEnds, kMiddle };

// The byte scans of FindInkBytes on one vector path: forward to the first ink,
// then backward to the last.
void InkSearch(benchmark::State& state, InkPlace place, VectorPath path) {
    const auto bytes = static_cast<std::int32_t>(state.range(0));
    std::vector<std::uint8_t> line(static_cast<std::size_t>(bytes), 0);
    // The places set how far the scans run. With ink at both ends each scan stops at its first
    // byte, in the middle each covers about half the line, and with none the forward scan reads it
    // all and the backward one is skipped.
    if (place == InkPlace::kBothEnds) line.front() = line.back() = 0x10;
    if (place == InkPlace::kMiddle) line[line.size() / 2] = 0x10;
    for (auto _ : state) {
        // The line does not change between iterations, so without this the compiler could do the
        // search once and reuse the result.
        benchmark::DoNotOptimize(line.data());
        const std::int32_t first = KernelsFor(path).firstNonZero(line.data(), 0, bytes - 1);
        std::int32_t last = -1;
        // A first position at or past bytes means a blank line, and last stays -1. Otherwise the
        // backward scan need not look below the first ink.
        if (first < bytes) last = KernelsFor(path).lastNonZero(line.data(), first, bytes - 1);
        benchmark::DoNotOptimize(first);
        benchmark::DoNotOptimize(last);
    }
    // Counts the whole line, however little of it the scans had to read.
    state.SetBytesProcessed(state.iterations() * bytes);
}

// ---- run coder ----------------------------------------------------------

enum class RunShape { kRuns, kPairs, kSinglesAndPairs, kNoise, kPhoto, kLongTokens };

// Lines of a dithered photo plane, as the page benchmarks generate them, with
// highlights, shadows and grain.
std::vector<std::uint8_t> PhotoLines(std::int32_t bytes, int lines) {
    // The first request generates the whole page. That happens while the lines are being prepared,
    // before the timed loop, and the pristine copy is unaffected by benchmarks that rewrite the
    // working one.
    const GeneratedPage& page = PageFor(kBenchLayouts[1], PageKind::kPhoto);
    std::vector<std::uint8_t> result;
    for (int l = 0; l < lines; ++l) {
        const std::uint8_t* row = page.PristineLine(0, kPageRows / 3 + l);
        // Needs bytes to be no more than the plane's line, or the start would be negative. For 620
        // bytes out of 2480 it is byte 930.
        const std::int32_t from = (page.LineBytes(0) - bytes) / 2;  // the middle of the row
        result.insert(result.end(), row + from, row + from + bytes);
    }
    return result;
}

// `lines` different lines of `bytes` bytes each: a branch predictor must not
// learn one line by heart.
std::vector<std::uint8_t> LinesOfShape(RunShape shape, std::int32_t bytes, int lines) {
    if (shape == RunShape::kPhoto) return PhotoLines(bytes, lines);
    // Seeded by the shape alone, so all coders get identical lines for the same shape and length.
    std::mt19937_64 random(0xC0DE + static_cast<unsigned>(shape));
    std::vector<std::uint8_t> line;
    std::uint8_t value = 0;
    // Adds 1 to 255 modulo 256, so the new value differs from the one before and neighbouring runs
    // cannot merge: 250 plus 10 gives 4.
    auto next = [&]() { value = static_cast<std::uint8_t>(value + 1 + random() % 255); return value; };
    const std::size_t total = static_cast<std::size_t>(bytes) * static_cast<std::size_t>(lines);
    while (line.size() < total) {
        std::size_t length = 1;
        switch (shape) {
            case RunShape::kRuns: length = 3 + random() % 38; break;
            case RunShape::kPairs: length = 2; break;
            case RunShape::kSinglesAndPairs: length = 1 + random() % 2; break;
            // Bytes are independent here, so equal neighbours turn up by chance. The continue goes
            // to the while loop and skips the insert after the switch.
            case RunShape::kNoise: line.push_back(static_cast<std::uint8_t>(random())); continue;
            case RunShape::kPhoto: break;
            case RunShape::kLongTokens:
                // Runs of 100-400 bytes, then singles and pairs for as long:
                // the tokens a coder must cut at 128 and near 125-128.
                if (random() % 2 == 0) {
                    length = 100 + random() % 301;
                } else {
                    // Counts pieces of one or two bytes, so a stretch of 100 pieces fills 100 to
                    // 200 bytes.
                    for (std::size_t stretch = 100 + random() % 301; stretch > 0; --stretch) {
                        line.insert(line.end(), 1 + random() % 2, next());
                    }
                    continue;
                }
                break;
        }
        line.insert(line.end(), length, next());
    }
    // The last piece may overshoot the total. Lines are slices of one stream, so a run can be cut
    // where one line ends and the next begins.
    line.resize(total);
    return line;
}

// The coder as first written: one run at a time, by the rules alone; the
// yardstick for the fast paths. Called out of line, as the module's coder is.
[[gnu::noinline]] std::int32_t PackRunsOneByOne(std::uint8_t* destination, const std::uint8_t* source, std::int32_t count) {
    std::uint8_t* out = destination;
    // Points at the control byte of the literal being extended, or is null when none is open. That
    // byte holds the length less one, so 0x7F is a full literal of 128. A repeat is written as 257
    // - n and the value. The input A A A B C C D becomes 0xFE A, then 0x03 B C C D: the pair is
    // taken into the literal that B opened.
    std::uint8_t* literal = nullptr;
    std::int32_t i = 0;
    while (i < count) {
        const std::uint8_t v = source[i];
        std::int32_t n = 1;
        while (i + n < count && source[i + n] == v) ++n;
        i += n;
        if (literal != nullptr) {
            // A single byte lengthens the open literal. At 0x7F the literal is full and is closed,
            // so that the next single starts a new one.
            if (n == 1) {
                *out++ = v;
                if (++*literal == 0x7F) literal = nullptr;
                continue;
            }
            // A pair takes two bytes either way, but as a repeat it would end the literal, and a
            // single after it would need a new control byte.
            if (n == 2) {
                // From 0x7C the pair brings the control byte to 0x7E, still open. At 0x7D or 0x7E
                // a new literal of two bytes starts instead, although at 0x7D the pair would just
                // fit. A fast path must make the same choice to give the same bytes.
                if (*literal <= 0x7C) {
                    *literal = static_cast<std::uint8_t>(*literal + 2);
                } else {
                    literal = out;
                    *out++ = 0x01;
                }
                *out++ = v;
                *out++ = v;
                continue;
            }
            // Three or more equal bytes end the literal and are written as a repeat below.
            literal = nullptr;
        }
        // Cuts long runs into repeats of 128 and leaves 1 to 128 bytes: 300 gives two full repeats
        // and a rest of 44, written as 0xD5. A run of 257 leaves a single byte, which opens a
        // literal.
        for (; n > 128; n -= 128) {
            *out++ = 0x81;
            *out++ = v;
        }
        // A pair gets here when no literal is open, and is written as 0xFF and the value.
        if (n >= 2) {
            *out++ = static_cast<std::uint8_t>(257 - n);
            *out++ = v;
        } else {
            literal = out;
            *out++ = 0x00;
            *out++ = v;
        }
    }
    return static_cast<std::int32_t>(out - destination);
}

// path nullopt: the one-by-one coder.
void RunCoder(benchmark::State& state, RunShape shape, std::optional<VectorPath> path) {
    const auto bytes = static_cast<std::int32_t>(state.range(0));
    constexpr int kLines = 64;
    const std::vector<std::uint8_t> lines = LinesOfShape(shape, bytes, kLines);
    // Room past the code, as a band buffer has it.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(WorstLineCodeBytes(bytes)) + 64);
    // Passed to PackRuns alone. The one-by-one coder checks no bound, so the buffer has to hold
    // the worst case for a line.
    const std::uint8_t* limit = out.data() + out.size();
    std::int64_t written = 0;
    int l = 0;
    for (auto _ : state) {
        const std::uint8_t* line = lines.data() + static_cast<std::size_t>(l) * static_cast<std::size_t>(bytes);
        // Each line's code overwrites the one before; just the lengths are added up, for the ratio
        // below.
        written += path ? PackRuns(KernelsFor(*path), out.data(), limit, line, bytes) : PackRunsOneByOne(out.data(), line, bytes);
        benchmark::ClobberMemory();
        l = (l + 1) % kLines;
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    // Code bytes per input byte over all iterations: 155 bytes for a line of 620 give 0.25, and a
    // value above 1 means the code grew.
    state.counters["out_per_in"] = static_cast<double>(written) / static_cast<double>(state.iterations() * bytes);
}

// ---- three-level packing ------------------------------------------------

void ThreeLevelPacking(benchmark::State& state, bool blank) {
    const auto pixels = static_cast<std::int32_t>(state.range(0));
    const std::int32_t bytes = (pixels + 3) / 4;
    // Packing overwrites its input, so a line can be packed once per refresh. Doing many lines
    // between two pauses spreads the cost of stopping and starting the timer.
    constexpr int kBatch = 64;  // lines packed per timed stretch; refreshed outside it
    std::mt19937_64 random(0x3333);
    std::vector<std::uint8_t> pristine(static_cast<std::size_t>(bytes) * kBatch);
    for (std::uint8_t& byte : pristine) {
        byte = 0;
        // Four pixels of 2 bits, the first in the top bits, each 0 to 2: the levels 2, 0, 1, 1
        // give 0x85.
        for (int k = 0; k < 4; ++k) byte = static_cast<std::uint8_t>(byte << 2 | static_cast<int>(random() % 3));
        if (blank) byte = 0;
    }
    std::vector<std::uint8_t> lines = pristine;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(lines.data(), pristine.data(), pristine.size());
        state.ResumeTiming();
        for (int l = 0; l < kBatch; ++l) {
            PlaneLine line{lines.data() + static_cast<std::size_t>(l) * static_cast<std::size_t>(bytes),
                           static_cast<std::int16_t>(pixels), 0, 0, 0};
            PackThreeLevel(KernelsFor(FastestVectorPath()), line, 2);
            benchmark::DoNotOptimize(line.right);
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes * kBatch);
}

// ---- a context set up by the module, for the stages that need one -------

class SetUpPage {
public:
    // Makes the calls in the order PlanesOf uses: open, init two, init part. The destructor closes
    // the handle, so a reference from context() must not outlive this object, and copying is
    // deleted because two owners would close the same handle.
    explicit SetUpPage(const BenchLayout& layout) : setup_(SetupOf(layout)) {
        OutputOpen(&handle_);
        OutputInitTwo(&handle_, setup_.data(), OUTPUT_SETUP_SIZE);
        OutputInitPart(&handle_, setup_.data());
    }
    ~SetUpPage() { OutputClose(&handle_); }
    SetUpPage(const SetUpPage&) = delete;
    SetUpPage& operator=(const SetUpPage&) = delete;

    OutputContext& context() { return *handle_; }
    OutputContext** handle() { return &handle_; }
    const SetupBytes& setup() const { return setup_; }

private:
    SetupBytes setup_;
    OutputContext* handle_ = nullptr;
};

// Layout 10: five 4-bit input planes of random levels below each plane's
// level count, split into ten output lines. Full-width rows starting at pixel
// 0 hold no pixels outside their range, so the in-place cleaning changes
// nothing and the rows need no refresh.
void LevelSplit(benchmark::State& state) {
    SetUpPage page(kBenchLayouts[2]);
    OutputContext& context = page.context();
    const LayoutPlanes planes = PlanesOf(kBenchLayouts[2]);
    std::mt19937_64 random(0x5917);
    std::vector<std::vector<std::uint8_t>> rows;
    RasterLine line{};
    std::int64_t inputBytes = 0;
    for (int p = 0; p < context.inPlaneCount; ++p) {
        // Taken from PlanesOf, which for a split layout reads the level table, so the random
        // pixels stay within the levels the plane's output tables know.
        const auto levels = static_cast<std::uint64_t>(planes.planes[static_cast<std::size_t>(p)].levels);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(planes.planes[static_cast<std::size_t>(p)].lineBytes));
        for (std::uint8_t& byte : row) byte = static_cast<std::uint8_t>((random() % levels) << 4 | random() % levels);
        rows.push_back(std::move(row));
        // The pointer stays valid as rows grows: the outer vector moves its elements, and a moved
        // vector keeps its heap buffer.
        line.planeLines[p] = {rows.back().data(), kPageWidthPixels, 0, 0, 0};
        inputBytes += static_cast<std::int64_t>(rows.back().size());
    }
    // Gives each output line a buffer of the context by hand, since the loop calls SplitLevels
    // directly and not through a producing call.
    for (int o = 0; o < context.outPlaneCount; ++o) context.workLines[o].data = context.lineBuffers[o];
    for (auto _ : state) {
        SplitLevels(context, line);
        benchmark::ClobberMemory();
    }
    // Counts the five input rows, not the ten lines written.
    state.SetBytesProcessed(state.iterations() * inputBytes);
}

// What every producing call pays for its roll-back snapshot.
void RollBackSnapshot(benchmark::State& state, const BenchLayout* layout) {
    SetUpPage page(*layout);
    for (auto _ : state) {
        // Made inside the loop, so constructing the snapshot is part of the measured cost.
        ProducingSnapshot snapshot;
        TakeSnapshot(page.context(), snapshot);
        benchmark::DoNotOptimize(snapshot);
    }
}

// A whole producing call and its OutputComplete for a row whose planes are
// all blank: the per-row cost before any pixel is coded.
void BlankRow(benchmark::State& state, const BenchLayout* layout) {
    SetUpPage page(*layout);
    const LayoutPlanes planes = PlanesOf(*layout);
    std::vector<std::vector<std::uint8_t>> rows;
    RasterLine line{};
    for (std::size_t p = 0; p < planes.planes.size(); ++p) {
        rows.emplace_back(static_cast<std::size_t>(planes.planes[p].lineBytes), 0);
        line.planeLines[p] = {rows.back().data(), kPageWidthPixels, 0, 0, 0};
    }
    OutputList* list = nullptr;
    std::int32_t row = 0;
    for (auto _ : state) {
        line.row = row++;
        // Each row is produced and then completed before the next. If producing is refused, the ||
        // skips OutputComplete and the run ends with an error.
        if (OutputProduceTwo(page.handle(), &line, &list) != OUTPUT_OK || OutputComplete(page.handle()) != OUTPUT_OK) {
            state.SkipWithError("the row was refused");
            break;
        }
        // A benchmark can run for more iterations than a page has rows. After row 7015 the page is
        // flushed and completed, a new one is set up with the same bytes, and numbering restarts
        // at 0, all with the timer stopped so that the result stays a cost per row.
        if (row == kPageRows) {
            state.PauseTiming();
            OutputFlush(page.handle(), &list);
            OutputComplete(page.handle());
            OutputInitPart(page.handle(), page.setup().data());
            row = 0;
            state.ResumeTiming();
        }
    }
}

}  // namespace

void RegisterMicroBenchmarks() {
    std::vector<VectorPath> paths;
    for (const VectorPath path : {VectorPath::kPortable, VectorPath::kSse2, VectorPath::kAvx2, VectorPath::kAvx512}) {
        // Leaves out paths that are not available here, so the list of benchmarks can differ
        // between machines.
        if (VectorPathAvailable(path)) paths.push_back(path);
    }
    const std::pair<const char*, InkPlace> places[] = {
        {"none", InkPlace::kNone}, {"both_ends", InkPlace::kBothEnds}, {"middle", InkPlace::kMiddle}};
    for (const auto& [name, place] : places) {
        for (const VectorPath path : paths) {
            auto* b = benchmark::RegisterBenchmark((std::string("ink_search/") + name + "/" + NameOf(path)).c_str(),
                                                   InkSearch, place, path);
            // Each length becomes a benchmark of its own, with the number added to the end of its
            // name.
            for (const std::int32_t length : kLineLengths) b->Arg(length);
        }
    }
    const std::pair<const char*, RunShape> shapes[] = {{"runs", RunShape::kRuns},
                                                       {"pairs", RunShape::kPairs},
                                                       {"singles_pairs", RunShape::kSinglesAndPairs},
                                                       {"noise", RunShape::kNoise},
                                                       {"photo", RunShape::kPhoto},
                                                       {"long_tokens", RunShape::kLongTokens}};
    for (const auto& [name, shape] : shapes) {
        // Listed first, so the yardstick stands above the vector paths in each group of results.
        std::vector<std::pair<std::string, std::optional<VectorPath>>> coders = {{"one_by_one", std::nullopt}};
        for (const VectorPath path : paths) coders.emplace_back(NameOf(path), path);
        for (const auto& [coder, path] : coders) {
            auto* b = benchmark::RegisterBenchmark((std::string("run_coder/") + name + "/" + coder).c_str(), RunCoder,
                                                   shape, path);
            for (const std::int32_t length : kLineLengths) b->Arg(length);
        }
    }
    // The arguments are pixels, not bytes: 64 pixels are 16 bytes and 4960 are 1240.
    benchmark::RegisterBenchmark("three_level/pack/dense", ThreeLevelPacking, false)->Arg(64)->Arg(4960);
    benchmark::RegisterBenchmark("three_level/pack/blank", ThreeLevelPacking, true)->Arg(64)->Arg(4960);
    benchmark::RegisterBenchmark("level_split/L10_row", LevelSplit);
    // Has to be a reference: the benchmarks keep the address and run after this function has
    // returned, so it must point into kBenchLayouts and not at a loop copy.
    for (const BenchLayout& layout : kBenchLayouts) {
        benchmark::RegisterBenchmark((std::string("row_frame/snapshot/") + layout.name).c_str(), RollBackSnapshot,
                                     &layout);
        benchmark::RegisterBenchmark((std::string("row_frame/blank_row/") + layout.name).c_str(), BlankRow, &layout);
    }
}

}  // namespace inkband::bench
