// What a TIFF page's samples are and how its rows become output pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "colour_conversion.h"
#include "inkband/readers/document.h"
#include "pixel_conversion.h"
#include "tiff_file.h"

namespace inkband::host {

enum class TiffSamples {
    Bilevel,  // 1 bit a pixel
    Grey,     // 8 or 16 bits, optionally with alpha
    Palette,  // 1, 2, 4 or 8 bit indices into the colour map
    Rgb,      // 8 or 16 bits, optionally with alpha
    Cmyk,     // 8 or 16 bits of ink, optionally with alpha
    Other,    // anything else: through libtiff's RGBA interface, as RGB
};

struct TiffPageLayout {
    PageInfo info;  // as stored, before the orientation
    int orientation = 1;
    TiffSamples samples = TiffSamples::Other;
    int bitsPerSample = 8;
    int samplesPerPixel = 1;
    bool minIsWhite = false;
    bool hasAlpha = false;  // the sample after the colours is alpha
    AlphaKind alpha = AlphaKind::Straight;
    bool cmykAsRgb = false;
    std::vector<std::uint8_t> palette;  // RGB triples, for TiffSamples::Palette (already in sRGB)
    // The embedded profile's conversion to sRGB, for grey, RGB and CMYK
    // samples and the RGBA path's RGB; none: samples taken as they are.
    std::shared_ptr<const RowColourConverter> converter;
};

// The current directory's layout, its colour profile through `conversions`
// (none: the profile is not looked at). Throws ReadError TooLarge,
// Truncated (the image data lies past the end of the file), NotSupported or
// Corrupt; never for a profile, which is ignored with a warning in
// info.colour when unusable.
TiffPageLayout ReadTiffPageLayout(const TiffFile& file, const PageOptions& options,
                                  ColourConversions* conversions);

// One row as TIFFReadScanline gives it to output pixels; `scratch` holds a
// row of samples on their way. Not for TiffSamples::Other.
void ConvertTiffRow(const TiffPageLayout& layout, const std::uint8_t* row, std::vector<std::uint8_t>& scratch,
                    std::uint8_t* out);

}  // namespace inkband::host
