// Page end, form feed and the recycling of buffers once the host has sent
// what it was handed.
#pragma once

#include <cstdint>

#include "interface/output_context.h"

namespace inkband {

// The work of OutputFlush, OutputFormFeed and OutputComplete on a context.
std::int16_t FlushPage(OutputContext& context, OutputList** listOut);
std::int16_t FeedForm(OutputContext& context, OutputList** listOut, std::int32_t feedTo);
std::int16_t CompleteCall(OutputContext& context);

// Releases the band, carry and line buffers of the page.
void ReleasePageBuffers(OutputContext& context);

}  // namespace inkband
