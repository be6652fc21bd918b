// The one check of a raster page header (CUPS or PWG raster) before a row of
// it is read. The printer app and the CUPS filter both take their pages
// through it, so that a header that lies about its size, its resolution or
// its pixels is refused the same way by both, with a message that names the
// page and what is wrong, before any loop over its rows starts.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace inkband::host {

// A page header's fields as the plain numbers they hold. libcups declares
// cupsColorSpace and cupsColorOrder as enumerations, but a raster can put any
// number there, and loading an out-of-range value as the enumeration is
// undefined: RasterHeaderOf reads them as integers.
struct RasterHeader {
    std::uint32_t width = 0;   // cupsWidth: pixels of a row
    std::uint32_t height = 0;  // cupsHeight: rows
    std::uint32_t xDpi = 0;    // HWResolution
    std::uint32_t yDpi = 0;
    std::uint32_t bitsPerColor = 0;
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t bytesPerLine = 0;
    std::uint32_t colorSpace = 0;  // cupsColorSpace's number
    std::uint32_t colorOrder = 0;  // cupsColorOrder's number
};

// The integer an enumeration field's bytes hold, without loading it as the
// enumeration.
template <typename Field>
std::uint32_t StoredInteger(const Field& field) {
    static_assert(sizeof(Field) == sizeof(std::uint32_t), "raster header fields are 32 bits");
    std::uint32_t value = 0;
    std::memcpy(&value, &field, sizeof value);
    return value;
}

// The numbers of a libcups page header (cups_page_header2_t); a template so
// that the host library needs no libcups.
template <typename CupsHeader>
RasterHeader RasterHeaderOf(const CupsHeader& header) {
    RasterHeader numbers;
    numbers.width = header.cupsWidth;
    numbers.height = header.cupsHeight;
    numbers.xDpi = header.HWResolution[0];
    numbers.yDpi = header.HWResolution[1];
    numbers.bitsPerColor = header.cupsBitsPerColor;
    numbers.bitsPerPixel = header.cupsBitsPerPixel;
    numbers.bytesPerLine = header.cupsBytesPerLine;
    numbers.colorSpace = StoredInteger(header.cupsColorSpace);
    numbers.colorOrder = StoredInteger(header.cupsColorOrder);
    return numbers;
}

// What a page's bytes are, one byte a sample.
enum class RasterPixels {
    Grey,   // 1 byte a pixel, 0 black
    Rgb,    // 3 bytes a pixel
    Black,  // 1 byte a pixel, the ink amount: 0 white
};

// A colour space a front end prints: its cupsColorSpace number and name.
struct RasterSpace {
    std::uint32_t value;
    const char* name;
    RasterPixels pixels;
};

inline constexpr RasterSpace kRasterW{0, "W", RasterPixels::Grey};
inline constexpr RasterSpace kRasterRgb{1, "RGB", RasterPixels::Rgb};
inline constexpr RasterSpace kRasterK{3, "K", RasterPixels::Black};
inline constexpr RasterSpace kRasterSGray{18, "sGray", RasterPixels::Grey};
inline constexpr RasterSpace kRasterSRgb{19, "sRGB", RasterPixels::Rgb};
inline constexpr RasterSpace kRasterAdobeRgb{20, "AdobeRGB", RasterPixels::Rgb};

// What each front end prints: the printer app takes every 8-bit space PAPPL
// hands over; the CUPS filter RGB and grey (its PPD makes nothing else).
inline constexpr RasterSpace kPrinterAppSpaces[] = {kRasterSRgb,  kRasterRgb, kRasterAdobeRgb,
                                                    kRasterSGray, kRasterW,   kRasterK};
inline constexpr RasterSpace kCupsFilterSpaces[] = {kRasterSRgb, kRasterRgb, kRasterSGray, kRasterW};

// What the printer offers a raster page: its largest paper (the driver's
// largest custom size) and a tolerance on each side for the rounding of
// coarse resolutions, and the resolutions the pipeline resamples from.
struct RasterPageBounds {
    int maxWidthMm = 0;
    int maxLengthMm = 0;
    int toleranceMm = 5;
    int minDpi = 72;
    int maxDpi = 1200;
};
const RasterPageBounds& PrinterRasterBounds();

inline int ChannelsOf(RasterPixels pixels) { return pixels == RasterPixels::Rgb ? 3 : 1; }

// A raster page as the printing code takes it: what the check hands on, and
// the printer app's page of a document it laid out itself.
struct RasterPageFormat {
    int width = 0;
    int height = 0;
    int xDpi = 0;
    int yDpi = 0;
    RasterPixels colour = RasterPixels::Rgb;
};

struct RasterPageVerdict {
    RasterPageFormat format;  // when `refusal` is empty
    std::string refusal;      // "page 2 declares ...", naming the field and what is taken
};

// Checks, in this order: pixels at all, resolution within the bounds, width
// and length on paper within the largest paper plus the tolerance, the
// colour space among `spaces`, 8 bits a colour, chunky order, and bits a pixel
// and bytes a line as the space and the width make them. `page` counts from 1.
RasterPageVerdict CheckRasterPage(const RasterHeader& header, int page, std::span<const RasterSpace> spaces,
                                  const RasterPageBounds& bounds = PrinterRasterBounds());

}  // namespace inkband::host
