// The host readers' own logic on arbitrary bytes: EXIF parsing, format
// signatures, the size limits, and small pages pulled through the banding
// and orientation readers in uneven pieces. The decoding libraries behind
// the readers are fuzzed where they are maintained.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "banded_page_reader.h"
#include "exif_orientation.h"
#include "inkband/readers/format_sniffing.h"
#include "fuzz_input.h"
#include "inkband/readers/size_limits.h"
#include "orientation.h"

namespace {

using namespace inkband::host;

// Nothing in this code catches the std::logic_error, so a failed check leaves
// LLVMFuzzerTestOneInput as an uncaught exception and ends the run.
[[noreturn]] void Fail(const char* what) { throw std::logic_error(what); }

// Compares CheckImageSize with a second statement of its rule, on two signed 32-bit sides that may
// be zero or negative.
void CheckSizeLimit(inkband::fuzzing::FuzzInput& input) {
    // Held in 64 bits so that the product below cannot overflow: two 32-bit sides multiply to at
    // most 2^62.
    const std::int64_t width = input.Int32(), height = input.Int32();
    bool refused = false;
    try {
        CheckImageSize("fuzz", width, height);
    } catch (const ReadError&) {
        refused = true;
    }
    const bool allowed = width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
                         width * height <= kMaxImagePixels;
    // Equal flags mean a mismatch: both true is an allowed size refused, both false a forbidden
    // size accepted.
    if (refused == allowed) Fail("size limit disagrees with its model");
}

// Every sample of stored pixel (x, y) holds y * 16 + x, so that each output
// pixel tells where it came from.
class NumberedPage final : public BandedPageReader {
public:
    NumberedPage(const PageInfo& info, int bandRows) : BandedPageReader(info, bandRows) {}

private:
    // The samples are computed on the fly, so the working-bytes check in CheckOrientedPage needs
    // no term for the source.
    std::uint64_t FillBytes() const override { return 0; }
    // Rows are packed without padding, so one pointer runs through the whole band. With sides up
    // to 16 the largest number is 15 * 16 + 15 = 255, so each pixel's number is unique and fits a
    // byte.
    void FillBand(int firstRow, int rows, std::uint8_t* band) override {
        const int channels = ChannelCount(Info().format);
        for (int y = firstRow; y < firstRow + rows; ++y) {
            for (int x = 0; x < Info().width; ++x) {
                for (int c = 0; c < channels; ++c) *band++ = static_cast<std::uint8_t>(y * 16 + x);
            }
        }
    }
};

void CheckOrientedPage(inkband::fuzzing::FuzzInput& input) {
    PageInfo info;
    info.width = 1 + static_cast<int>(input.Below(16));
    info.height = 1 + static_cast<int>(input.Below(16));
    const PixelFormat formats[] = {PixelFormat::Grey, PixelFormat::Rgb, PixelFormat::Cmyk};
    info.format = input.OneOf(formats);
    const int orientation = input.Byte() % 10;  // 0 and 9 are invalid: left as stored
    // From 0 to 19, so both zero and more rows than the page has occur; the model below clamps
    // them to between 1 and the height.
    const int bandRows = static_cast<int>(input.Below(20));
    auto page = ApplyOrientation(std::make_unique<NumberedPage>(info, bandRows), orientation);
    const int width = page->Info().width, height = page->Info().height;
    const bool turned = IsValidOrientation(orientation) && SwapsAxes(orientation);
    if (width != (turned ? info.height : info.width) || height != (turned ? info.width : info.height)) {
        Fail("oriented size");
    }
    const auto channels = static_cast<std::size_t>(ChannelCount(info.format));
    // What the readers hold: the band, and the whole page for a turn (a row for a mirror).
    const std::uint64_t storedRow = static_cast<std::uint64_t>(info.width) * channels;
    const std::uint64_t band = storedRow * static_cast<std::uint64_t>(std::clamp(bandRows, 1, info.height));
    // Orientations 3 to 8 hold the whole page. For a stored 5 x 3 page of three channels with
    // bandRows 0, a row is 15 bytes and so is the band; orientation 6 adds 45 for a total of 60,
    // orientation 2 adds 15 for 30.
    const std::uint64_t held = !IsValidOrientation(orientation) || orientation == 1 ? 0
                               : orientation == 2                                   ? storedRow
                                                                                    : storedRow * static_cast<std::uint64_t>(info.height);
    if (page->WorkingBytes() != band + held) Fail("working bytes other than the band and what the turn holds");
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height) * channels);
    while (page->RowsRead() < height) {
        // Between one row and all that remain, so the loop advances and never asks past the end.
        // Once the input runs out, Below gives 0 and rows come singly.
        const int count = 1 + static_cast<int>(input.Below(static_cast<std::uint32_t>(height - page->RowsRead())));
        page->ReadRows(count, pixels.data() + static_cast<std::size_t>(page->RowsRead() * width) * channels);
    }
    // Output and stored page have equally many pixels, so matching numbers without a repeat prove
    // that each stored pixel arrives exactly once.
    std::vector<bool> seen(256, false);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t number = pixels[static_cast<std::size_t>(y * width + x) * channels];
            const StoredPixel from = StoredPixelOf(IsValidOrientation(orientation) ? orientation : 1, info.width,
                                                   info.height, x, y);
            if (number != from.y * 16 + from.x || seen[number]) Fail("oriented pixel");
            seen[number] = true;
        }
    }
    try {
        std::uint8_t extra[4];
        page->ReadRows(1, extra);
        // Passes the handler below, since std::out_of_range derives from std::logic_error and not
        // the reverse.
        Fail("read past the last row");
    } catch (const std::out_of_range&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!IsValidOrientation(ExifOrientation(data, size))) Fail("EXIF orientation out of range");
    SniffFormat(data, size);
    // Starts again at the first byte the parsers saw. The size check takes eight bytes and the
    // page's choices follow, so changing what is read, or its order, changes what saved inputs
    // mean.
    inkband::fuzzing::FuzzInput input(data, size);
    CheckSizeLimit(input);
    CheckOrientedPage(input);
    return 0;
}
