/*
 * Builds printer commands and queues each for the host as one segment backed by its own command
 * node. The writers go through SendCommand, which claims an empty node, copies the bytes and
 * appends the node to the output list. A failure can leave earlier commands of the same call
 * queued, so the producing call has to roll back.
 */
#include "commands/printer_commands.h"

#include <cstring>

#include "buffers/buffer_chain.h"
#include "buffers/output_list.h"
#include "commands/plane_lists.h"

namespace inkband {
namespace {

// The largest positive 16-bit signed value: BuildSkipCommand takes an int16 and writes nothing for
// a count of 0 or less.
constexpr std::int32_t kMaxSkipPerCommand = 0x7FFF;

// Copies `length` bytes as one command into a free command node and hands it over.
std::int16_t SendCommand(OutputContext& context, const std::uint8_t* bytes, std::int32_t length) {
    // Tested before a node is taken, so a full list leaves the chain untouched.
    if (!HasFreeSegment(context)) return OUTPUT_BAD_ARGUMENT;
    BufferNode* node = FindFreeNode(context.commandChain);
    if (node == nullptr) return OUTPUT_NO_MEMORY;
    // A free node has its cursor at its base, so the command starts where the segment will start.
    // The longest command sent here is the 15-byte split plane list.
    std::memcpy(node->cursor, bytes, static_cast<std::size_t>(length));
    node->cursor += length;
    return AppendSegment(context, *node);
}

}  // namespace

std::int32_t BuildSkipCommand(std::int16_t count, std::uint8_t* destination) {
    if (count <= 0) return 0;
    // The length field is low byte first but the band count is high byte first: 300 bands end in
    // 01 2C.
    const std::uint8_t command[7] = {0x1B, 0x28, 0x65, 0x02, 0x00, static_cast<std::uint8_t>(count >> 8),
                                     static_cast<std::uint8_t>(count & 0xFF)};
    std::memcpy(destination, command, sizeof command);
    return 7;
}

std::int16_t WriteSkip(OutputContext& context, std::int64_t n) {
    while (n > 0) {
        // A skip of 70000 bands goes out as 32767, 32767 and 4466, matching the three that
        // SkipCommandCount returns.
        const auto part = static_cast<std::int32_t>(n > kMaxSkipPerCommand ? kMaxSkipPerCommand : n);
        std::uint8_t command[7];
        const std::int32_t length = BuildSkipCommand(static_cast<std::int16_t>(part), command);
        if (const std::int16_t result = SendCommand(context, command, length); result != OUTPUT_OK) return result;
        n -= part;
    }
    return OUTPUT_OK;
}

std::int16_t WritePageHeader(OutputContext& context) {
    const std::uint8_t header[12] = {0x1B, 0x28, 0x49, 0x01, 0x00, 0x01,
                                     0x1B, 0x28, 0x4A, 0x01, 0x00,
                                     static_cast<std::uint8_t>(context.bandLines & 0xFF)};
    const std::int16_t result = SendCommand(context, header, sizeof header);
    if (result == OUTPUT_OK) context.outputList->entries = context.segments;
    return result;
}

std::int16_t WritePlaneList(OutputContext& context, BandSelection selection) {
    const PlaneListBytes list = PlaneListFor(selection, context.layoutCode);
    // A layout without a list counts as success and uses neither node nor segment.
    if (list.length == 0) return OUTPUT_OK;
    return SendCommand(context, list.bytes, list.length);
}

std::int16_t WriteFormFeed(OutputContext& context) {
    const std::uint8_t formFeed = 0x0C;
    return SendCommand(context, &formFeed, 1);
}

}  // namespace inkband
