/*
 * Fills the module's setup block from the print settings, one 16-bit field at a time, independent
 * of the host's own byte order.
 */
#include "print/setup_block.h"

#include <cstddef>

namespace inkband::host {

void SetupBlock::Set(int offset, int value) {
    // 600 is 0x0258, stored as 0x58 and then 0x02. The index is not checked, so `offset` + 1 must
    // lie inside the block.
    bytes_[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(value & 0xFF);
    bytes_[static_cast<std::size_t>(offset) + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

SetupBlock MakeSetup(const PrintSettings& settings, int lineWidth) {
    // The block starts out all zero, so bytes no call below sets reach the module as 0.
    SetupBlock setup;
    setup.Set(OUTPUT_SETUP_QUALITY_CODE, settings.codes.quality);
    setup.Set(OUTPUT_SETUP_MEDIA_CODE, settings.codes.media);
    setup.Set(OUTPUT_SETUP_INK_MODE_A, settings.codes.inkA);
    setup.Set(OUTPUT_SETUP_INK_MODE_B, settings.codes.inkB);
    setup.Set(OUTPUT_SETUP_INK_MODE_C, settings.codes.inkC);
    setup.Set(OUTPUT_SETUP_RESOLUTION, settings.resolution);
    setup.Set(OUTPUT_SETUP_VARIANT_FLAG, settings.variant ? 1 : 0);
    setup.Set(OUTPUT_SETUP_LINE_WIDTH, lineWidth);
    return setup;
}

}  // namespace inkband::host
