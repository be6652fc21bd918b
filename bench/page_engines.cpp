/*
 * Runs five ways of handling a whole page over the same rows, so that their times can be set side
 * by side. MakeEngine builds a runner for a page's planes, and each Run call walks the rows from
 * first to last, plane by plane within a row, and returns a byte total. The copy and the classic
 * PackBits loop write into a reused band of lines, the scan writes nothing, and the libtiff and
 * inkband runs open and close their own job inside Run. Sizes come from the page given to
 * MakeEngine, so Run needs a page with the same planes.
 */
#include "page_engines.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "tiff_packbits.h"

namespace inkband::bench {
namespace {

// A host that sends every list it gets: it only sums the segment lengths.
class InkbandEngine final : public PageEngine {
public:
    // The setup bytes are built once here, so a timed Run does not include building them.
    explicit InkbandEngine(const GeneratedPage& page) : setup_(SetupOf(page.layout())) {}

    // One call is one whole job, from OutputOpen to OutputClose, so the cost of opening and
    // setting up counts in the measured time.
    std::uint64_t Run(GeneratedPage& page) override {
        OutputContext* handle = nullptr;
        if (OutputOpen(&handle) != OUTPUT_OPEN_OK) throw std::runtime_error("OutputOpen failed");
        Check(OutputInitTwo(&handle, setup_.data(), OUTPUT_SETUP_SIZE), "OutputInitTwo", handle);
        Check(OutputInitPart(&handle, setup_.data()), "OutputInitPart", handle);
        std::uint64_t sent = 0;
        OutputList* list = nullptr;
        RasterLine line{};
        for (std::int32_t row = 0; row < kPageRows; ++row) {
            line.row = row;
            for (int p = 0; p < page.PlaneCount(); ++p) {
                line.planeLines[p] = PlaneLine{page.Line(p, row), kPageWidthPixels, 0, 0, 0};
            }
            Check(OutputProduceTwo(&handle, &line, &list), "OutputProduceTwo", handle);
            // The list is read before OutputComplete, as a host would send it before reporting it
            // done. Keep this order when adding calls.
            sent += Send(list);
            Check(OutputComplete(&handle), "OutputComplete", handle);
        }
        // The flush hands over one more list after the last row; without adding it, the total
        // would lack the bytes of the page's end.
        Check(OutputFlush(&handle, &list), "OutputFlush", handle);
        sent += Send(list);
        Check(OutputComplete(&handle), "OutputComplete", handle);
        OutputClose(&handle);
        return sent;
    }

private:
    static std::uint64_t Send(const OutputList* list) {
        std::uint64_t bytes = 0;
        for (int i = 0; i < list->count; ++i) bytes += list->entries[i].length;
        return bytes;
    }

    // Takes the caller's handle by reference so that OutputClose works on that very pointer. The
    // job is closed before the throw because Run has no other cleanup on its way out.
    static void Check(std::int16_t result, const char* call, OutputContext*& handle) {
        if (result == OUTPUT_OK) return;
        OutputClose(&handle);
        throw std::runtime_error(std::string(call) + " returned " + std::to_string(result));
    }

    SetupBytes setup_;
};

// Per plane a band's worth of lines, reused band after band like the module's
// band buffers, so the output side stays in cache for every engine.
class BandBuffers {
public:
    // The second parameter is a function that turns a plane's line size into the room each of its
    // slots gets: SameBytes for copies, WorstPackBits for encoded lines that may grow.
    BandBuffers(const GeneratedPage& page, std::int32_t bytesPerLine(std::int32_t)) {
        for (int p = 0; p < page.PlaneCount(); ++p) {
            lineCapacity_.push_back(bytesPerLine(page.LineBytes(p)));
            buffers_.emplace_back(static_cast<std::size_t>(lineCapacity_.back()) *
                                  static_cast<std::size_t>(page.planes().bandLines));
        }
        bandLines_ = page.planes().bandLines;
    }
    // Rows wrap around within the band: with 32 lines per band, row 33 gets slot 1 and overwrites
    // what row 1 left there. The result is valid for one line's capacity.
    std::uint8_t* Slot(int plane, std::int32_t row) {
        return buffers_[static_cast<std::size_t>(plane)].data() +
               static_cast<std::size_t>(row % bandLines_) * static_cast<std::size_t>(lineCapacity_[static_cast<std::size_t>(plane)]);
    }
    // The band is complete: make its bytes count as used.
    void Publish() {
        // Nothing reads the buffers back, so without these two barriers the compiler could drop
        // the stores that are being timed.
        for (auto& buffer : buffers_) benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    std::int32_t bandLines() const { return bandLines_; }

private:
    std::vector<std::vector<std::uint8_t>> buffers_;
    std::vector<std::int32_t> lineCapacity_;
    std::int32_t bandLines_ = 1;
};

// A copied line never grows, so its slot is exactly as long as the line.
std::int32_t SameBytes(std::int32_t lineBytes) { return lineBytes; }
// A single byte before every pair costs 4 bytes for 3: room for twice the line.
std::int32_t WorstPackBits(std::int32_t lineBytes) { return 2 * lineBytes + 2; }

class MemcpyEngine final : public PageEngine {
public:
    explicit MemcpyEngine(const GeneratedPage& page) : bands_(page, SameBytes) {}

    std::uint64_t Run(GeneratedPage& page) override {
        std::uint64_t copied = 0;
        for (std::int32_t row = 0; row < kPageRows; ++row) {
            for (int p = 0; p < page.PlaneCount(); ++p) {
                const std::size_t bytes = static_cast<std::size_t>(page.LineBytes(p));
                std::memcpy(bands_.Slot(p, row), page.Line(p, row), bytes);
                copied += bytes;
            }
            // Row numbers start at 0, so with 32 lines per band the first band is full after row
            // 31.
            if ((row + 1) % bands_.bandLines() == 0) bands_.Publish();
        }
        // Covers a last band that is only partly filled. When the rows divide evenly it repeats
        // the barrier and copies nothing.
        bands_.Publish();
        return copied;
    }

private:
    BandBuffers bands_;
};

// Reads every byte once: the OR of a line, which the compiler vectorises.
std::uint8_t OrOfLine(const std::uint8_t* line, std::int32_t bytes) {
    std::uint8_t all = 0;
    for (std::int32_t i = 0; i < bytes; ++i) all = static_cast<std::uint8_t>(all | line[i]);
    return all;
}

class ReadScanEngine final : public PageEngine {
public:
    std::uint64_t Run(GeneratedPage& page) override {
        std::uint64_t read = 0;
        std::uint64_t inkedLines = 0;
        for (std::int32_t row = 0; row < kPageRows; ++row) {
            for (int p = 0; p < page.PlaneCount(); ++p) {
                // The comparison adds 1 for a line with ink and 0 for a blank one, which makes the
                // total depend on every byte read.
                inkedLines += OrOfLine(page.Line(p, row), page.LineBytes(p)) != 0;
                read += static_cast<std::uint64_t>(page.LineBytes(p));
            }
        }
        // Keeps the count alive; with no use of it, the compiler could remove the whole scan.
        benchmark::DoNotOptimize(inkedLines);
        return read;
    }
};

class LibtiffEngine final : public PageEngine {
public:
    // Finish closes a writer's image for good, so new writers are made on every call and their
    // setup is part of the measured time.
    std::uint64_t Run(GeneratedPage& page) override {
        std::vector<std::unique_ptr<TiffPackBitsWriter>> writers;
        for (int p = 0; p < page.PlaneCount(); ++p) {
            writers.push_back(std::make_unique<TiffPackBitsWriter>(page.LineBytes(p), kPageRows, page.planes().bandLines));
        }
        for (std::int32_t row = 0; row < kPageRows; ++row) {
            for (int p = 0; p < page.PlaneCount(); ++p) writers[static_cast<std::size_t>(p)]->WriteRow(page.Line(p, row), row);
        }
        std::uint64_t sent = 0;
        for (auto& writer : writers) sent += writer->Finish();
        return sent;
    }
};

class ClassicPackBitsEngine final : public PageEngine {
public:
    explicit ClassicPackBitsEngine(const GeneratedPage& page) : bands_(page, WorstPackBits) {}

    std::uint64_t Run(GeneratedPage& page) override {
        std::uint64_t written = 0;
        for (std::int32_t row = 0; row < kPageRows; ++row) {
            for (int p = 0; p < page.PlaneCount(); ++p) {
                // Slots are overwritten band after band, so the encoded size is summed here as
                // each line is written.
                written += static_cast<std::uint64_t>(ClassicPackBits(page.Line(p, row), page.LineBytes(p), bands_.Slot(p, row)));
            }
            if ((row + 1) % bands_.bandLines() == 0) bands_.Publish();
        }
        bands_.Publish();
        return written;
    }

private:
    BandBuffers bands_;
};

}  // namespace

// These strings end up in the benchmark names, and the ratio report looks its results up by the
// same names, so both must keep using this function.
const char* NameOf(Engine engine) {
    switch (engine) {
        case Engine::kInkband: return "inkband";
        case Engine::kMemcpy: return "memcpy";
        case Engine::kReadScan: return "read_scan";
        case Engine::kLibtiff: return "libtiff_packbits";
        case Engine::kClassicPackBits: return "classic_packbits";
    }
    return "?";
}

// Null comes back only for a value outside the enumeration. The page benchmark uses the result
// unchecked, so a new engine needs its case here as well as its entry in kEngines.
std::unique_ptr<PageEngine> MakeEngine(Engine engine, const GeneratedPage& page) {
    switch (engine) {
        case Engine::kInkband: return std::make_unique<InkbandEngine>(page);
        case Engine::kMemcpy: return std::make_unique<MemcpyEngine>(page);
        case Engine::kReadScan: return std::make_unique<ReadScanEngine>();
        case Engine::kLibtiff: return std::make_unique<LibtiffEngine>();
        case Engine::kClassicPackBits: return std::make_unique<ClassicPackBitsEngine>(page);
    }
    return nullptr;
}

// The six bytes A A B C C C become FF A, 00 B, FE C: a repeat of two (257 - 2 = 255), a literal of
// one (1 - 1 = 0) and a repeat of three (254). A count of zero writes nothing and returns 0.
std::int32_t ClassicPackBits(const std::uint8_t* source, std::int32_t count, std::uint8_t* destination) {
    std::uint8_t* out = destination;
    std::int32_t i = 0;
    while (i < count) {
        std::int32_t run = 1;
        while (i + run < count && run < 128 && source[i + run] == source[i]) ++run;
        // Runs of 2 to 128 give control bytes 255 down to 129, and literals give 0 to 127, so the
        // two kinds cannot be confused and 128 is not produced.
        if (run >= 2) {
            *out++ = static_cast<std::uint8_t>(257 - run);
            *out++ = source[i];
            i += run;
            continue;
        }
        // A literal lasts until two equal bytes start a repeat, or 128 bytes.
        std::uint8_t* control = out++;
        std::int32_t length = 0;
        // The first pass always takes a byte, since no repeat starts at i, so length is at least 1
        // when the control byte is filled in. The i + 1 < count test keeps the look-ahead inside
        // the line.
        while (i < count && length < 128 && !(i + 1 < count && source[i] == source[i + 1])) {
            *out++ = source[i++];
            ++length;
        }
        *control = static_cast<std::uint8_t>(length - 1);
    }
    return static_cast<std::int32_t>(out - destination);
}

}  // namespace inkband::bench
