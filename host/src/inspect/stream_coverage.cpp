// The public coverage of a whole stream (inkband/ink_coverage.h).
#include "inkband/ink_coverage.h"

#include "inkband/decode/stream_decoder.h"
#include "inkband/host_error.h"
#include "inkband/page_coverage.h"
#include "inkband/stream_inspection.h"

namespace inkband::host {

// The codes and the canvas width are checked before the stream is decoded, so a bad request fails
// without that work. Of the mode checks only the one for foreign planes runs here, not the whole
// of FindMisfit.
JobCoverage MeasureStreamCoverage(std::span<const std::uint8_t> stream, const ModeCodes& codes, CoverageCanvas canvas) {
    const ModeDescription mode = PrintableMode(codes);
    if (canvas.width > kWidestStreamLine) {
        throw HostError(kExitTooWide, "a canvas of " + std::to_string(canvas.width) + " pixels is wider than a line of the stream can be (" +
                                          std::to_string(kWidestStreamLine) + ")");
    }
    const decode::StreamDecodeResult decoded = decode::DecodeStream(stream);
    if (!decoded.ok()) throw HostError(kExitBadStream, FormatFault(*decoded.fault));
    if (const std::optional<ModeMisfit> misfit = FindForeignPlanes(decoded, mode)) throw HostError(kExitBadMode, misfit->reason);
    // Each side falls back on its own: a canvas of 0 x 600 takes the page's ink width and keeps
    // the height of 600.
    return MeasureJob(decoded.pages, mode, [canvas](const decode::DecodedPage&, std::size_t, const InkExtent& ink) {
        return CoverageCanvas{canvas.width > 0 ? canvas.width : ink.width, canvas.height > 0 ? canvas.height : ink.height};
    });
}

}  // namespace inkband::host
