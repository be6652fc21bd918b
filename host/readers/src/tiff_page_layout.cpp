/*
 * Turns the tags of the current TIFF directory into a TiffPageLayout, then uses that layout to
 * convert stored rows into 8-bit output pixels. ReadTiffPageLayout checks size and data extent
 * first, classifies the samples, and only then looks at the profile, whose converter can change
 * the output format. ConvertTiffRow branches on the same classification: bilevel and palette rows
 * are expanded directly, profiled rows go through ConvertProfiledRow, and the rest are reduced to
 * 8 bits, freed of alpha and written out. Pages classed as Other get a layout but must not reach
 * ConvertTiffRow.
 */
#include "tiff_page_layout.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "inkband/readers/cmyk_to_rgb.h"
#include "inkband/readers/size_limits.h"
#include "input_file.h"

namespace inkband::host {

namespace {

constexpr double kCentimetresPerInch = 2.54;

// T must be exactly the type libtiff stores for the tag: the pointer passes through variadic
// arguments, so a wrong width would corrupt memory without a compile error. The fallback applies
// only when libtiff has neither a value nor a default.
template <typename T>
T FieldOr(TIFF* tiff, std::uint32_t tag, T fallback) {
    T value{};
    return TIFFGetFieldDefaulted(tiff, tag, &value) == 1 ? value : fallback;
}

void ReadResolution(TIFF* tiff, PageInfo& info) {
    float x = 0, y = 0;
    const auto unit = FieldOr<std::uint16_t>(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // Written as !(x > 0) so that NaN is refused along with zero and negatives. Both axes must be
    // usable, otherwise info keeps its initial dpi values.
    if (unit == RESUNIT_NONE || TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) != 1 ||
        TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) != 1 || !(x > 0) || !(y > 0)) {
        return;
    }
    // 100 pixels per centimetre become 254 dpi.
    const double perInch = unit == RESUNIT_CENTIMETER ? kCentimetresPerInch : 1.0;
    info.dpiX = x * perInch;
    info.dpiY = y * perInch;
}

// The alpha sample, if the first extra sample is one.
void ReadAlpha(TIFF* tiff, TiffPageLayout& layout) {
    std::uint16_t count = 0;
    std::uint16_t* types = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &types) != 1 || count == 0) return;
    // An extra sample of another type leaves hasAlpha false; the row converters then step over it
    // through their stride.
    layout.hasAlpha = types[0] == EXTRASAMPLE_ASSOCALPHA || types[0] == EXTRASAMPLE_UNASSALPHA;
    layout.alpha = types[0] == EXTRASAMPLE_ASSOCALPHA ? AlphaKind::Premultiplied : AlphaKind::Straight;
}

// Colour maps hold 16-bit values, but some writers put 8-bit ones there.
bool ReadPalette(TIFF* tiff, TiffPageLayout& layout) {
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) != 1) return false;
    // The caller has limited the depth to 8 bits, which bounds this shift: 4 bits give 16 entries
    // and a 48-byte palette.
    const std::size_t entries = std::size_t{1} << layout.bitsPerSample;
    bool eightBit = true;
    for (std::size_t i = 0; i < entries; ++i) {
        // One value above 255 in any channel makes the whole map 16-bit, so all entries are scaled
        // alike.
        if (red[i] > 255 || green[i] > 255 || blue[i] > 255) eightBit = false;
    }
    const auto scale = [eightBit](std::uint16_t value) {
        return eightBit ? static_cast<std::uint8_t>(value) : Scale16To8(value);
    };
    layout.palette.resize(entries * 3);
    for (std::size_t i = 0; i < entries; ++i) {
        layout.palette[3 * i] = scale(red[i]);
        layout.palette[3 * i + 1] = scale(green[i]);
        layout.palette[3 * i + 2] = scale(blue[i]);
    }
    return true;
}

// Besides returning the class, this fills in minIsWhite and, for palette pages, the colour map.
// Bit depth and sample count must already be in the layout. A combination no case accepts, such as
// 4-bit grey, ends as Other.
TiffSamples ClassifySamples(TIFF* tiff, TiffPageLayout& layout) {
    const auto photometric = FieldOr<std::uint16_t>(tiff, TIFFTAG_PHOTOMETRIC, 0xFFFF);
    const auto planar = FieldOr<std::uint16_t>(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    const auto compression = FieldOr<std::uint16_t>(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    const int bits = layout.bitsPerSample;
    const int samples = layout.samplesPerPixel;
    // Tiles, separate planes and old-style JPEG take libtiff's RGBA path.
    if (TIFFIsTiled(tiff) || (planar != PLANARCONFIG_CONTIG && samples > 1) || compression == COMPRESSION_OJPEG) {
        return TiffSamples::Other;
    }
    const bool wholeBytes = bits == 8 || bits == 16;
    // Extra samples after the colours are alpha or ignored.
    const auto colours = [samples](int count) { return samples >= count; };
    switch (photometric) {
        case PHOTOMETRIC_MINISWHITE:
        case PHOTOMETRIC_MINISBLACK:
            layout.minIsWhite = photometric == PHOTOMETRIC_MINISWHITE;
            if (bits == 1 && samples == 1) return TiffSamples::Bilevel;
            if (wholeBytes && colours(1)) return TiffSamples::Grey;
            break;
        case PHOTOMETRIC_PALETTE:
            // The bit test lets through depths that divide a byte, so no index straddles two
            // bytes: 4 & 3 is 0 and passes, 6 & 5 is 4 and goes to Other.
            if (samples == 1 && bits <= 8 && (bits & (bits - 1)) == 0 && ReadPalette(tiff, layout)) {
                return TiffSamples::Palette;
            }
            break;
        case PHOTOMETRIC_RGB:
            if (wholeBytes && colours(3)) return TiffSamples::Rgb;
            break;
        case PHOTOMETRIC_SEPARATED:
            if (wholeBytes && colours(4) && FieldOr<std::uint16_t>(tiff, TIFFTAG_INKSET, INKSET_CMYK) == INKSET_CMYK) {
                return TiffSamples::Cmyk;
            }
            break;
        default: break;
    }
    return TiffSamples::Other;
}

// The samples an embedded profile applies to, as the converter takes
// them; none for bilevel pages and what the RGBA path makes of other
// colours than RGB and YCbCr.
std::optional<SampleLayout> ProfileLayout(TIFF* tiff, const TiffPageLayout& layout) {
    SampleLayout samples;
    samples.bits = layout.bitsPerSample;
    samples.alpha = layout.hasAlpha;
    switch (layout.samples) {
        case TiffSamples::Grey: samples.colours = SampleColours::Grey; return samples;
        case TiffSamples::Rgb: samples.colours = SampleColours::Rgb; return samples;
        case TiffSamples::Cmyk:
            // Alpha is taken out of the inks before they are converted.
            samples.colours = SampleColours::Cmyk;
            samples.alpha = false;
            return samples;
        case TiffSamples::Palette: return SampleLayout{};  // the colour map's RGB, converted once
        case TiffSamples::Bilevel: return std::nullopt;
        case TiffSamples::Other: break;
    }
    const auto photometric = FieldOr<std::uint16_t>(tiff, TIFFTAG_PHOTOMETRIC, 0xFFFF);
    if (photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_YCBCR) return SampleLayout{};  // RGBA's RGB
    return std::nullopt;
}

// Tag 34675 (ICC profile): libtiff has read it with the directory, so its
// size is known before lcms looks at it.
void ReadProfile(TIFF* tiff, const PageOptions& options, ColourConversions& conversions, TiffPageLayout& layout) {
    std::uint32_t length = 0;
    void* data = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &length, &data) != 1 || data == nullptr || length == 0) return;
    const std::optional<SampleLayout> samples = ProfileLayout(tiff, layout);
    if (!samples) {
        layout.info.colour.warnings.push_back(
            "embedded colour profile ignored, the page prints as sRGB: its samples are not grey, RGB or CMYK");
        return;
    }
    // Starts from the classification, so ClassifySamples has to run first. The result may be null,
    // in which case the samples are used as they are.
    layout.converter = conversions.Converter(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data), length),
                                             *samples, options.intent, layout.info.colour);
    // Converting the palette in place once spares converting every pixel. Dropping the converter
    // afterwards also keeps the scanline reader from counting profile scratch space in
    // WorkingBytes.
    if (layout.converter && layout.samples == TiffSamples::Palette) {
        layout.converter->Convert(layout.palette.data(), layout.palette.data(), layout.palette.size() / 3);
        layout.converter.reset();
    }
}

void CheckDataInFile(const TiffFile& file) {
    TIFF* tiff = file.get();
    const std::uint64_t size = InputFileSize(OpenInputFile(file.path()).get(), file.path());
    const std::uint32_t count = TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t offset = TIFFGetStrileOffset(tiff, i);
        const std::uint64_t bytes = TIFFGetStrileByteCount(tiff, i);
        // Subtracting avoids the overflow that offset + bytes could have, and the first test keeps
        // the subtraction from wrapping. With a size of 1000, offset 900 and 200 bytes, 200 > 100
        // reports Truncated.
        if (offset > size || bytes > size - offset) {
            throw ReadError(ReadError::Kind::Truncated, file.path(),
                            "TIFF data: the file ends before the image data it declares");
        }
    }
}

// Grey, RGB or CMYK samples with a profile: converted at their own depth,
// 16 bits included, and reduced to 8 by the conversion; alpha laid on white
// after it, or taken out of CMYK's inks before it.
void ConvertProfiledRow(const TiffPageLayout& layout, const std::uint8_t* row, std::vector<std::uint8_t>& scratch,
                        std::uint8_t* out) {
    // Works in two stages: gather the wanted samples tightly packed at their stored depth, then
    // convert the whole row in one call.
    const auto width = static_cast<std::size_t>(layout.info.width);
    const std::size_t sampleBytes = layout.bitsPerSample == 16 ? 2 : 1;
    const auto stride = static_cast<std::size_t>(layout.samplesPerPixel);
    const bool cmyk = layout.samples == TiffSamples::Cmyk;
    const std::size_t colours = layout.samples == TiffSamples::Grey ? 1 : cmyk ? 4 : 3;
    const std::size_t kept = colours + (layout.hasAlpha ? 1 : 0);
    const std::size_t converted = cmyk ? colours : kept;  // samples a pixel the converter takes
    const std::size_t outColours = layout.samples == TiffSamples::Grey ? 1 : 3;
    const std::size_t sourceBytes = width * converted * sampleBytes;
    // One buffer holds both the packed samples and the converted row awaiting compositing. For 100
    // pixels of 16-bit RGB with alpha that is 800 + 400 bytes. The pointers below are taken after
    // the resize, which may move the storage.
    scratch.resize(sourceBytes + width * (outColours + 1));
    std::uint8_t* source = scratch.data();
    std::uint8_t* composite = scratch.data() + sourceBytes;
    const std::uint32_t full = sampleBytes == 2 ? 65535u : 255u;
    const auto get = [&](std::size_t index) -> std::uint32_t {
        if (sampleBytes == 1) return row[index];
        std::uint16_t value;
        // Copied because a byte pointer into the row need not be aligned for 16-bit access.
        std::memcpy(&value, row + 2 * index, 2);
        return value;
    };
    const auto put = [&](std::size_t index, std::uint32_t value) {
        if (sampleBytes == 1) {
            source[index] = static_cast<std::uint8_t>(value);
        } else {
            const auto wide = static_cast<std::uint16_t>(value);
            std::memcpy(source + 2 * index, &wide, 2);
        }
    };
    for (std::size_t x = 0; x < width; ++x) {
        // The stride counts all stored samples, so with RGB and two extras alpha is sample 3 and
        // sample 4 is skipped.
        const std::uint32_t alpha = layout.hasAlpha ? get(x * stride + colours) : full;
        for (std::size_t s = 0; s < colours; ++s) {
            std::uint32_t value = get(x * stride + s);
            if (layout.minIsWhite) value = full - value;
            // Ink under partial transparency covers less of the paper.
            if (cmyk && layout.hasAlpha && layout.alpha == AlphaKind::Straight) value = (value * alpha + full / 2) / full;
            put(x * converted + s, value);
        }
        if (!cmyk && layout.hasAlpha) put(x * converted + colours, alpha);
    }
    // With no alpha left to lay on white, the converter can write straight to the output row.
    if (cmyk || !layout.hasAlpha) {
        layout.converter->Convert(source, out, width);
        return;
    }
    layout.converter->Convert(source, composite, width);
    CompositeOnWhite(composite, width, static_cast<int>(outColours), layout.alpha, out);
}

}  // namespace

// The order matters: the size is checked before width and height are narrowed to int, and alpha
// and sample class are settled before the profile, which depends on both. A null `conversions`
// skips the profile, so a CMYK page may then report ink where a full read would report RGB.
TiffPageLayout ReadTiffPageLayout(const TiffFile& file, const PageOptions& options,
                                  ColourConversions* conversions) {
    TIFF* tiff = file.get();
    TiffPageLayout layout;
    std::uint32_t width = 0, height = 0;
    if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) != 1 || TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) != 1) {
        file.Fail(ReadError::Kind::Corrupt, "TIFF data: the page has no width or height");
    }
    CheckImageSize(file.path(), width, height);
    CheckDataInFile(file);
    layout.info.width = static_cast<int>(width);
    layout.info.height = static_cast<int>(height);
    ReadResolution(tiff, layout.info);
    layout.orientation = FieldOr<std::uint16_t>(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    layout.bitsPerSample = FieldOr<std::uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    layout.samplesPerPixel = FieldOr<std::uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    layout.cmykAsRgb = options.cmykAsRgb;
    ReadAlpha(tiff, layout);
    layout.samples = ClassifySamples(tiff, layout);
    if (conversions != nullptr) ReadProfile(tiff, options, *conversions, layout);
    switch (layout.samples) {
        case TiffSamples::Bilevel:
        case TiffSamples::Grey: layout.info.format = PixelFormat::Grey; break;
        case TiffSamples::Cmyk:
            // Must agree with what ConvertTiffRow writes: three bytes a pixel with a converter or
            // cmykAsRgb, four otherwise.
            layout.info.format = options.cmykAsRgb || layout.converter ? PixelFormat::Rgb : PixelFormat::Cmyk;
            break;
        default: layout.info.format = PixelFormat::Rgb; break;
    }
    return layout;
}

// `out` needs room for one row in layout.info.format. The scratch vector is resized to the same
// length for each row of a page, so reusing it avoids fresh allocations.
void ConvertTiffRow(const TiffPageLayout& layout, const std::uint8_t* row, std::vector<std::uint8_t>& scratch,
                    std::uint8_t* out) {
    const auto width = static_cast<std::size_t>(layout.info.width);
    const int bits = layout.bitsPerSample;
    if (layout.samples == TiffSamples::Bilevel) {
        const std::uint8_t one = layout.minIsWhite ? 0 : 255;
        for (std::size_t x = 0; x < width; ++x) {
            // The highest bit is the leftmost pixel: x = 10 reads byte 1 shifted right by 5.
            const bool set = ((row[x / 8] >> (7 - x % 8)) & 1) != 0;
            out[x] = set ? one : static_cast<std::uint8_t>(255 - one);
        }
        return;
    }
    if (layout.samples == TiffSamples::Palette) {
        const auto perByte = static_cast<std::size_t>(8 / bits);
        const unsigned mask = (1u << bits) - 1;
        for (std::size_t x = 0; x < width; ++x) {
            // Leftmost index in the high bits again: at 2 bits, x = 5 is the second index of byte
            // 1, giving a shift of 4.
            const auto shift = static_cast<unsigned>(bits) * static_cast<unsigned>(perByte - 1 - x % perByte);
            const std::size_t index = (unsigned{row[x / perByte]} >> shift) & mask;
            std::memcpy(out + 3 * x, &layout.palette[3 * index], 3);
        }
        return;
    }
    if (layout.converter) return ConvertProfiledRow(layout, row, scratch, out);
    // Whole-byte samples: to 8 bits, then alpha and colour handling.
    const auto stride = static_cast<std::size_t>(layout.samplesPerPixel);
    const std::size_t colours = layout.samples == TiffSamples::Grey ? 1 : layout.samples == TiffSamples::Rgb ? 3 : 4;
    const std::size_t kept = colours + (layout.hasAlpha ? 1 : 0);
    scratch.resize(width * kept);
    for (std::size_t x = 0; x < width; ++x) {
        for (std::size_t s = 0; s < kept; ++s) {
            const std::size_t sample = x * stride + s;
            std::uint8_t value;
            if (bits == 16) {
                std::uint16_t wide;
                std::memcpy(&wide, row + 2 * sample, 2);
                value = Scale16To8(wide);
            } else {
                value = row[sample];
            }
            // Only the colour is inverted; alpha means the same in either polarity.
            if (layout.minIsWhite && s < colours) value = static_cast<std::uint8_t>(255 - value);
            scratch[x * kept + s] = value;
        }
    }
    std::uint8_t* pixels = scratch.data();
    if (layout.hasAlpha && layout.samples == TiffSamples::Cmyk) {
        // Ink under partial transparency covers less of the paper.
        for (std::size_t x = 0; x < width; ++x) {
            std::uint8_t* pixel = pixels + x * kept;
            // Premultiplied inks already carry their alpha, so the loop is skipped for them and
            // only the packing below remains.
            for (std::size_t c = 0; c < 4 && layout.alpha == AlphaKind::Straight; ++c) {
                pixel[c] = static_cast<std::uint8_t>((pixel[c] * pixel[4] + 127u) / 255u);
            }
            // Packs five samples a pixel down to four in place. Going left to right is safe for
            // unread pixels, since the target never passes the source; memmove is needed because
            // the first few overlap, as when pixel 1 moves from bytes 5-8 to 4-7.
            std::memmove(pixels + x * 4, pixel, 4);
        }
    } else if (layout.hasAlpha) {
        CompositeOnWhite(pixels, width, static_cast<int>(colours), layout.alpha, pixels);
    }
    // By now alpha is gone and the pixels are packed at `colours` bytes each, which both branches
    // rely on.
    if (layout.samples == TiffSamples::Cmyk && layout.cmykAsRgb) {
        CmykToRgb(pixels, width, out);
    } else {
        std::memcpy(out, pixels, width * colours);
    }
}

}  // namespace inkband::host
