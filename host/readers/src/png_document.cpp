#include "png_document.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <new>
#include <vector>

#include "colour_conversion.h"
#include "inkband/readers/size_limits.h"
#include "input_file.h"
#include "pixel_conversion.h"
#include "single_image_document.h"

namespace inkband::host {

namespace {

constexpr double kMetresPerInch = 0.0254;
// Chunks the readers never use (text, palettes' suggestions) are skipped
// unread: libpng would keep up to 1000 of them, 8 MB each once
// decompressed, so a few kilobytes of zTXt could hold gigabytes.
constexpr png_byte kSkippedChunks[] = {'t', 'E', 'X', 't', 0, 'z', 'T', 'X', 't', 0,
                                       'i', 'T', 'X', 't', 0, 's', 'P', 'L', 'T', 0};
// The most libpng decompresses of one chunk it keeps: the colour profile
// (iCCP) is the largest, and libpng refuses a larger one by the length its
// header declares, before inflating the rest.
constexpr png_alloc_size_t kChunkBytes = kMaxProfileBytes + 1024;
// The gAMA of sRGB-encoded files (1 / 2.2): such files, and those whose
// cHRM is sRGB's too, print as sRGB without a conversion, as libpng itself
// takes them.
constexpr double kSrgbGamma = 0.45455;
// libpng's own state: zlib's inflate window and state, the compressed
// data's read buffer, tables, with room to spare.
constexpr std::uint64_t kLibpngFixedBytes = std::uint64_t{256} << 10;
// The file is read through a buffer this large: libpng asks for a chunk's
// data, its CRC and the next header apart, each chunk of IDAT a few
// kilobytes from most writers, which stdio's own page-sized buffer would
// turn into several system calls a chunk.
constexpr std::size_t kReadBufferBytes = std::size_t{256} << 10;
// The widest pixel libpng's row buffers take: 16-bit RGBA.
constexpr std::uint64_t kWidestPixelBytes = 8;

struct PngErrorState {
    std::FILE* file = nullptr;
    bool truncated = false;
    std::string message;
    std::string profileWarning;  // libpng's reason for dropping the iCCP chunk
};

// libpng's error callback must not return: it jumps back to the guard in
// PngDecoder::Guarded. Exceptions cannot pass through libpng's C frames.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    static_cast<PngErrorState*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

// libpng warns, and goes on without the chunk, about a colour profile it
// refuses (too large, damaged header or tag table); other warnings change
// nothing printed.
void OnWarning(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
    if (state->profileWarning.empty() && std::strstr(message, "iCCP") != nullptr) state->profileWarning = message;
}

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
    PngDecoder(const std::string& path, const PageOptions& options, ColourConversions& conversions)
        : path_(path), readBuffer_(kReadBufferBytes), file_(OpenInputFile(path)) {
        std::setvbuf(file_.get(), reinterpret_cast<char*>(readBuffer_.data()), _IOFBF, readBuffer_.size());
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
            png_set_chunk_malloc_max(png, kChunkBytes);
            png_read_info(png, info);
            width = png_get_image_width(png, info);
            height = png_get_image_height(png, info);
        });
        CheckImageSize(path_, width, height);
        const int colourType = png_get_color_type(png, info);
        ReadColour(options, conversions, colourType);
        Guarded([&] {
            if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
            if (colourType == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png);
            if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(png);
            if (converter_ != nullptr && png_get_bit_depth(png, info) == 16) {
                sampleBytes_ = 2;  // converted at 16 bits, reduced by the conversion
            } else {
                // Rounds where png_set_strip_16 truncates.
                png_set_scale_16(png);
            }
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
        const std::uint64_t decodedRow = width * static_cast<std::uint64_t>(channels_ * sampleBytes_);
        const std::uint64_t decoded = passes_ > 1 ? (decodedRow + sizeof(png_bytep)) * static_cast<std::uint64_t>(info_.height)
                                                  : decodedRow;
        const std::uint64_t converted = converter_ != nullptr ? width * static_cast<std::uint64_t>(channels_) : 0;
        return kLibpngFixedBytes + libpngRows + decoded + converted;
    }

    // Decodes the next `count` rows into `out` as grey or RGB on white.
    void ReadRows(int count, std::uint8_t* out) {
        const auto width = static_cast<std::size_t>(info_.width);
        const auto decodedRowBytes = width * static_cast<std::size_t>(channels_ * sampleBytes_);
        const bool interlaced = passes_ > 1;
        const int colours = ChannelCount(info_.format);
        if (!interlaced && converter_ == nullptr && channels_ == colours) {
            // libpng's rows are already ours: inflated and unfiltered
            // straight into `out`, with no copy of our own.
            Guarded([&] {
                for (int i = 0; i < count; ++i) png_read_row(library_.png, out + static_cast<std::size_t>(i) * decodedRowBytes, nullptr);
            });
            nextRow_ += count;
            return;
        }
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
            if (converter_ != nullptr && channels_ == colours) {
                converter_->Convert(row, out, width);
            } else if (converter_ != nullptr) {
                converted_.resize(width * static_cast<std::size_t>(channels_));
                converter_->Convert(row, converted_.data(), width);
                CompositeOnWhite(converted_.data(), width, colours, AlphaKind::Straight, out);
            } else if (channels_ == colours) {
                std::memcpy(out, row, decodedRowBytes);  // an interlaced image's row
            } else {
                CompositeOnWhite(row, width, colours, AlphaKind::Straight, out);
            }
            out += width * static_cast<std::size_t>(colours);
        }
    }

private:
    // The colours the samples are in: an iCCP profile; sRGB for an sRGB
    // chunk; a profile of gAMA (with cHRM, or sRGB's primaries) when they
    // say other than sRGB; sRGB when nothing is said.
    void ReadColour(const PageOptions& options, ColourConversions& conversions, int colourType) {
        png_structp png = library_.png;
        png_infop info = library_.info;
        SampleLayout layout;
        layout.colours = (colourType & PNG_COLOR_MASK_COLOR) != 0 ? SampleColours::Rgb : SampleColours::Grey;
        layout.alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
        layout.bits = png_get_bit_depth(png, info) == 16 ? 16 : 8;
        layout.bigEndian = true;
        if (png_get_valid(png, info, PNG_INFO_sRGB) != 0) return;
        png_charp name = nullptr;
        png_bytep profile = nullptr;
        png_uint_32 length = 0;
        int compression = 0;
        if (png_get_iCCP(png, info, &name, &compression, &profile, &length) != 0 && profile != nullptr) {
            converter_ = conversions.Converter(std::span<const std::uint8_t>(profile, length), layout, options.intent,
                                               info_.colour);
            return;
        }
        // libpng dropped the chunk (too large, or a damaged header or tag
        // table); gAMA and cHRM, if any, still say something.
        if (!library_.errors.profileWarning.empty()) {
            info_.colour.warnings.push_back("embedded colour profile ignored (libpng: " +
                                            library_.errors.profileWarning + ")");
        }
        double gamma = 0;
        if (layout.colours != SampleColours::Rgb || png_get_gAMA(png, info, &gamma) == 0) return;
        double xy[8] = {};
        const bool primaries = png_get_cHRM(png, info, &xy[0], &xy[1], &xy[2], &xy[3], &xy[4], &xy[5], &xy[6],
                                            &xy[7]) != 0;
        const auto near = [](double a, double b, double within) { return a > b - within && a < b + within; };
        bool srgbPrimaries = true;
        for (int i = 0; i < 8 && primaries; ++i) srgbPrimaries = srgbPrimaries && near(xy[i], kSrgbWhiteAndPrimaries[i], 0.001);
        if (srgbPrimaries && near(gamma, kSrgbGamma, 0.0001)) return;
        char description[96];
        std::snprintf(description, sizeof description, "PNG gAMA %.5f%s", gamma,
                      primaries ? (srgbPrimaries ? ", sRGB primaries" : " with its cHRM primaries") : "");
        const std::vector<std::uint8_t> bytes = ProfileFromGammaAndPrimaries(gamma, primaries ? xy : nullptr, description);
        if (bytes.empty()) {
            info_.colour.warnings.push_back("PNG gAMA and cHRM describe no colours: the page prints as sRGB");
            return;
        }
        converter_ = conversions.Converter(bytes, layout, options.intent, info_.colour);
    }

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
    std::vector<std::uint8_t> readBuffer_;  // the file's, so before it
    FilePtr file_;  // before the library, which reads it until destroyed
    PngLibrary library_;
    PageInfo info_;
    int passes_ = 1;
    int channels_ = 0;
    int sampleBytes_ = 1;  // 2: 16-bit samples kept for the colour conversion
    std::shared_ptr<const RowColourConverter> converter_;  // none: samples taken as sRGB
    std::vector<std::uint8_t> converted_;                  // a converted row before it is laid on white
    int nextRow_ = 0;
    std::vector<std::uint8_t> decoded_;  // one row, or the whole image when interlaced
};

}  // namespace

std::unique_ptr<Document> OpenPngDocument(const std::string& path) {
    auto conversions = std::make_shared<ColourConversions>();
    return std::make_unique<SingleImageDocument>(DocumentFormat::Png, path, [conversions](const std::string& file,
                                                                                         const PageOptions& options) {
        return std::make_unique<DecoderPageReader<PngDecoder>>(std::make_unique<PngDecoder>(file, options, *conversions));
    });
}

}  // namespace inkband::host
