/*
 * Decodes one sent page's stream and derives its ink figures, with or without a scaled-down PNG.
 * Both entry points look up the mode from the page's codes and pass through the same decoding
 * checks, which throw HostError. For a PNG, the writer asks for one row at a time and
 * StripRenderer rebuilds the planes strip by strip to answer. The strips are measured as they
 * load, so the figures are complete only after the last row.
 */
#include "previews/page_preview.h"

#include <algorithm>
#include <vector>

#include "inkband/decode/stream_decoder.h"
#include "inkband/png_writer.h"
#include "inkband/host_error.h"
#include "inkband/page_coverage.h"
#include "inkband/plane_reconstruction.h"
#include "inkband/preview.h"
#include "inkband/print_modes.h"
#include "inkband/stream_inspection.h"

namespace inkband::printer_app {
namespace {

// The page's preview rows, in order, with its planes rebuilt a strip of
// whole blocks of rows at a time (about `stripPixels` pixels a plane),
// so that a sheet at 600 dpi is never held whole; each strip is measured as
// it goes.
class StripRenderer {
public:
    // A strip is a whole number of blocks of `factor` rows, and at least one block. For 1000000
    // pixels, a width of 4960 and a factor of 8: 1000000 / 4960 = 201, 201 / 8 = 25, so 200 rows.
    // The page and mode are held by reference and must outlive the renderer.
    StripRenderer(const decode::DecodedPage& page, const host::ModeDescription& mode, int width, int height, int factor,
                  int stripPixels)
        : page_(page), mode_(mode), width_(width), height_(height), factor_(factor),
          stripRows_(std::max(factor, stripPixels / width / factor * factor)) {}

    // Rows must be asked for from the top down, each strip being loaded and measured once. With a
    // factor of 8 and strips of 200 rows, row 25 starts at full row 200 and loads the second
    // strip; row 26 is then its row 26 - 200 / 8 = 1.
    void Row(int y, std::uint8_t* out) {
        const int fullRow = y * factor_;
        if (strips_.empty() || fullRow >= top_ + stripRows_) Load(fullRow);
        scaled_.renderRow(y - top_ / factor_, out);
    }

    // The whole page's figures, once every row was rendered.
    host::PageCoverage Coverage() const {
        host::PageCoverage coverage = host::CombineCoverage(strips_);
        // The combined figures get the page's own size in place of whatever the strips gave.
        coverage.width = width_;
        coverage.height = height_;
        return coverage;
    }

private:
    void Load(int top) {
        top_ = top;
        std::size_t unmatched = 0;  // shown blank, as inkband inspect shows them
        // The last strip may be shorter: of 7016 rows in strips of 200, it has 16.
        strip_.inputs = host::InputLevels(page_, mode_, width_, top, std::min(stripRows_, height_ - top), unmatched);
        strips_.push_back(host::MeasurePageCoverage(strip_, mode_));
        // The order matters, as each preview reads the one before it. They are members because Row
        // still reads them after Load returns.
        full_ = host::ColourPreview(strip_, mode_);
        scaled_ = host::ScaledPreview(full_, factor_);
    }

    const decode::DecodedPage& page_;
    const host::ModeDescription& mode_;
    const int width_, height_, factor_, stripRows_;
    int top_ = 0;
    host::ReconstructedPage strip_;
    host::Preview full_;    // reads strip_
    host::Preview scaled_;  // reads full_
    std::vector<host::PageCoverage> strips_;
};

// The page's one decoded page, checked against its mode.
decode::StreamDecodeResult DecodeSentPage(const SentPage& page, const host::ModeDescription& mode) {
    decode::StreamDecodeResult decoded = decode::DecodeStream(page.stream);
    if (!decoded.ok()) throw host::HostError(host::kExitBadStream, host::FormatFault(*decoded.fault));
    if (decoded.pages.size() != 1) {
        throw host::HostError(host::kExitBadStream,
                              "the page's stream holds " + std::to_string(decoded.pages.size()) + " pages, not 1");
    }
    // StripRenderer divides by the width, so a zero has to be stopped before it.
    if (page.width < 1 || page.height < 1) throw host::HostError(host::kExitBadImage, "the page has no pixels");
    if (!host::ForeignLetters(decoded.pages.front(), mode).empty()) {
        throw host::HostError(host::kExitBadMode, "the page sends planes that layout " + std::to_string(mode.layout) +
                                                      " does not have");
    }
    return decoded;
}

}  // namespace

// Gives the figures without writing a PNG; the preview's width and height stay 0.
PageInk MeasurePageInk(const SentPage& page) {
    const host::ModeDescription mode = host::PrintableMode(page.codes);
    const decode::StreamDecodeResult decoded = DecodeSentPage(page, mode);
    PageInk ink;
    ink.page = page.page;
    ink.dpi = page.dpi;
    ink.coverage = host::MeasureDecodedPage(decoded.pages.front(), mode, page.width, page.height);
    return ink;
}

PageInk RenderPagePreview(const SentPage& page, const std::string& pngPath, int longestSide, int stripPixels,
                          const std::atomic<bool>* stop) {
    const host::ModeDescription mode = host::PrintableMode(page.codes);
    const decode::StreamDecodeResult decoded = DecodeSentPage(page, mode);
    const int factor = host::PreviewScaleFactor(page.width, page.height, longestSide);
    StripRenderer renderer(decoded.pages.front(), mode, page.width, page.height, factor, stripPixels);
    PageInk ink;
    ink.page = page.page;
    ink.dpi = page.dpi;
    // Rounded up so that a partial block at the edge gets its own pixel: 4961 pixels at a factor
    // of 8 give 621.
    ink.previewWidth = (page.width + factor - 1) / factor;
    ink.previewHeight = (page.height + factor - 1) / factor;
    host::WritePngRows(pngPath, ink.previewWidth, ink.previewHeight, 3,
                       [&renderer, stop](int y, std::uint8_t* row) {
                           // Checked at each row, so a stop ends a long render early; the throw
                           // means no figures are returned. Relaxed order is enough because no
                           // other data is read on the strength of the flag.
                           if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
                               throw host::HostError(host::kExitBadStream, "the server stopped before the preview was done");
                           }
                           renderer.Row(y, row);
                       });
    // Must follow the writing of the rows, since that is what loads and measures the strips.
    ink.coverage = renderer.Coverage();
    return ink;
}

}  // namespace inkband::printer_app
