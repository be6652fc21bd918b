// Random call sequences with random arguments and rows against the whole
// interface. Every call must return a documented code, never touch memory
// outside what the host declared, and leave nothing allocated after close.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_input.h"
#include "context/output_context.h"
#include "output_api.h"
#include "platform/allocation.h"

namespace {

using inkband::fuzzing::FuzzInput;

// Turns the input into up to 200 calls on one OutputContext, each picked by a byte. MakeSetup
// builds the setup blocks, while MakeRow reads the context's current planes and width to shape its
// rows and size their buffers. Lists from successful produce and flush calls are read through by
// SendList. The handle and the next row number carry over from step to step, and the count of live
// blocks is compared before and after.
const std::int16_t kQualities[] = {0, 5, 10, 15, 20, -1};
const std::int16_t kMedia[] = {0, 7, 8, 27, 18, 15, 16, 28, 42, 31, 36, 40, 41, 51, 50, 53, 54, 56, 9};
const std::int16_t kResolutions[] = {300, 600, 360, 0};
const std::int16_t kWidths[] = {0, 1, 7, 64, 333, 1024, -5, 32767};

void Put16(std::vector<std::uint8_t>& block, int offset, std::int16_t value) {
    // Low byte first, with negatives in two's complement: -5 is 0xFFFB and is stored as FB, FF.
    block[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(value & 0xFF);
    block[static_cast<std::size_t>(offset) + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

std::vector<std::uint8_t> MakeSetup(FuzzInput& in) {
    std::vector<std::uint8_t> block(OUTPUT_SETUP_SIZE, 0);
    Put16(block, OUTPUT_SETUP_QUALITY_CODE, in.OneOf(kQualities));
    Put16(block, OUTPUT_SETUP_MEDIA_CODE, in.OneOf(kMedia));
    Put16(block, OUTPUT_SETUP_INK_MODE_A, static_cast<std::int16_t>(in.Byte() % 3));
    Put16(block, OUTPUT_SETUP_INK_MODE_B, static_cast<std::int16_t>(in.Byte() % 3));
    Put16(block, OUTPUT_SETUP_INK_MODE_C, static_cast<std::int16_t>(in.Byte() % 4));
    Put16(block, OUTPUT_SETUP_RESOLUTION, in.OneOf(kResolutions));
    Put16(block, OUTPUT_SETUP_VARIANT_FLAG, static_cast<std::int16_t>(in.Byte() % 8 == 0 ? 1 : 0));
    // Byte values 0 to 199 pick a width from the table, which holds the edge cases; the other 56
    // take any 16-bit value, negatives included.
    const std::uint8_t widthChoice = in.Byte();
    Put16(block, OUTPUT_SETUP_LINE_WIDTH, widthChoice < 200 ? in.OneOf(kWidths) : in.Int16());
    return block;
}

// Bytes a plane line of `right` pixels occupies at the widest depth the
// plane can have; the row buffer holds exactly these, so reading past the
// declared range is caught.
std::size_t BytesFor(std::int32_t right, std::int16_t pixelShift) {
    // An empty or negative range still gets one byte, so the plane's data pointer is not null.
    if (right <= 0) return 1;
    // The shift is the base-2 logarithm of the pixels per byte. With shift 3, 64 pixels give (63
    // >> 3) + 1 = 8 bytes and 65 give 9.
    return static_cast<std::size_t>(((right - 1) >> pixelShift) + 1);
}

// The line's plane pointers refer to the buffers in `planes`, so a Row must outlive the call that
// reads it. Moving a Row keeps those buffers in place; a copy's line would still point into the
// original.
struct Row {
    RasterLine line{};
    std::vector<std::vector<std::uint8_t>> planes;
};

Row MakeRow(FuzzInput& in, const OutputContext* context, std::int32_t& nextRow) {
    Row row;
    const std::uint8_t rowChoice = in.Byte();
    // Mostly the rows rise strictly: with nextRow at 10 and a byte of 45, the skip is 5, the row
    // is 15 and nextRow becomes 16. Otherwise the row is any 32-bit number and nextRow stays as it
    // was.
    if (rowChoice < 220) {
        nextRow += in.Byte() % 40;
        row.line.row = nextRow++;
    } else {
        row.line.row = in.Int32();
    }
    const int planes = context != nullptr ? context->inPlaneCount : 0;
    const std::int16_t width = context != nullptr ? context->lineWidth : 0;
    row.planes.resize(OUTPUT_MAX_PLANES);
    for (int i = 0; i < planes; ++i) {
        PlaneLine& plane = row.line.planeLines[i];
        const std::uint8_t shape = in.Byte();
        if (shape % 5 == 0) continue;  // null data
        std::int16_t right = width;
        std::int16_t left = 0;
        std::int16_t trim = 0;
        // Any margins at all, including negative ones and a left beyond the right.
        if (shape % 5 == 1) {
            right = in.Int16();
            left = in.Int16();
            trim = in.Int16();
        } else if (shape % 5 == 2 && width > 0) {
            // Ordered margins: left lies in 0 to right, and trim may pass the span by one. With
            // right 40 and left 10, trim is 0 to 31.
            right = static_cast<std::int16_t>(in.Below(static_cast<std::uint32_t>(width) + 1));
            left = static_cast<std::int16_t>(in.Below(static_cast<std::uint32_t>(right) + 1));
            trim = static_cast<std::int16_t>(in.Below(static_cast<std::uint32_t>(right - left) + 2));
        }
        const std::int16_t shift = context->planes[i].pixelShift;
        std::vector<std::uint8_t>& bytes = row.planes[static_cast<std::size_t>(i)];
        // The buffer reaches to the larger margin, since left may exceed right. Right 10 and left
        // 50 at shift 3 need (49 >> 3) + 1 = 7 bytes.
        std::int32_t extent = right;
        if (left > extent) extent = left;
        bytes.resize(BytesFor(extent, shift > 0 ? shift : 1));
        const std::uint8_t fill = in.Byte();
        for (std::size_t b = 0; b < bytes.size(); ++b) {
            // Four kinds of content: blank, runs of seven equal bytes, a lone 0xFF at bytes 3,
            // 100, 197 and so on, or bytes straight from the input.
            switch (fill % 4) {
                case 0: bytes[b] = 0; break;
                case 1: bytes[b] = static_cast<std::uint8_t>(fill * (b / 7 + 1)); break;
                case 2: bytes[b] = (b % 97 == 3) ? 0xFF : 0; break;
                default: bytes[b] = in.Byte(); break;
            }
        }
        plane.data = bytes.data();
        plane.right = right;
        plane.left = left;
        plane.trim = trim;
    }
    return row;
}

bool Documented(std::int16_t result) {
    return result == OUTPUT_OK || result == OUTPUT_REFUSED || result == OUTPUT_NO_MEMORY ||
           result == OUTPUT_BAD_ARGUMENT || result == OUTPUT_OUT_OF_ORDER;
}

void Check(bool condition) {
    // Unlike assert, this still stops the run when NDEBUG is defined.
    if (!condition) std::abort();
}

// The host sends every segment: read each byte so a bad address shows.
void SendList(const OutputList* list) {
    // Volatile keeps the compiler from dropping reads whose result is not used.
    volatile std::uint8_t sink = 0;
    for (int i = 0; i < list->count; ++i) {
        for (std::uint16_t b = 0; b < list->entries[i].length; ++b) sink = sink ^ list->entries[i].data[b];
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    // A baseline rather than zero, so blocks already live before this input do not count as leaks.
    const std::int64_t liveBefore = inkband::LiveBlocks();
    OutputContext* handle = nullptr;
    // Set before OutputOpen, so that opening the job can meet the failure as well.
    if (in.Byte() % 16 == 0) inkband::FailAllocationNumber(1 + in.Byte() % 40);
    if (OutputOpen(&handle) != OUTPUT_OPEN_OK) {
        Check(handle == nullptr);
        inkband::FailAllocationNumber(0);
        Check(inkband::LiveBlocks() == liveBefore);
        return 0;
    }
    std::int32_t nextRow = 0;
    // Past its end the input reads as zero, which would choose case 0 again and again, so the loop
    // also stops when the bytes run out.
    for (int step = 0; step < 200 && !in.empty(); ++step) {
        OutputList* list = nullptr;
        std::int16_t result = OUTPUT_OK;
        switch (in.Byte() % 12) {
            case 0: {
                const std::vector<std::uint8_t> setup = MakeSetup(in);
                // One byte value in eight leads to an arbitrary declared size; the block itself
                // keeps OUTPUT_SETUP_SIZE bytes.
                const std::uint16_t sizeArg = in.Byte() % 8 == 0 ? in.Word() : OUTPUT_SETUP_SIZE;
                result = OutputInitTwo(&handle, setup.data(), sizeArg);
                break;
            }
            case 1: {
                const std::vector<std::uint8_t> setup = MakeSetup(in);
                result = OutputInitPart(&handle, setup.data());
                // Row numbers start over with the new page, whether or not the call succeeded.
                nextRow = 0;
                break;
            }
            case 2:
            case 3:
            case 4: {
                Row row = MakeRow(in, handle, nextRow);
                result = OutputProduceTwo(&handle, &row.line, &list);
                if (result == OUTPUT_OK) SendList(list);
                break;
            }
            case 5:
            case 6: result = OutputComplete(&handle); break;
            case 7:
                result = OutputFlush(&handle, &list);
                if (result == OUTPUT_OK) SendList(list);
                break;
            case 8: result = OutputProduce(&handle); break;
            case 9: result = OutputFormFeed(&handle, &list, in.Int32()); break;
            // Makes no interface call, so result keeps OUTPUT_OK and passes the check below.
            case 10: inkband::FailAllocationNumber(1 + in.Byte() % 8); break;
            default: result = OutputInit(); break;
        }
        Check(Documented(result));
    }
    // Cleared before closing, so no failure requested by this input carries over to the next.
    inkband::FailAllocationNumber(0);
    OutputClose(&handle);
    Check(handle == nullptr);
    Check(inkband::LiveBlocks() == liveBefore);
    return 0;
}
