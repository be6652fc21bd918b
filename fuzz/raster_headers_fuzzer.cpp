// Raster files as the printer app and the CUPS filter receive them, read by
// libcups page by page: every header goes through the one raster page check
// (with the app's colour spaces and, through CheckPageFormat, the filter's),
// and the rows of every page it takes are read with the line length it took.
// A page taken must be one the printer can hold, its line length exactly its
// pixels; header strings logged by the filter must stay one line.
#include <cups/raster.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "filter/filter_log.h"
#include "filter/input_error.h"
#include "filter/page_format.h"
#include "inkband/raster_page_check.h"

namespace {

struct Memory {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

ssize_t ReadMemory(void* context, unsigned char* buffer, size_t length) {
    Memory& memory = *static_cast<Memory*>(context);
    const std::size_t left = memory.size - memory.position;
    const std::size_t taken = length < left ? length : left;
    std::memcpy(buffer, memory.data + memory.position, taken);
    memory.position += taken;
    return static_cast<ssize_t>(taken);
}

void Require(bool holds) {
    if (!holds) std::abort();
}

void CheckTaken(const inkband::host::RasterHeader& numbers, const inkband::host::RasterPageFormat& format) {
    const inkband::host::RasterPageBounds& bounds = inkband::host::PrinterRasterBounds();
    Require(format.width > 0 && format.height > 0);
    Require(format.xDpi >= bounds.minDpi && format.xDpi <= bounds.maxDpi);
    Require(format.yDpi >= bounds.minDpi && format.yDpi <= bounds.maxDpi);
    Require(static_cast<double>(format.height) / format.yDpi * 25.4 <= bounds.maxLengthMm + bounds.toleranceMm);
    Require(static_cast<double>(format.width) / format.xDpi * 25.4 <= bounds.maxWidthMm + bounds.toleranceMm);
    Require(numbers.bytesPerLine == static_cast<std::uint32_t>(format.width * inkband::host::ChannelsOf(format.colour)));
}

void CheckOneLine(const char* field, std::size_t size) {
    const std::string line = inkband::cupsfilter::OneLine(std::string(field, strnlen(field, size)));
    Require(line.size() <= inkband::cupsfilter::kMaxLogMessage);
    for (const char c : line) Require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Memory memory{data, size, 0};
    cups_raster_t* raster = cupsRasterOpenIO(ReadMemory, &memory, CUPS_RASTER_READ);
    if (raster == nullptr) return 0;
    cups_page_header2_t header;
    for (int page = 1; page <= 8 && cupsRasterReadHeader2(raster, &header) != 0; ++page) {
        CheckOneLine(header.OutputType, sizeof header.OutputType);
        CheckOneLine(header.MediaClass, sizeof header.MediaClass);
        const inkband::host::RasterHeader numbers = inkband::host::RasterHeaderOf(header);
        const inkband::host::RasterPageVerdict app =
            inkband::host::CheckRasterPage(numbers, page, inkband::host::kPrinterAppSpaces);
        bool filterTakes = false;
        try {
            const inkband::cupsfilter::PageFormat format = inkband::cupsfilter::CheckPageFormat(header, page);
            Require(format.bytesPerLine == header.cupsBytesPerLine);
            filterTakes = true;
        } catch (const inkband::cupsfilter::InputError&) {
        }
        // The filter takes a subset of the app's colour spaces, under the same bounds.
        Require(!filterTakes || app.refusal.empty());
        if (!app.refusal.empty()) break;  // the job ends at the refused page
        CheckTaken(numbers, app.format);
        std::vector<unsigned char> line(numbers.bytesPerLine);
        for (int y = 0; y < app.format.height; ++y) {
            if (cupsRasterReadPixels(raster, line.data(), numbers.bytesPerLine) != numbers.bytesPerLine) break;
        }
    }
    cupsRasterClose(raster);
    return 0;
}
