/*
 * Works out how wide a page may be before one plane's band, coded at its worst, outgrows a block's
 * payload. A row's bytes are raised to their worst line code and multiplied by the rows per band;
 * a binary search over widths turns that into a limit, on which the page check, the settings query
 * and the paper size all rest.
 */
#include "inkband/page_limits.h"

#include <algorithm>

#include "inkband/host.h"
#include "inkband/host_error.h"
#include "inkband/print_modes.h"

namespace inkband::host {
namespace {

constexpr long kMaxBlockPayload = 65535;
constexpr int kMaxLineWidth = 32767;

// Bytes of one output plane's row in the stream.
long OutputRowBytes(const ModeDescription& mode, const OutputPlane& plane, int width) {
    if (plane.packed) {
        // 10 pixels take 3 input bytes, counted as 12 pixels, which at five to an output byte need
        // 3.
        const long inputBytes = (width + 3) / 4;
        return (4 * inputBytes + 4) / 5;
    }
    if (mode.split) {
        // The split declares whole input bytes and adds one byte when the
        // width does not fill the last output byte.
        const int pixelsPerByte = 8 / plane.bits;
        // At 2 bits, 5 pixels make 3 input bytes, 1 whole output byte, and the partial one makes
        // 2. Bits above 4 would divide by zero below.
        const long inputBytes = (width + 1) / 2;
        return inputBytes / (pixelsPerByte / 2) + (width % pixelsPerByte != 0 ? 1 : 0);
    }
    return (static_cast<long>(width) * plane.bits + 7) / 8;
}

// A literal costs one control byte per 126 bytes at worst; the leading blank
// bytes and the end code add at most 3.
long WorstLineCode(long rowBytes) { return rowBytes + (rowBytes + 125) / 126 + 3; }

}  // namespace

int RowsPerBand(int resolution, bool variant) {
    if (variant) return 8;
    if (resolution == 300) return 8;
    if (resolution == 600) return 16;
    return 1;
}

long WorstBandPayload(const ModeDescription& mode, int width, int rowsPerBand) {
    long worst = 0;
    for (const OutputPlane& plane : mode.outputs) {
        // Planes are measured singly, so the largest counts, not their sum.
        worst = std::max(worst, rowsPerBand * WorstLineCode(OutputRowBytes(mode, plane, width)));
    }
    return worst;
}

int MaxPageWidth(const ModeDescription& mode, int rowsPerBand) {
    int low = 0;
    int high = kMaxLineWidth;
    while (low < high) {
        // Rounds up so that low = middle always advances: between 4 and 5 it tries 5, where 4
        // would loop forever.
        const int middle = (low + high + 1) / 2;
        if (WorstBandPayload(mode, middle, rowsPerBand) <= kMaxBlockPayload) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

void CheckPageWidth(const ModeDescription& mode, int rowsPerBand, int width, const std::string& what) {
    const int maxWidth = MaxPageWidth(mode, rowsPerBand);
    if (width > maxWidth) {
        throw HostError(kExitTooWide, what + " is " + std::to_string(width) + " pixels wide; layout " +
                                          std::to_string(mode.layout) + " at " + std::to_string(rowsPerBand) +
                                          " rows per band carries at most " + std::to_string(maxWidth) + " pixels");
    }
}

int WidestPage(const PrintSettings& settings) {
    return MaxPageWidth(PrintableMode(settings.codes), RowsPerBand(settings.resolution, settings.variant));
}

PaperMillimetres LargestPaper() {
    int pixels = 0;
    for (const ModePreset& preset : ModePresets()) {
        PrintSettings settings;
        settings.codes = preset.codes;
        settings.resolution = 600;
        const int widest = WidestPage(settings);
        pixels = pixels == 0 ? widest : std::min(pixels, widest);
    }
    // 6000 pixels at 600 per inch are 254 mm; the division rounds down, so the paper never exceeds
    // the narrowest preset's limit.
    return {pixels * 254 / 6000, 1200};
}

}  // namespace inkband::host
