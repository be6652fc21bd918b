#include "pdf_document.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "inkband/readers/size_limits.h"
#include "input_file.h"
#include "page_index.h"
#include "sequential_page_reader.h"

namespace inkband::host {

namespace {

constexpr double kPointsPerInch = 72;
// The most pixels a strip hands over, in bytes: about 2350 rows of an A4
// page at 600 dpi in RGB (three strips for such a page), or such a page
// within its margins in grey (borderless, it takes two). Every strip draws the whole page again (its fonts set up anew,
// every image in it decoded whole), so fewer strips cost less time; the
// bitmaps poppler draws into (and what it holds of a page's images) grow
// with them. This size keeps a photo page printed with one thread within
// 160 MB; see docs/performance.md for the figures.
constexpr std::size_t kStripBytes = std::size_t{32} << 20;
// poppler renders a strip into a bitmap of the format's bytes a pixel and
// an alpha byte, each row padded to 4 bytes, and hands it over copied.
constexpr std::uint64_t kAlphaBytes = 1;
// poppler's state while a page is drawn (fonts, the content's operators, an
// antialiasing row), beyond the document it keeps open. Images in the
// content are decoded as poppler draws them and are not foreseen here.
constexpr std::uint64_t kRenderFixedBytes = std::uint64_t{16} << 20;

// poppler prints its complaints to stderr unless told otherwise; they are
// kept instead, per thread, for the error that follows them.
thread_local std::string popplerComplaint;

// Each message replaces the one before, so an error quotes the last complaint.
void KeepComplaint(const std::string& message, void*) { popplerComplaint = message; }

// The callback is global to poppler, so it is installed once per process, while the text it stores
// stays separate for each thread.
void RoutePopplerComplaints() {
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function(KeepComplaint, nullptr); });
}

std::string WithComplaint(const std::string& what) {
    return popplerComplaint.empty() ? what : what + " (poppler: " + popplerComplaint + ")";
}

// The page's pixel size at `dpi`, rounded as poppler sizes a whole-page
// rendering, so that strips add up to exactly that page; clamped so that an
// absurd page or resolution reaches the size check rather than overflowing.
std::int64_t PixelsAt(double points, double dpi) {
    // Adding 0.5 and then truncating rounds to the nearest pixel: 595 points at 150 dpi are
    // 1239.58, giving 1240. The clamp must come before the cast, because converting an
    // out-of-range double to an integer is undefined. NaN would pass through the clamp, so callers
    // check for finite values first.
    return static_cast<std::int64_t>(std::clamp(points * dpi / kPointsPerInch + 0.5, -1.0, 1e12));
}

// poppler turns clockwise, as /Rotate does; frames turn counter-clockwise.
poppler::rotation_enum PopplerTurn(int counterClockwise) {
    switch (counterClockwise) {
    case 90: return poppler::rotate_270;
    case 180: return poppler::rotate_180;
    case 270: return poppler::rotate_90;
    default: return poppler::rotate_0;
    }
}

bool IsPositive(double value) { return std::isfinite(value) && value > 0; }

// A frame's crop must lie on the page it crops, give or take the pixel that
// rounding may leave (that pixel stays paper); anything else is the caller's
// mistake.
void CheckFrame(const PageOptions::RenderFrame& frame, double widthPoints, double heightPoints) {
    const bool turned = frame.rotation == 90 || frame.rotation == 270;
    const double across = (turned ? heightPoints : widthPoints) * frame.dpiX / kPointsPerInch;
    const double down = (turned ? widthPoints : heightPoints) * frame.dpiY / kPointsPerInch;
    const bool quarter = frame.rotation == 0 || frame.rotation == 90 || frame.rotation == 180 || frame.rotation == 270;
    if (!IsPositive(frame.dpiX) || !IsPositive(frame.dpiY) || !quarter || frame.width < 1 || frame.height < 1 ||
        frame.x < 0 || frame.y < 0 || frame.x + static_cast<double>(frame.width) > across + 1 ||
        frame.y + static_cast<double>(frame.height) > down + 1) {
        throw std::invalid_argument("a PDF page's render frame must lie on the page");
    }
}

// Rows of the strips a page of `width` x `height` pixels of `pixelBytes`
// is drawn in: as few strips as kStripBytes allows, all of the same height.
int StripRows(int width, int height, int pixelBytes) {
    const std::size_t rowBytes = static_cast<std::size_t>(std::max(width, 1)) * static_cast<std::size_t>(pixelBytes);
    const auto most =
        static_cast<int>(std::clamp<std::size_t>(kStripBytes / rowBytes, 1, static_cast<std::size_t>(std::max(height, 1))));
    const int strips = (height + most - 1) / most;
    return (height + strips - 1) / std::max(strips, 1);
}

// Rows come straight out of poppler's image of the strip that holds them;
// the image is let go before the next strip is drawn, so that one strip's
// memory is held at a time.
class PdfPageReader final : public SequentialPageReader {
public:
    // `frame`: where the page's rows come from, in pixels of a rendering
    // at the info's resolutions, turned `frame.rotation`.
    PdfPageReader(const std::string& path, std::shared_ptr<poppler::document> document,
                  std::unique_ptr<poppler::page> page, const PageInfo& info, const PageOptions::RenderFrame& frame,
                  int stripRows)
        : SequentialPageReader(info),
          path_(path),
          document_(std::move(document)),
          page_(std::move(page)),
          frame_(frame),
          stripRows_(std::clamp(stripRows, 1, std::max(info.height, 1))) {
        renderer_.set_image_format(Format());
        renderer_.set_render_hint(poppler::page_renderer::antialiasing);
        renderer_.set_render_hint(poppler::page_renderer::text_antialiasing);
    }

    std::uint64_t WorkingBytes() const override {
        const auto width = static_cast<std::uint64_t>(Info().width);
        const auto pixelBytes = static_cast<std::uint64_t>(PixelBytes());
        return kRenderFixedBytes + (width * (2 * pixelBytes + kAlphaBytes) + 2 * 4) * static_cast<std::uint64_t>(stripRows_);
    }

private:
    // Grey straight from poppler (its own conversion of each colour to
    // grey) where the page is asked for in grey: a third of the bytes to
    // draw, composite and copy.
    poppler::image::format_enum Format() const {
        return Info().format == PixelFormat::Grey ? poppler::image::format_gray8 : poppler::image::format_rgb24;
    }
    int PixelBytes() const { return Info().format == PixelFormat::Grey ? 1 : 3; }

    void DecodeRows(int count, std::uint8_t* out) override {
        const std::size_t rowBytes = RowBytes();
        for (int row = RowsRead(); count > 0; ++row, --count, out += rowBytes) {
            if (row >= stripFirst_ + stripRows_ || !strip_.is_valid()) RenderStrip(row);
            // Rounding may leave poppler a pixel short at the page's edges:
            // that pixel stays paper.
            const int y = row - stripFirst_;
            const auto copyBytes =
                y < strip_.height() ? static_cast<std::size_t>(std::min(Info().width, strip_.width())) * static_cast<std::size_t>(PixelBytes()) : 0;
            if (copyBytes > 0) {
                std::memcpy(out, strip_.const_data() + static_cast<std::ptrdiff_t>(y) * strip_.bytes_per_row(),
                            copyBytes);
            }
            std::memset(out + copyBytes, 255, rowBytes - copyBytes);
        }
    }

    void RenderStrip(int firstRow) {
        const PageInfo& info = Info();
        strip_ = poppler::image();  // one strip at a time
        popplerComplaint.clear();
        const int rows = std::min(stripRows_, info.height - firstRow);
        poppler::image image =
            renderer_.render_page(page_.get(), info.dpiX, info.dpiY, frame_.x, frame_.y + firstRow, info.width, rows,
                                  PopplerTurn(frame_.rotation));
        if (!image.is_valid() || image.format() != Format()) {
            throw ReadError(ReadError::Kind::Corrupt, path_,
                            WithComplaint("PDF page cannot be rendered at rows from " + std::to_string(firstRow)));
        }
        strip_ = std::move(image);
        stripFirst_ = firstRow;
    }

    std::string path_;
    std::shared_ptr<poppler::document> document_;  // the page lives as long as its document
    std::unique_ptr<poppler::page> page_;
    PageOptions::RenderFrame frame_;
    int stripRows_;
    poppler::page_renderer renderer_;
    poppler::image strip_;
    int stripFirst_ = 0;
};

class PdfDocument final : public Document {
public:
    explicit PdfDocument(const std::string& path) : path_(path) {
        OpenInputFile(path);  // for the system's reason when the file cannot be opened
        RoutePopplerComplaints();
        popplerComplaint.clear();
        // The loader returns a raw pointer that the caller owns, null on failure; document_ takes
        // it over at once.
        document_.reset(poppler::document::load_from_file(path));
        if (!document_) {
            throw ReadError(ReadError::Kind::Corrupt, path, WithComplaint("not a readable PDF document"));
        }
        // Tested before the page count, so that a protected file is reported as needing a password
        // and not as having no pages.
        if (document_->is_locked()) {
            throw ReadError(ReadError::Kind::PasswordProtected, path, "the PDF document needs a password to be opened");
        }
        pageCount_ = document_->pages();
        if (pageCount_ <= 0) throw ReadError(ReadError::Kind::Empty, path, "the PDF document has no pages");
        if (!poppler::page_renderer::can_render()) {
            throw ReadError(ReadError::Kind::NotSupported, path, "this poppler cannot render pages");
        }
    }

    DocumentFormat Format() const override { return DocumentFormat::Pdf; }
    int PageCount() const override { return pageCount_; }

    std::unique_ptr<PageReader> OpenPage(int index, const PageOptions& options) override {
        CheckPageIndex(DocumentFormat::Pdf, index, pageCount_);
        if (!std::isfinite(options.renderDpi) || options.renderDpi <= 0) {
            throw std::invalid_argument("PDF pages need a positive resolution, not " +
                                        std::to_string(options.renderDpi));
        }
        popplerComplaint.clear();
        std::unique_ptr<poppler::page> page(document_->create_page(index));
        if (!page) {
            throw ReadError(ReadError::Kind::Corrupt, path_, WithComplaint("PDF page " + std::to_string(index + 1) +
                                                                           " cannot be read"));
        }
        const poppler::rectf box = page->page_rect(poppler::crop_box);
        PageInfo info;
        info.format = options.renderGrey ? PixelFormat::Grey : PixelFormat::Rgb;
        const poppler::page::orientation_enum turn = page->orientation();
        const bool sideways = turn == poppler::page::landscape || turn == poppler::page::seascape;
        info.widthPoints = sideways ? box.height() : box.width();
        info.heightPoints = sideways ? box.width() : box.height();
        info.dpiX = info.dpiY = options.renderDpi;
        if (!std::isfinite(info.widthPoints) || !std::isfinite(info.heightPoints)) {
            throw ReadError(ReadError::Kind::Corrupt, path_, "PDF page " + std::to_string(index + 1) + " has no size");
        }
        PageOptions::RenderFrame frame{options.renderDpi, options.renderDpi, 0, 0, 0, 0, 0};
        if (options.renderFrame) {
            frame = *options.renderFrame;
            CheckFrame(frame, info.widthPoints, info.heightPoints);
            info.dpiX = frame.dpiX;
            info.dpiY = frame.dpiY;
        } else {
            const std::int64_t width = PixelsAt(info.widthPoints, options.renderDpi);
            const std::int64_t height = PixelsAt(info.heightPoints, options.renderDpi);
            CheckImageSize(path_, width, height);
            frame.width = static_cast<int>(width);
            frame.height = static_cast<int>(height);
        }
        CheckImageSize(path_, frame.width, frame.height);
        info.width = frame.width;
        info.height = frame.height;
        const int stripRows = options.renderStripRows > 0 ? options.renderStripRows : StripRows(info.width, info.height, options.renderGrey ? 1 : 3);
        return std::make_unique<PdfPageReader>(path_, document_, std::move(page), info, frame, stripRows);
    }

private:
    std::string path_;
    std::shared_ptr<poppler::document> document_;
    int pageCount_ = 0;
};

}  // namespace

std::unique_ptr<Document> OpenPdfDocument(const std::string& path) { return std::make_unique<PdfDocument>(path); }

}  // namespace inkband::host
