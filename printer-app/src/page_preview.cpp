/*
 * Turns the stream sent for one page back into a picture and ink figures. The stream is decoded,
 * the page is rebuilt at its size under the mode its codes name, coverage is measured, and a
 * scaled colour preview goes to a PNG file. The checks here throw host::HostError before the file
 * is written.
 */
#include "page_preview.h"

#include "decode/stream_decoder.h"
#include "image/png_file.h"
#include "inkband/host_error.h"
#include "inspect/plane_reconstruction.h"
#include "inspect/preview.h"
#include "inspect/scaled_preview.h"
#include "inspect/stream_summary.h"
#include "modes/print_mode.h"

namespace inkband::printer_app {

PageInk RenderPagePreview(const SentPage& page, const std::string& pngPath, int longestSide) {
    const decode::StreamDecodeResult decoded = decode::DecodeStream(page.stream);
    if (!decoded.ok()) throw host::HostError(host::kExitBadStream, host::FormatFault(*decoded.fault));
    // front() below needs a page, and a second one would be dropped unseen.
    if (decoded.pages.size() != 1) {
        throw host::HostError(host::kExitBadStream,
                              "the page's stream holds " + std::to_string(decoded.pages.size()) + " pages, not 1");
    }
    const host::ModeDescription mode = host::PrintableMode(page.codes);
    const host::ReconstructedPage rebuilt = host::ReconstructPage(decoded.pages.front(), mode, page.width, page.height);
    if (!rebuilt.foreignLetters.empty()) {
        throw host::HostError(host::kExitBadMode, "the page sends planes that layout " + std::to_string(mode.layout) +
                                                      " does not have");
    }
    PageInk ink;
    ink.page = page.page;
    ink.dpi = page.dpi;
    // Ink is measured on the rebuilt page, not on the scaled preview, so longestSide does not
    // change the figures.
    ink.coverage = host::MeasurePageCoverage(rebuilt, mode);

    const host::Preview full = host::ColourPreview(rebuilt, mode);
    const host::Preview scaled = host::ScaledPreview(full, host::PreviewScaleFactor(full.width, full.height, longestSide));
    host::WritePngRows(pngPath, scaled.width, scaled.height, scaled.channels, scaled.renderRow);
    ink.previewWidth = scaled.width;
    ink.previewHeight = scaled.height;
    return ink;
}

}  // namespace inkband::printer_app
