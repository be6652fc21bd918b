/*
 * Encodes 8-bit grey or RGB rows as a PNG that appears at the target path only once it is
 * complete. WritePng passes its pixels to WritePngRows as a row source; WritePngRows opens an
 * AtomicOutputFile, lets a PngWriter pull and encode the rows from the top, and then commits. An
 * error in libpng leaves PngWriter as a HostError, so the commit is skipped and the temporary file
 * removed.
 */
#include "inkband/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include "inkband/output_file.h"
#include "inkband/host_error.h"

namespace inkband::host {
namespace {

// zlib's fastest level: a dithered page barely compresses better at higher
// levels, and costs several times as long.
constexpr int kCompressionLevel = 1;

// libpng's error callback must not return: it jumps back to the guard in
// PngWriter::Guarded, with the reason kept for the exception thrown there.
[[noreturn]] void OnWriteError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void OnWriteWarning(png_structp, png_const_charp) {}

class PngWriter {
public:
    PngWriter(std::FILE* file, const std::string& path) : path_(path) {
        // libpng keeps the address of reason_, so the writer has to stay where it was built and
        // cannot be copied. If this call fails, info_ stays null, so the one test below covers
        // both allocations.
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason_, OnWriteError, OnWriteWarning);
        if (png_ != nullptr) info_ = png_create_info_struct(png_);
        if (info_ == nullptr) {
            png_destroy_write_struct(&png_, nullptr);
            throw std::bad_alloc();
        }
        Guarded([&] { png_init_io(png_, file); });
    }
    ~PngWriter() { png_destroy_write_struct(&png_, &info_); }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    void Write(int width, int height, int channels, const PngRowSource& rows) {
        Guarded([&] {
            png_set_IHDR(png_, info_, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                         channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            // Dither noise defeats the prediction filters; without them each
            // row costs only the deflate.
            png_set_filter(png_, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
            png_set_compression_level(png_, kCompressionLevel);
            png_write_info(png_, info_);
        });
        std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(channels));
        for (int y = 0; y < height; ++y) {
            // The row source runs outside Guarded: what it throws does not pass through libpng's
            // frames, and no longjmp can skip its destructors.
            rows(y, row.data());
            Guarded([&] { png_write_row(png_, row.data()); });
        }
        Guarded([&] { png_write_end(png_, nullptr); });
    }

private:
    template <typename Call>
    void Guarded(Call&& call) {
        // The jump is valid only while the frame that called setjmp is alive, so it is set anew
        // for each guarded call.
        if (setjmp(png_jmpbuf(png_)) != 0) throw HostError(kExitIo, "cannot write PNG image '" + path_ + "': " + reason_);
        call();
    }

    const std::string& path_;
    std::string reason_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

}  // namespace

void WritePngRows(const std::string& path, int width, int height, int channels, const PngRowSource& rows) {
    AtomicOutputFile file(path);
    {
        // The inner scope destroys the writer before Commit closes the stream it writes to.
        PngWriter writer(file.stream(), path);
        writer.Write(width, height, channels, rows);
    }
    file.Commit();
}

void WritePng(const std::string& path, int width, int height, int channels, const std::vector<std::uint8_t>& pixels) {
    // At width 4 with 3 channels this is 12, so row 2 is copied from byte 24; pixels must hold
    // height * rowBytes bytes.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    WritePngRows(path, width, height, channels, [&pixels, rowBytes](int y, std::uint8_t* row) {
        std::memcpy(row, pixels.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
    });
}

}  // namespace inkband::host
