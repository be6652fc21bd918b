/*
 * Writes one PhotoPicture to disk as PNM, PNG, JPEG or TIFF, and wraps a finished JPEG in a PDF.
 * The picture writers ask the picture for a row, hand it to stdio or the format's library and go
 * on to the next, so the uncompressed picture is not held whole. WriteJpegPdf differs: it works
 * from a file that WriteJpeg or another writer has already completed, and holds that file in
 * memory.
 */
#include "picture_files.h"

#include <jpeglib.h>
#include <tiffio.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "inkband/png_writer.h"
#include "write_pdf.h"

namespace inkband::host::bench {
namespace {

// Owns a stdio stream, so that it is closed when a writer throws as well as when it returns. When
// opening fails the constructor throws and the destructor does not run, so fclose gets no null
// stream. Copying is deleted because two owners would close the stream twice.
struct File {
    explicit File(const std::string& path) : stream(std::fopen(path.c_str(), "wb")) {
        if (stream == nullptr) throw std::runtime_error("cannot write " + path);
    }
    ~File() { std::fclose(stream); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    std::FILE* stream;
};

void WritePnm(const PhotoPicture& picture, const std::string& path, bool grey) {
    File file(path);
    // P5 is binary grey and P6 binary RGB. The maximum of 255 means one byte a sample, so the
    // picture's rows can follow the header unchanged, without padding: a row of 100 pixels takes
    // 100 or 300 bytes.
    std::fprintf(file.stream, "P%c\n%d %d\n255\n", grey ? '5' : '6', picture.width(), picture.height());
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width()) * (grey ? 1 : 3);
    std::vector<std::uint8_t> row(rowBytes);
    for (int y = 0; y < picture.height(); ++y) {
        grey ? picture.GreyRow(y, row.data()) : picture.RgbRow(y, row.data());
        if (std::fwrite(row.data(), 1, rowBytes, file.stream) != rowBytes) throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace

void WritePpm(const PhotoPicture& picture, const std::string& path) { WritePnm(picture, path, false); }
void WritePgm(const PhotoPicture& picture, const std::string& path) { WritePnm(picture, path, true); }

void WritePngFile(const PhotoPicture& picture, const std::string& path) {
    WritePngRows(path, picture.width(), picture.height(), 3, [&picture](int y, std::uint8_t* row) { picture.RgbRow(y, row); });
}

void WriteJpeg(const PhotoPicture& picture, const std::string& path, const std::vector<std::uint8_t>& iccProfile,
               const std::function<void(std::uint8_t* rgb, std::size_t pixels)>& encodeRow) {
    File file(path);
    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    // The error handler must be in place before jpeg_create_compress, which may already report
    // through it. The standard one prints a message and exits the process on a fatal error, so the
    // calls below return no status to test.
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    jpeg_stdio_dest(&compressor, file.stream);
    compressor.image_width = static_cast<JDIMENSION>(picture.width());
    compressor.image_height = static_cast<JDIMENSION>(picture.height());
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first. They also reset the
    // quality, which therefore comes after.
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, 90, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    // libjpeg takes the profile's markers only between the start of compression and the first
    // scanline.
    if (!iccProfile.empty()) {
        jpeg_write_icc_profile(&compressor, iccProfile.data(), static_cast<unsigned>(iccProfile.size()));
    }
    std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.width()) * 3);
    // jpeg_write_scanlines advances next_scanline, which makes it both the loop counter and the
    // row to ask the picture for.
    while (compressor.next_scanline < compressor.image_height) {
        picture.RgbRow(static_cast<int>(compressor.next_scanline), row.data());
        // The row is converted in place and made afresh from the picture on the next turn, so the
        // conversion does not build up.
        if (encodeRow) encodeRow(row.data(), static_cast<std::size_t>(picture.width()));
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&compressor, rows, 1);
    }
    // Finishing writes the last buffered data to the stream, so it has to happen before `file`
    // closes at the end of the function.
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
}

void WriteTiff(const PhotoPicture& picture, const std::string& path) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr) throw std::runtime_error("cannot write " + path);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(picture.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(picture.height()));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    // Samples are stored as R, G, B for each pixel in turn, the layout RgbRow gives.
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // Each strip is compressed on its own. A picture of 100 rows makes two strips, the second with
    // 36 rows.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 64);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.width()) * 3);
    // Rows go in from top to bottom, since libtiff cannot write compressed scanlines in random
    // order.
    for (int y = 0; y < picture.height(); ++y) {
        picture.RgbRow(y, row.data());
        if (TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0) < 0) {
            // Nothing else owns the handle, so it is closed by hand before the exception leaves.
            TIFFClose(tiff);
            throw std::runtime_error("cannot write " + path);
        }
    }
    TIFFClose(tiff);
}

void WriteJpegPdf(const std::string& jpegPath, int width, int height, int dpi, const std::string& path) {
    std::ifstream in(jpegPath, std::ios::binary);
    const std::string jpeg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A point is 1/72 inch: 4960 pixels at 600 dpi make 4960 * 72 / 600 = 595.2 points.
    const double pointsWide = width * 72.0 / dpi;
    const double pointsHigh = height * 72.0 / dpi;
    char box[160];
    // PDF draws an image into a unit square, and this matrix stretches the square to the page's
    // size. The text is copied into `content` before `box` is used again for the page's MediaBox.
    std::snprintf(box, sizeof box, "%.3f 0 0 %.3f 0 0 cm /Im0 Do", pointsWide, pointsHigh);
    const std::string content = std::string("q ") + box + " Q";
    std::snprintf(box, sizeof box, "[0 0 %.3f %.3f]", pointsWide, pointsHigh);
    // Position gives the object number, so the content stream must stay fourth and the image fifth
    // to match the page's references.
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        std::string("<< /Type /Page /Parent 2 0 R /MediaBox ") + box +
            " /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " + std::to_string(height) +
            " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " + std::to_string(jpeg.size()) +
            " >>\nstream\n" + jpeg + "\nendstream",
    };
    const std::string file = testing::AssemblePdf(objects);
    std::ofstream(path, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
}

}  // namespace inkband::host::bench
