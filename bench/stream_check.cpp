#include "stream_check.h"

#include <algorithm>
#include <vector>

#include "commands/plane_lists.h"
#include "inkband/decode/stream_decoder.h"
#include "mode/layout_selection.h"
#include "platform/allocation.h"
#include "raster/three_level.h"

namespace inkband::bench {
namespace {

// One page of the job `handle`, from its page setup through its page end;
// counts what the page asks of the allocator after its setup.
std::vector<std::uint8_t> EncodePage(OutputContext*& handle, GeneratedPage& page, std::int64_t& allocationsAfterSetup) {
    const SetupBytes setup = SetupOf(page.layout());
    std::vector<std::uint8_t> stream;
    auto send = [&stream](const OutputList* list) {
        for (int i = 0; i < list->count; ++i) {
            stream.insert(stream.end(), list->entries[i].data, list->entries[i].data + list->entries[i].length);
        }
    };
    OutputList* list = nullptr;
    OutputInitPart(&handle, setup.data());
    const std::int64_t afterSetup = AllocationsAttempted();
    RasterLine line{};
    for (std::int32_t row = 0; row < kPageRows; ++row) {
        line.row = row;
        for (int p = 0; p < page.PlaneCount(); ++p) line.planeLines[p] = {page.Line(p, row), kPageWidthPixels, 0, 0, 0};
        if (OutputProduceTwo(&handle, &line, &list) == OUTPUT_OK) send(list);
        OutputComplete(&handle);
    }
    if (OutputFlush(&handle, &list) == OUTPUT_OK) send(list);
    OutputComplete(&handle);
    allocationsAfterSetup = AllocationsAttempted() - afterSetup;
    return stream;
}

// The bytes a printer must rebuild for a row: the line as the module prepares
// it, without its trailing zeros.
std::vector<std::uint8_t> Expected(const GeneratedPage& page, int plane, std::int32_t row) {
    const InputPlane& facts = page.planes().planes[static_cast<std::size_t>(plane)];
    std::vector<std::uint8_t> bytes(page.PristineLine(plane, row), page.PristineLine(plane, row) + facts.lineBytes);
    if (facts.packThree) {
        PlaneLine line{bytes.data(), kPageWidthPixels, 0, 0, 0};
        PackThreeLevel(KernelsFor(FastestVectorPath()), line, facts.pixelShift);
        bytes.resize(static_cast<std::size_t>(line.right >> facts.pixelShift));
    }
    while (!bytes.empty() && bytes.back() == 0) bytes.pop_back();
    return bytes;
}

// What is wrong with the stream, or nothing.
std::string CompareWithPage(const GeneratedPage& page, const std::vector<std::uint8_t>& stream) {
    const decode::StreamDecodeResult decoded = decode::DecodeStream(stream);
    if (!decoded.ok()) return "the stream does not decode";
    if (decoded.pages.size() != 1) return "the stream does not hold exactly one page";
    const decode::DecodedPage& result = decoded.pages.front();
    // The split layouts print codes, not the host's levels; their rows are
    // checked by the unit tests. Every other plane must come back as sent.
    if (IsSplitLayout(page.planes().layoutCode)) return {};
    for (int p = 0; p < page.PlaneCount(); ++p) {
        const std::uint8_t letter = PlaneLetter(page.planes().layoutCode, static_cast<std::int16_t>(p));
        for (std::int32_t row = 0; row < kPageRows; ++row) {
            if (result.Row(letter, row) != Expected(page, p, row)) {
                return "plane " + std::to_string(p) + " row " + std::to_string(row) + " decodes to other bytes";
            }
        }
    }
    return {};
}

}  // namespace

StreamCheck CheckInkbandStream(GeneratedPage& page) {
    StreamCheck check{{}, 0, 0};
    const SetupBytes setup = SetupOf(page.layout());
    OutputContext* handle = nullptr;
    OutputOpen(&handle);
    OutputInitTwo(&handle, setup.data(), OUTPUT_SETUP_SIZE);
    const std::vector<std::uint8_t> stream = EncodePage(handle, page, check.allocationsFirstPage);
    page.Refresh();
    const std::vector<std::uint8_t> again = EncodePage(handle, page, check.allocationsLaterPage);
    page.Refresh();
    OutputClose(&handle);
    check.fault = again == stream ? CompareWithPage(page, stream) : "the job's second page differs from its first";
    return check;
}

}  // namespace inkband::bench
