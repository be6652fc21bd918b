/*
 * Supplies the two ways of reading a TIFF page, chosen by the layout's sample class. Known sample
 * classes are read one scanline at a time and converted by ConvertTiffRow; Other goes through
 * libtiff's RGBA interface in bands and is laid on white. Either reader owns its TiffFile, whose
 * current directory must already be the page to read and must stay so.
 */
#include "tiff_page_readers.h"

#include <algorithm>
#include <vector>

#include "banded_page_reader.h"
#include "sequential_page_reader.h"

namespace inkband::host {

namespace {

// Bands of the RGBA path: whole strips or tile rows where they fit, since
// libtiff decodes a strip or tile whole however few of its rows are asked.
constexpr std::size_t kBandBytes = std::size_t{16} << 20;

class TiffScanlinePageReader final : public SequentialPageReader {
public:
    TiffScanlinePageReader(std::unique_ptr<TiffFile> file, TiffPageLayout layout)
        : SequentialPageReader(layout.info), file_(std::move(file)), layout_(std::move(layout)) {}

private:
    void DecodeRows(int count, std::uint8_t* out) override {
        TIFF* tiff = file_->get();
        // Sized once, on the first request, and reused for later rows.
        if (row_.empty()) row_.resize(static_cast<std::size_t>(TIFFScanlineSize64(tiff)));
        for (int i = 0; i < count; ++i, out += RowBytes()) {
            // RowsRead() does not move until this call returns, so `i` supplies the progress: with
            // 40 rows delivered, the third pass reads row 42. Rows are thus taken in ascending
            // order, as libtiff needs for compressed strips.
            const int y = RowsRead() + i;
            if (TIFFReadScanline(tiff, row_.data(), static_cast<std::uint32_t>(y), 0) != 1) {
                file_->Fail(ReadError::Kind::Corrupt, "TIFF data: cannot decode row " + std::to_string(y));
            }
            ConvertTiffRow(layout_, row_.data(), scratch_, out);
        }
    }

    std::unique_ptr<TiffFile> file_;
    TiffPageLayout layout_;
    std::vector<std::uint8_t> row_;
    std::vector<std::uint8_t> scratch_;
};

int RgbaBandRows(TIFF* tiff, const PageInfo& info) {
    std::uint32_t unit = 0;
    if (TIFFIsTiled(tiff)) {
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &unit);
    } else {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &unit);
    }
    const std::size_t rowBytes = static_cast<std::size_t>(info.width) * 4;
    // At a width of 4096 a raster row takes 16384 bytes, so 1024 rows fit. On a tall page, strips
    // of 100 rows then give bands of 1000, while strips of 2000 give 1024. The maximum with 1
    // keeps a band from being empty.
    const auto fitting = static_cast<std::uint32_t>(std::max<std::size_t>(1, kBandBytes / rowBytes));
    // Covers a missing tile length, which leaves 0, and libtiff's default rows per strip, a huge
    // number meaning the whole image is one strip.
    unit = std::clamp<std::uint32_t>(unit, 1, static_cast<std::uint32_t>(info.height));
    // Whole units where they fit, else as many rows as fit.
    const std::uint32_t rows = unit <= fitting ? unit * std::max<std::uint32_t>(1, fitting / unit) : fitting;
    return static_cast<int>(std::min<std::uint32_t>(rows, static_cast<std::uint32_t>(info.height)));
}

class TiffRgbaPageReader final : public BandedPageReader {
public:
    // The base class is initialised first, so `file` is still valid for RgbaBandRows and is moved
    // only afterwards.
    TiffRgbaPageReader(std::unique_ptr<TiffFile> file, const TiffPageLayout& layout)
        : BandedPageReader(layout.info, RgbaBandRows(file->get(), layout.info)), file_(std::move(file)) {
        char reason[1024] = {};
        if (TIFFRGBAImageOK(file_->get(), reason) == 0 || TIFFRGBAImageBegin(&image_, file_->get(), 1, reason) == 0) {
            throw ReadError(ReadError::Kind::NotSupported, file_->path(), std::string("TIFF page: ") + reason);
        }
        // Left as stored: the orientation is applied afterwards, like JPEG's.
        image_.req_orientation = image_.orientation;
    }

    // The body runs before the members are destroyed, so the image state is released while its
    // TIFF handle is still open.
    ~TiffRgbaPageReader() override { TIFFRGBAImageEnd(&image_); }
    TiffRgbaPageReader(const TiffRgbaPageReader&) = delete;
    TiffRgbaPageReader& operator=(const TiffRgbaPageReader&) = delete;

private:
    void FillBand(int firstRow, int rows, std::uint8_t* band) override {
        const auto width = static_cast<std::size_t>(Info().width);
        raster_.resize(width * static_cast<std::size_t>(rows));
        // Offsets count from the top of the stored page, so each band can be fetched by its
        // absolute row number.
        image_.row_offset = firstRow;
        image_.col_offset = 0;
        if (TIFFRGBAImageGet(&image_, raster_.data(), static_cast<std::uint32_t>(width),
                             static_cast<std::uint32_t>(rows)) == 0) {
            file_->Fail(ReadError::Kind::Corrupt, "TIFF data: cannot decode rows from " + std::to_string(firstRow));
        }
        // libtiff hands over premultiplied ABGR.
        for (std::uint32_t pixel : raster_) {
            // White shows through by the missing alpha: a premultiplied red of 64 at alpha 128
            // gives 64 + 127 = 191. Capping at 255 stops a colour larger than its alpha from
            // wrapping to a dark value.
            const auto paper = static_cast<std::uint32_t>(255 - TIFFGetA(pixel));
            *band++ = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, TIFFGetR(pixel) + paper));
            *band++ = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, TIFFGetG(pixel) + paper));
            *band++ = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, TIFFGetB(pixel) + paper));
        }
    }

    std::unique_ptr<TiffFile> file_;
    TIFFRGBAImage image_{};
    std::vector<std::uint32_t> raster_;
};

}  // namespace

std::unique_ptr<PageReader> MakeTiffPageReader(std::unique_ptr<TiffFile> file, TiffPageLayout layout) {
    if (layout.samples == TiffSamples::Other) return std::make_unique<TiffRgbaPageReader>(std::move(file), layout);
    return std::make_unique<TiffScanlinePageReader>(std::move(file), std::move(layout));
}

}  // namespace inkband::host
