// The public coverage of a whole stream (inkband/ink_coverage.h).
#include "inkband/ink_coverage.h"

#include "decode/stream_decoder.h"
#include "inkband/host_error.h"
#include "inspect/ink_coverage.h"
#include "inspect/stream_modes.h"
#include "inspect/stream_summary.h"

namespace inkband::host {
namespace {

constexpr int kWidestCanvas = 32767;  // a stream line's pixels

}  // namespace

JobCoverage MeasureStreamCoverage(std::span<const std::uint8_t> stream, const ModeCodes& codes, CoverageCanvas canvas) {
    const ModeDescription mode = PrintableMode(codes);
    if (canvas.width > kWidestCanvas) {
        throw HostError(kExitTooWide, "a canvas of " + std::to_string(canvas.width) + " pixels is wider than a line of the stream can be (" +
                                          std::to_string(kWidestCanvas) + ")");
    }
    const decode::StreamDecodeResult decoded = decode::DecodeStream(stream);
    if (!decoded.ok()) throw HostError(kExitBadStream, FormatFault(*decoded.fault));
    if (const std::optional<ModeMisfit> misfit = FindMisfit(decoded, mode);
        misfit && misfit->kind == ModeMisfit::Kind::ForeignPlanes) {
        throw HostError(kExitBadMode, misfit->reason);
    }
    JobCoverage coverage;
    for (const decode::DecodedPage& page : decoded.pages) {
        const InkExtent ink = PageInkExtent(page, mode);
        coverage.pages.push_back(MeasureDecodedPage(page, mode, canvas.width > 0 ? canvas.width : ink.width,
                                                    canvas.height > 0 ? canvas.height : ink.height));
    }
    coverage.job = coverage.pages.empty() ? MeasureDecodedPage(decode::DecodedPage{}, mode, 0, 0)
                                          : CombineCoverage(coverage.pages);
    return coverage;
}

}  // namespace inkband::host
