// Opens the documents and photos users print: PDF, JPEG, PNG, TIFF and the
// Netpbm images (PNM) tools make, told apart by their first bytes rather than
// by the file name (format_sniffing.h). Images' embedded colour profiles
// (and PNG's gamma and chromaticities) are honoured: rows come converted to
// sRGB (page_colour.h); samples without a profile are taken as sRGB, or as
// ink amounts for CMYK. PDF pages keep poppler's own colour handling.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "inkband/readers/page_reader.h"
#include "inkband/readers/read_error.h"

namespace inkband::host {

enum class DocumentFormat { Pdf, Jpeg, Png, Tiff, Pnm };

// The format's usual name ("PDF", "JPEG", ...).
const char* FormatName(DocumentFormat format);

// The format's media type ("application/pdf", "image/x-portable-anymap", ...).
const char* MediaType(DocumentFormat format);

struct PageOptions {
    // Resolution a PDF page is rendered at; images keep their own pixels.
    double renderDpi = 300;
    // Rows a PDF page is rendered at a time; 0 picks as few strips of the
    // same height as 32 MiB of pixels a strip allows (three for an A4 page
    // at 600 dpi in RGB; in grey, one for such a page within its margins,
    // two borderless). Only the strip is ever in memory.
    int renderStripRows = 0;
    // PDF pages come as grey (PixelFormat::Grey), each colour turned to
    // grey by poppler as it draws, rather than as RGB: for jobs that ink
    // black alone. Images keep their own pixel format.
    bool renderGrey = false;
    // CMYK TIFF pages come as ink amounts (PixelFormat::Cmyk) for a later
    // separation step; true asks for them as RGB instead (see CmykToRgb).
    bool cmykAsRgb = false;
    // How an image's embedded profile is converted to sRGB.
    RenderingIntent intent = RenderingIntent::Perceptual;
    // A PDF page drawn straight at the size and turn it prints, so that no
    // resampling follows: rendered at dpiX across and dpiY down (of the page
    // as turned), turned `rotation` degrees counter-clockwise (0, 90, 180 or
    // 270) on top of the page's own /Rotate, and only the crop
    // {x, y, width, height} of that rendering, in its pixels, is read:
    // Info() then has the crop's size and these resolutions. Images ignore it.
    struct RenderFrame {
        double dpiX = 0;
        double dpiY = 0;
        int rotation = 0;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    std::optional<RenderFrame> renderFrame = std::nullopt;
};

class Document {
public:
    virtual ~Document() = default;

    virtual DocumentFormat Format() const = 0;

    // At least 1: a document without pages is refused when opened.
    virtual int PageCount() const = 0;

    // A reader of page `index` (0-based, below PageCount()). Cheap: the page's
    // Info() is known at once, pixels are decoded as rows are read. Readers
    // own what they need, so they may outlive the Document and several may be
    // open at once. Throws ReadError (TooLarge, NotSupported, Corrupt,
    // Truncated), std::out_of_range for a bad index and std::invalid_argument
    // for a renderDpi that is not positive and finite.
    virtual std::unique_ptr<PageReader> OpenPage(int index, const PageOptions& options = {}) = 0;
};

// Opens the file at `path` and checks its header; pixels are decoded only
// when a page is read. Throws ReadError: CannotOpen, Empty, NotSupported (no
// known format), Corrupt, Truncated, PasswordProtected (PDF), TooLarge.
std::unique_ptr<Document> OpenDocument(const std::string& path);

}  // namespace inkband::host
