// The bodies of OutputFlush, OutputFormFeed and OutputComplete: page end,
// form feed, and the recycling of buffers once the host has sent what it was
// handed.
#pragma once

#include <cstdint>

#include "context/output_context.h"

namespace inkband {

std::int16_t FlushPage(OutputContext& context, OutputList** listOut);
std::int16_t FeedForm(OutputContext& context, OutputList** listOut, std::int32_t feedTo);
std::int16_t CompleteCall(OutputContext& context);

}  // namespace inkband
