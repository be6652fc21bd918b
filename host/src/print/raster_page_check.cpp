/*
 * Decides from a raster page's header alone whether the page can be printed, before its rows
 * matter. CheckRasterPage runs the header through Refusal, which gives the reason for the first
 * rule broken or an empty string, and builds the row format only when there is no reason. The
 * paper limits come from the caller, with PrinterRasterBounds supplying those of the largest
 * paper. The remaining helpers word numbers, lengths and colour spaces for the messages.
 */
#include "inkband/raster_page_check.h"

#include <cmath>
#include <cstdio>

#include "inkband/page_limits.h"

namespace inkband::host {
namespace {

std::string Number(std::uint32_t value) { return std::to_string(value); }

// A length on paper as a person reads it: millimetres up to a metre, then
// metres, then kilometres.
std::string LengthText(double millimetres) {
    // Large enough for the extreme header: 4294967295 rows at 300 dpi come to about 363640564 mm,
    // written "364 km".
    char text[48];
    if (millimetres < 1000.0) {
        std::snprintf(text, sizeof text, "%.0f mm", millimetres);
    } else if (millimetres < 1e6) {
        std::snprintf(text, sizeof text, "%.1f m", millimetres / 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.0f km", millimetres / 1e6);
    }
    return text;
}

// Goes through double before multiplying, so a large pixel count cannot wrap in 32 bits: 3300
// pixels at 300 dpi make 279.4 mm. `dpi` must not be 0.
double Millimetres(std::uint32_t pixels, std::uint32_t dpi) { return static_cast<double>(pixels) * 25.4 / dpi; }

std::string SpacesText(std::span<const RasterSpace> spaces) {
    std::string text;
    for (std::size_t i = 0; i < spaces.size(); ++i) {
        // The last separator is " or ", earlier ones a comma: three spaces read "A (1), B (2) or C
        // (3)", a single one has no separator.
        if (i > 0) text += i + 1 == spaces.size() ? " or " : ", ";
        text += std::string(spaces[i].name) + " (" + Number(spaces[i].value) + ")";
    }
    return text;
}

// The result points into the caller's span and lives only as long as its storage; the first entry
// wins if a value is listed twice.
const RasterSpace* FindSpace(std::span<const RasterSpace> spaces, std::uint32_t value) {
    for (const RasterSpace& space : spaces) {
        if (space.value == value) return &space;
    }
    return nullptr;
}

// The order of the checks matters, as later ones rely on earlier ones, and only the first failure
// is reported.
std::string Refusal(const RasterHeader& header, int page, std::span<const RasterSpace> spaces,
                    const RasterPageBounds& bounds) {
    const std::string where = "page " + std::to_string(page) + " ";
    // Checked first because an empty page would pass the size limits below at 0 mm.
    if (header.width == 0 || header.height == 0) {
        return where + "has no pixels (" + Number(header.width) + " x " + Number(header.height) + ")";
    }
    const auto minDpi = static_cast<std::uint32_t>(bounds.minDpi);
    const auto maxDpi = static_cast<std::uint32_t>(bounds.maxDpi);
    // Must stay ahead of the size checks, which divide by these values: a minimum of 1 or more
    // keeps 0 out of Millimetres.
    if (header.xDpi < minDpi || header.yDpi < minDpi || header.xDpi > maxDpi || header.yDpi > maxDpi) {
        return where + "is at " + Number(header.xDpi) + " x " + Number(header.yDpi) + " dpi; the printer takes " +
               std::to_string(bounds.minDpi) + " to " + std::to_string(bounds.maxDpi) + " dpi";
    }
    const double length = Millimetres(header.height, header.yDpi);
    // The tolerance lets through pages whose pixel count was rounded up past the paper's edge; the
    // message gives the limit without it.
    if (length > bounds.maxLengthMm + bounds.toleranceMm) {
        return where + "declares " + Number(header.height) + " rows at " + Number(header.yDpi) + " dpi: " +
               LengthText(length) + " long; the longest paper is " + std::to_string(bounds.maxLengthMm) + " mm";
    }
    const double width = Millimetres(header.width, header.xDpi);
    if (width > bounds.maxWidthMm + bounds.toleranceMm) {
        return where + "declares " + Number(header.width) + " pixels a row at " + Number(header.xDpi) + " dpi: " +
               LengthText(width) + " wide; the widest paper is " + std::to_string(bounds.maxWidthMm) + " mm";
    }
    const RasterSpace* space = FindSpace(spaces, header.colorSpace);
    if (space == nullptr) {
        return where + "is in colour space " + Number(header.colorSpace) + "; the printer takes " +
               SpacesText(spaces);
    }
    if (header.bitsPerColor != 8) {
        return where + "has " + Number(header.bitsPerColor) + " bits a colour; the printer takes 8";
    }
    if (header.colorOrder != 0) {
        return where + "has colour order " + Number(header.colorOrder) + "; the printer takes chunky pixels (0)";
    }
    const int channels = ChannelsOf(space->pixels);
    const std::uint64_t bitsPerPixel = 8u * static_cast<unsigned>(channels);
    const std::uint64_t bytesPerLine = static_cast<std::uint64_t>(header.width) * bitsPerPixel / 8;
    // Both must match exactly, so rows with padding are refused: 2550 pixels of three channels
    // need 24 bits and 7650 bytes.
    if (header.bitsPerPixel != bitsPerPixel || header.bytesPerLine != bytesPerLine) {
        return where + "declares " + Number(header.bitsPerPixel) + " bits a pixel and " +
               Number(header.bytesPerLine) + " bytes a line; " + Number(header.width) + " pixels of " +
               space->name + " take " + std::to_string(bitsPerPixel) + " and " + std::to_string(bytesPerLine);
    }
    return {};
}

}  // namespace

const RasterPageBounds& PrinterRasterBounds() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid; fields not set here keep their defaults.
    static const RasterPageBounds bounds = [] {
        RasterPageBounds made;
        const PaperMillimetres paper = LargestPaper();
        made.maxWidthMm = paper.width;
        made.maxLengthMm = paper.length;
        return made;
    }();
    return bounds;
}

RasterPageVerdict CheckRasterPage(const RasterHeader& header, int page, std::span<const RasterSpace> spaces,
                                  const RasterPageBounds& bounds) {
    RasterPageVerdict verdict;
    verdict.refusal = Refusal(header, page, spaces, bounds);
    // A refused page returns with its format still at the defaults, so callers must look at
    // `refusal` before using it.
    if (!verdict.refusal.empty()) return verdict;
    // Cannot be null here: Refusal has already found this value in the same list.
    const RasterSpace* space = FindSpace(spaces, header.colorSpace);
    verdict.format.width = static_cast<int>(header.width);
    verdict.format.height = static_cast<int>(header.height);
    verdict.format.xDpi = static_cast<int>(header.xDpi);
    verdict.format.yDpi = static_cast<int>(header.yDpi);
    verdict.format.colour = space->pixels;
    return verdict;
}

}  // namespace inkband::host
