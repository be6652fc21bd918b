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

// libtiff's codec state (LZW's table, zlib's window, the RGBA path's
// tables), with room to spare.
constexpr std::uint64_t kLibtiffFixedBytes = std::uint64_t{1} << 20;

// What libtiff holds to decode the page: the compressed data of its largest
// strip or tile as read from the file; when `wholeUnits`, one decoded strip
// or tile (of every plane when planes are separate), as the RGBA path
// decodes them whole; and for JPEG compression libjpeg's coefficients of a
// strip or tile, at most two bytes a sample.
std::uint64_t LibtiffBytes(TIFF* tiff, bool wholeUnits) {
    const bool tiled = TIFFIsTiled(tiff) != 0;
    const std::uint32_t count = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    std::uint64_t raw = 0;
    for (std::uint32_t i = 0; i < count; ++i) raw = std::max(raw, TIFFGetStrileByteCount(tiff, i));
    const std::uint64_t unit = static_cast<std::uint64_t>(tiled ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff));
    std::uint16_t planar = PLANARCONFIG_CONTIG, samples = 1, compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    const std::uint64_t planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
    std::uint64_t bytes = kLibtiffFixedBytes + raw;
    if (wholeUnits) bytes += unit * planes;
    if (compression == COMPRESSION_JPEG || compression == COMPRESSION_OJPEG) bytes += 2 * unit;
    return bytes;
}

class TiffScanlinePageReader final : public SequentialPageReader {
public:
    TiffScanlinePageReader(std::unique_ptr<TiffFile> file, TiffPageLayout layout)
        : SequentialPageReader(layout.info), file_(std::move(file)), layout_(std::move(layout)) {}

    // libtiff's, a row as stored and a row of 8-bit samples with alpha; or,
    // with a profile, the samples at up to 16 bits and the converted RGBA.
    std::uint64_t WorkingBytes() const override {
        TIFF* tiff = file_->get();
        const auto width = static_cast<std::uint64_t>(Info().width);
        const std::uint64_t scratch = layout_.converter ? 5 * 2 + 4 : 5;
        return LibtiffBytes(tiff, false) + static_cast<std::uint64_t>(TIFFScanlineSize64(tiff)) + width * scratch;
    }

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
    TiffRgbaPageReader(std::unique_ptr<TiffFile> file, const TiffPageLayout& layout)
        : BandedPageReader(layout.info, RgbaBandRows(file->get(), layout.info)),
          file_(std::move(file)),
          converter_(layout.converter) {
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
    // libtiff's, with the band's RGBA pixels.
    std::uint64_t FillBytes() const override {
        const auto pixels = static_cast<std::uint64_t>(Info().width) * static_cast<std::uint64_t>(BandRows());
        return LibtiffBytes(file_->get(), true) + pixels * sizeof(std::uint32_t);
    }

    void FillBand(int firstRow, int rows, std::uint8_t* band) override {
        const auto width = static_cast<std::size_t>(Info().width);
        raster_.resize(width * static_cast<std::size_t>(rows));
        image_.row_offset = firstRow;
        image_.col_offset = 0;
        if (TIFFRGBAImageGet(&image_, raster_.data(), static_cast<std::uint32_t>(width),
                             static_cast<std::uint32_t>(rows)) == 0) {
            file_->Fail(ReadError::Kind::Corrupt, "TIFF data: cannot decode rows from " + std::to_string(firstRow));
        }
        // libtiff hands over premultiplied ABGR.
        for (std::uint32_t pixel : raster_) {
            const auto paper = static_cast<std::uint32_t>(255 - TIFFGetA(pixel));
            *band++ = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, TIFFGetR(pixel) + paper));
            *band++ = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, TIFFGetG(pixel) + paper));
            *band++ = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, TIFFGetB(pixel) + paper));
        }
        if (converter_) {
            band -= raster_.size() * 3;
            converter_->Convert(band, band, raster_.size());
        }
    }

    std::unique_ptr<TiffFile> file_;
    std::shared_ptr<const RowColourConverter> converter_;  // RGB to sRGB, when the page has a profile
    TIFFRGBAImage image_{};
    std::vector<std::uint32_t> raster_;
};

}  // namespace

std::unique_ptr<PageReader> MakeTiffPageReader(std::unique_ptr<TiffFile> file, TiffPageLayout layout) {
    if (layout.samples == TiffSamples::Other) return std::make_unique<TiffRgbaPageReader>(std::move(file), layout);
    return std::make_unique<TiffScanlinePageReader>(std::move(file), std::move(layout));
}

}  // namespace inkband::host
