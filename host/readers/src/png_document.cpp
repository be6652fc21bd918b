#include "png_document.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "inkband/readers/size_limits.h"
#include "input_file.h"
#include "pixel_conversion.h"
#include "single_image_document.h"

namespace inkband::host {

namespace {

constexpr double kMetresPerInch = 0.0254;
// Chunks the readers never use (text, colour profiles, palettes' suggestions)
// are skipped unread: libpng would keep up to 1000 of them, 8 MB each once
// decompressed, so a few kilobytes of zTXt could hold gigabytes.
constexpr png_byte kSkippedChunks[] = {'t', 'E', 'X', 't', 0, 'z', 'T', 'X', 't', 0, 'i', 'T', 'X', 't', 0,
                                       'i', 'C', 'C', 'P', 0, 's', 'P', 'L', 'T', 0};
// libpng's own state: zlib's inflate window and state, the compressed
// data's read buffer, tables, with room to spare.
constexpr std::uint64_t kLibpngFixedBytes = std::uint64_t{256} << 10;
// The widest pixel libpng's row buffers take: 16-bit RGBA.
constexpr std::uint64_t kWidestPixelBytes = 8;

struct PngErrorState {
    std::FILE* file = nullptr;
    bool truncated = false;
    std::string message;
};

// libpng's error callback must not return: it jumps back to the guard in
// PngDecoder::Guarded. Exceptions cannot pass through libpng's C frames.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    static_cast<PngErrorState*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Reading through our own callback tells a file that ends early from one
// whose data is wrong, which libpng's stdio reader reports alike.
void ReadFromFile(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
    if (std::fread(data, 1, length, state->file) != length) {
        state->truncated = std::feof(state->file) != 0;
        png_error(png, state->truncated ? "the file ends early" : "read error");
    }
}

// libpng's read and info structures, destroyed however the decoder's
// constructor ends.
struct PngLibrary {
    PngErrorState errors;
    png_structp png = nullptr;
    png_infop info = nullptr;

    PngLibrary() {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, OnError, OnWarning);
        if (png != nullptr) info = png_create_info_struct(png);
        if (info == nullptr) throw std::bad_alloc();
    }
    ~PngLibrary() { png_destroy_read_struct(&png, &info, nullptr); }
    PngLibrary(const PngLibrary&) = delete;
    PngLibrary& operator=(const PngLibrary&) = delete;
};

class PngDecoder {
public:
    explicit PngDecoder(const std::string& path) : path_(path), file_(OpenInputFile(path)) {
        CheckDeclaredSize();
        library_.errors.file = file_.get();
        png_structp png = library_.png;
        png_infop info = library_.info;
        png_uint_32 width = 0, height = 0;
        Guarded([&] {
            png_set_read_fn(png, nullptr, ReadFromFile);
            // The readers' own limit decides, with its own error kind.
            png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
            png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, sizeof kSkippedChunks / 5);
            png_read_info(png, info);
            width = png_get_image_width(png, info);
            height = png_get_image_height(png, info);
        });
        CheckImageSize(path_, width, height);
        Guarded([&] {
            const int colourType = png_get_color_type(png, info);
            if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
            if (colourType == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png);
            if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(png);
            // Rounds where png_set_strip_16 truncates.
            png_set_scale_16(png);
            passes_ = png_set_interlace_handling(png);
            png_read_update_info(png, info);
            channels_ = png_get_channels(png, info);
        });
        info_.width = static_cast<int>(width);
        info_.height = static_cast<int>(height);
        info_.format = channels_ <= 2 ? PixelFormat::Grey : PixelFormat::Rgb;
        png_uint_32 resX = 0, resY = 0;
        int unit = 0;
        if (png_get_pHYs(png, info, &resX, &resY, &unit) != 0 && unit == PNG_RESOLUTION_METER) {
            info_.dpiX = resX * kMetresPerInch;
            info_.dpiY = resY * kMetresPerInch;
        }
    }

    const PageInfo& Info() const { return info_; }

    // libpng's current and previous row (png_read_start_row), at most
    // 16-bit RGBA; our row, or the whole image when interlaced, with its
    // row pointers.
    std::uint64_t WorkingBytes() const {
        const auto width = static_cast<std::uint64_t>(info_.width);
        const std::uint64_t libpngRows = 2 * (width * kWidestPixelBytes + 64);
        const std::uint64_t decodedRow = width * static_cast<std::uint64_t>(channels_);
        const std::uint64_t decoded = passes_ > 1 ? (decodedRow + sizeof(png_bytep)) * static_cast<std::uint64_t>(info_.height)
                                                  : decodedRow;
        return kLibpngFixedBytes + libpngRows + decoded;
    }

    // Decodes the next `count` rows into `out` as grey or RGB on white.
    void ReadRows(int count, std::uint8_t* out) {
        const auto width = static_cast<std::size_t>(info_.width);
        const auto decodedRowBytes = width * static_cast<std::size_t>(channels_);
        const bool interlaced = passes_ > 1;
        if (interlaced) {
            ReadWholeImage(decodedRowBytes);
        } else {
            decoded_.resize(decodedRowBytes);
        }
        for (int i = 0; i < count; ++i, ++nextRow_) {
            std::uint8_t* row = decoded_.data();
            if (interlaced) {
                row += static_cast<std::size_t>(nextRow_) * decodedRowBytes;
            } else {
                Guarded([&] { png_read_row(library_.png, row, nullptr); });
            }
            const int colours = ChannelCount(info_.format);
            if (channels_ == colours) {
                std::memcpy(out, row, decodedRowBytes);
            } else {
                CompositeOnWhite(row, width, colours, AlphaKind::Straight, out);
            }
            out += width * static_cast<std::size_t>(colours);
        }
    }

private:
    // The header chunk always comes first: its size is checked there, so
    // that a file declaring a huge image is refused as too large even when
    // nothing follows the header.
    void CheckDeclaredSize() {
        std::uint8_t start[24];
        const bool complete = std::fread(start, 1, sizeof start, file_.get()) == sizeof start;
        std::rewind(file_.get());
        if (!complete || std::memcmp(start + 12, "IHDR", 4) != 0) return;  // libpng will say what is wrong
        const auto bigEndian = [](const std::uint8_t* bytes) {
            return std::int64_t{bytes[0]} << 24 | std::int64_t{bytes[1]} << 16 | std::int64_t{bytes[2]} << 8 | bytes[3];
        };
        CheckImageSize(path_, bigEndian(start + 16), bigEndian(start + 20));
    }

    void ReadWholeImage(std::size_t decodedRowBytes) {
        if (!decoded_.empty()) return;
        decoded_.resize(decodedRowBytes * static_cast<std::size_t>(info_.height));
        std::vector<png_bytep> rows(static_cast<std::size_t>(info_.height));
        for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = decoded_.data() + y * decodedRowBytes;
        Guarded([&] { png_read_image(library_.png, rows.data()); });
    }

    template <typename Call>
    void Guarded(Call&& call) {
        if (setjmp(png_jmpbuf(library_.png)) != 0) ThrowFromErrors();
        call();
    }

    [[noreturn]] void ThrowFromErrors() const {
        const std::string reason = "PNG data: " + library_.errors.message;
        throw ReadError(library_.errors.truncated ? ReadError::Kind::Truncated : ReadError::Kind::Corrupt, path_,
                        reason);
    }

    std::string path_;
    FilePtr file_;  // before the library, which reads it until destroyed
    PngLibrary library_;
    PageInfo info_;
    int passes_ = 1;
    int channels_ = 0;
    int nextRow_ = 0;
    std::vector<std::uint8_t> decoded_;  // one row, or the whole image when interlaced
};

}  // namespace

std::unique_ptr<Document> OpenPngDocument(const std::string& path) {
    return std::make_unique<SingleImageDocument>(DocumentFormat::Png, path, [](const std::string& file) {
        return std::make_unique<DecoderPageReader<PngDecoder>>(std::make_unique<PngDecoder>(file));
    });
}

}  // namespace inkband::host
