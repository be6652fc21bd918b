#include "jpeg_document.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "colour_conversion.h"
#include "exif_orientation.h"
#include "inkband/readers/size_limits.h"
#include "input_file.h"
#include "orientation.h"
#include "single_image_document.h"

namespace inkband::host {

namespace {

// libjpeg reports errors through a callback that must not return; it jumps
// back to the guard in JpegDecoder::Guarded, which turns the error into a
// ReadError. Exceptions cannot pass through libjpeg's C frames safely.
struct JpegErrorState {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    int code = 0;
    bool truncated = false;
    char message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void JumpBack(j_common_ptr cinfo) {
    auto* state = static_cast<JpegErrorState*>(cinfo->client_data);
    state->code = cinfo->err->msg_code;
    cinfo->err->format_message(cinfo, state->message);
    std::longjmp(state->jump, 1);
}

void OnError(j_common_ptr cinfo) { JumpBack(cinfo); }

// libjpeg only warns when the data ends early and fills the rest of the
// picture with grey; a print of half a photo is worse than an error.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
        static_cast<JpegErrorState*>(cinfo->client_data)->truncated = true;
        JumpBack(cinfo);
    }
}

// ICC profiles travel in APP2 markers that begin "ICC_PROFILE\0", a
// sequence number and a count.
constexpr int kIccMarker = JPEG_APP0 + 2;
constexpr unsigned kIccHeaderBytes = 14;

// What libjpeg allocates besides coefficients and rows: its tables, the
// source buffer and its pools' slack, with room to spare.
constexpr std::uint64_t kLibjpegFixedBytes = std::uint64_t{512} << 10;

std::uint64_t RoundUp(std::uint64_t value, std::uint64_t multiple) {
    return multiple == 0 ? value : (value + multiple - 1) / multiple * multiple;
}

// The most libjpeg allocates to decompress the file whose header `cinfo`
// has read (jdcoefct.c, jdmainct.c, jdsample.c): a file in several scans
// (progressive, or one component a scan) keeps every component's
// coefficients at once, a block of 64 of them per 8 x 8 samples (less with
// subsampling); a sequential one keeps a single MCU. The row buffers hold
// three row groups of each component and the upsampled rows.
std::uint64_t LibjpegBytes(const jpeg_decompress_struct& cinfo) {
    constexpr std::uint64_t kBlockBytes = DCTSIZE2 * sizeof(JCOEF);
    const bool multipleScans = cinfo.progressive_mode || cinfo.comps_in_scan < cinfo.num_components;
    const auto maxH = static_cast<std::uint64_t>(cinfo.max_h_samp_factor);
    const auto maxV = static_cast<std::uint64_t>(cinfo.max_v_samp_factor);
    const std::uint64_t paddedWidth = RoundUp(cinfo.image_width, maxH * DCTSIZE);
    std::uint64_t bytes = kLibjpegFixedBytes + D_MAX_BLOCKS_IN_MCU * kBlockBytes;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& component = cinfo.comp_info[c];
        const auto h = static_cast<std::uint64_t>(component.h_samp_factor);
        const auto v = static_cast<std::uint64_t>(component.v_samp_factor);
        if (multipleScans) {
            bytes += RoundUp(component.width_in_blocks, h) * RoundUp(component.height_in_blocks, v) * kBlockBytes;
        }
        const std::uint64_t componentWidth = RoundUp(component.width_in_blocks, h) * DCTSIZE;
        bytes += componentWidth * v * DCTSIZE * 3 + paddedWidth * maxV;
    }
    for (jpeg_saved_marker_ptr marker = cinfo.marker_list; marker != nullptr; marker = marker->next) {
        bytes += marker->data_length + sizeof(*marker);
    }
    return bytes;
}

bool IsUnsupportedFeature(int code) {
    return code == JERR_BAD_PRECISION || code == JERR_ARITH_NOTIMPL || code == JERR_NOT_COMPILED ||
           code == JERR_CONVERSION_NOTIMPL;
}

// libjpeg's decompressor with its error state, destroyed however the
// decoder's constructor ends.
struct JpegLibrary {
    JpegErrorState errors;
    jpeg_decompress_struct cinfo{};

    JpegLibrary() {
        cinfo.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = OnError;
        errors.manager.emit_message = OnMessage;
        jpeg_create_decompress(&cinfo);
        cinfo.client_data = &errors;
    }
    ~JpegLibrary() { jpeg_destroy_decompress(&cinfo); }
    JpegLibrary(const JpegLibrary&) = delete;
    JpegLibrary& operator=(const JpegLibrary&) = delete;
};

// One pass of libjpeg over the file: the header on construction, scanlines
// on reading.
class JpegDecoder {
public:
    JpegDecoder(const std::string& path, const PageOptions& options, ColourConversions& conversions)
        : path_(path), file_(OpenInputFile(path)) {
        Guarded([this] {
            jpeg_stdio_src(&cinfo_, file_.get());
            jpeg_save_markers(&cinfo_, JPEG_APP0 + 1, 0xFFFF);
            // The colour profile, split over as many markers as it takes.
            jpeg_save_markers(&cinfo_, kIccMarker, 0xFFFF);
            jpeg_read_header(&cinfo_, TRUE);
        });
        CheckImageSize(path_, cinfo_.image_width, cinfo_.image_height);
        const int components = cinfo_.num_components;
        cmyk_ = cinfo_.jpeg_color_space == JCS_CMYK || cinfo_.jpeg_color_space == JCS_YCCK;
        if (components == 1) {
            cinfo_.out_color_space = JCS_GRAYSCALE;
        } else if (components == 3 && !cmyk_) {
            cinfo_.out_color_space = JCS_RGB;
        } else if (components == 4 && cmyk_) {
            cinfo_.out_color_space = JCS_CMYK;
        } else {
            throw ReadError(ReadError::Kind::NotSupported, path_,
                            "JPEG with " + std::to_string(components) + " colour components is not supported");
        }
        info_ = StoredInfo();
        ReadProfile(options, conversions);
        const std::uint64_t libjpegBytes = LibjpegBytes(cinfo_);
        // What libjpeg may take, all told: its coefficient arrays beyond it
        // would need a backing store, which libjpeg-turbo refuses with an
        // error instead of growing.
        cinfo_.mem->max_memory_to_use = static_cast<long>(std::min<std::uint64_t>(libjpegBytes, LONG_MAX));
        workingBytes_ = libjpegBytes + (cmyk_ ? std::uint64_t{cinfo_.image_width} * 4 : 0);
    }

    // The picture as stored, before any EXIF orientation.
    const PageInfo& Info() const { return info_; }

    std::uint64_t WorkingBytes() const { return workingBytes_; }

    // The EXIF orientation, 1 when there is none.
    int Orientation() const {
        for (jpeg_saved_marker_ptr marker = cinfo_.marker_list; marker != nullptr; marker = marker->next) {
            if (marker->marker != JPEG_APP0 + 1) continue;
            const int orientation = ExifOrientation(marker->data, marker->data_length);
            if (orientation != 1) return orientation;
        }
        return 1;
    }

    // Decodes the next `count` scanlines into `out` as grey or RGB.
    void ReadRows(int count, std::uint8_t* out) {
        const std::size_t width = cinfo_.image_width;
        if (cmyk_ && cmykRow_.empty()) cmykRow_.resize(width * 4);
        Guarded([&] {
            if (!started_) {
                jpeg_start_decompress(&cinfo_);
                started_ = true;
            }
            for (int i = 0; i < count; ++i) {
                JSAMPROW row = cmyk_ ? cmykRow_.data() : out;
                if (jpeg_read_scanlines(&cinfo_, &row, 1) != 1) {
                    errors_.truncated = true;
                    JumpBack(reinterpret_cast<j_common_ptr>(&cinfo_));
                }
                if (cmyk_) {
                    if (converter_) {
                        converter_->Convert(cmykRow_.data(), out, width);
                    } else {
                        JpegCmykToRgb(cmykRow_.data(), width, out);
                    }
                    out += width * 3;
                } else {
                    // Same bytes a pixel in and out: lcms converts in place.
                    if (converter_) converter_->Convert(out, out, width);
                    out += width * static_cast<std::size_t>(cinfo_.output_components);
                }
            }
        });
    }

private:
    // The embedded profile, if any, as a converter to sRGB; a profile that
    // is too large is refused before libjpeg assembles it.
    void ReadProfile(const PageOptions& options, ColourConversions& conversions) {
        std::uint64_t profileBytes = 0;
        for (jpeg_saved_marker_ptr marker = cinfo_.marker_list; marker != nullptr; marker = marker->next) {
            if (marker->marker == kIccMarker && marker->data_length > kIccHeaderBytes &&
                std::memcmp(marker->data, "ICC_PROFILE", 12) == 0) {
                profileBytes += marker->data_length - kIccHeaderBytes;
            }
        }
        if (profileBytes == 0) return;
        if (profileBytes > kMaxProfileBytes) {
            info_.colour.warnings.push_back(OversizedProfileWarning(profileBytes));
            return;
        }
        JOCTET* data = nullptr;
        unsigned int length = 0;
        bool complete = false;
        Guarded([&] { complete = jpeg_read_icc_profile(&cinfo_, &data, &length) != 0; });
        const std::unique_ptr<JOCTET, decltype(&std::free)> owned(data, &std::free);
        if (!complete || data == nullptr) {
            info_.colour.warnings.push_back(
                "embedded colour profile ignored, the page prints as sRGB: its markers are incomplete");
            return;
        }
        SampleLayout layout;
        layout.colours = cmyk_ ? SampleColours::Cmyk
                               : info_.format == PixelFormat::Grey ? SampleColours::Grey : SampleColours::Rgb;
        layout.inverted = cmyk_ && cinfo_.saw_Adobe_marker;
        converter_ = conversions.Converter(std::span<const std::uint8_t>(data, length), layout, options.intent,
                                           info_.colour);
    }

    PageInfo StoredInfo() const {
        PageInfo info;
        info.width = static_cast<int>(cinfo_.image_width);
        info.height = static_cast<int>(cinfo_.image_height);
        info.format = cinfo_.out_color_space == JCS_GRAYSCALE ? PixelFormat::Grey : PixelFormat::Rgb;
        if (cinfo_.saw_JFIF_marker && (cinfo_.density_unit == 1 || cinfo_.density_unit == 2)) {
            const double perInch = cinfo_.density_unit == 1 ? 1.0 : 2.54;
            info.dpiX = cinfo_.X_density * perInch;
            info.dpiY = cinfo_.Y_density * perInch;
        }
        return info;
    }

    // Files with an APP14 colour-transform marker store CMYK inverted (0 full
    // ink), and libjpeg hands the samples over as stored; such files are
    // nearly all CMYK JPEGs there are.
    void JpegCmykToRgb(const std::uint8_t* cmyk, std::size_t pixels, std::uint8_t* rgb) const {
        const bool inverted = cinfo_.saw_Adobe_marker;  // libjpeg's name for APP14
        for (std::size_t i = 0; i < pixels; ++i, cmyk += 4, rgb += 3) {
            const unsigned black = inverted ? cmyk[3] : 255u - cmyk[3];
            for (int c = 0; c < 3; ++c) {
                const unsigned paper = inverted ? cmyk[c] : 255u - cmyk[c];
                rgb[c] = static_cast<std::uint8_t>((paper * black + 127u) / 255u);
            }
        }
    }

    template <typename Call>
    void Guarded(Call&& call) {
        if (setjmp(errors_.jump) != 0) ThrowFromErrors();
        call();
    }

    [[noreturn]] void ThrowFromErrors() const {
        const std::string reason = std::string("JPEG data: ") + errors_.message;
        if (errors_.truncated) throw ReadError(ReadError::Kind::Truncated, path_, reason);
        if (IsUnsupportedFeature(errors_.code)) throw ReadError(ReadError::Kind::NotSupported, path_, reason);
        throw ReadError(ReadError::Kind::Corrupt, path_, reason);
    }

    std::string path_;
    FilePtr file_;  // before the library, which reads it until destroyed
    JpegLibrary library_;
    JpegErrorState& errors_ = library_.errors;
    jpeg_decompress_struct& cinfo_ = library_.cinfo;
    bool cmyk_ = false;
    bool started_ = false;
    std::shared_ptr<const RowColourConverter> converter_;  // none: samples taken as sRGB
    std::vector<std::uint8_t> cmykRow_;
    PageInfo info_;
    std::uint64_t workingBytes_ = 0;
};

}  // namespace

std::unique_ptr<Document> OpenJpegDocument(const std::string& path) {
    auto conversions = std::make_shared<ColourConversions>();
    return std::make_unique<SingleImageDocument>(DocumentFormat::Jpeg, path, [conversions](const std::string& file,
                                                                                          const PageOptions& options) {
        auto decoder = std::make_unique<JpegDecoder>(file, options, *conversions);
        const int orientation = decoder->Orientation();
        return ApplyOrientation(std::make_unique<DecoderPageReader<JpegDecoder>>(std::move(decoder)), orientation);
    });
}

}  // namespace inkband::host
