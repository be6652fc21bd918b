// What OutputComplete does with the bands once the host has sent them, and
// the release of a page's buffers.
#pragma once

#include "context/output_context.h"

namespace inkband {

// After a new band: the emitted band buffers take the carry content, which
// holds the new band's first rows; the carry buffers are emptied, and the
// row just taken becomes every plane's pending line.
void RecycleNewBand(OutputContext& context);

// The row just taken becomes every plane's pending line.
void KeepCurrentRows(OutputContext& context);

// Releases the band, carry and line buffers of the page.
void ReleasePageBuffers(OutputContext& context);

}  // namespace inkband
