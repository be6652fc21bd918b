// What a producing call may change before it fails, kept so that the call can
// be rolled back and the host sees no change.
#pragma once

#include <cstdint>

#include "context/output_context.h"

namespace inkband {

struct ProducingSnapshot {
    std::int16_t listCount;
    OutputSegment* listEntries;
    HeaderState headerState;
    LastAction lastAction;
    BandSelection lastSelection;
    std::int64_t pendingSkip;
    LineExtent pending[OUTPUT_MAX_PLANES];
    LineExtent current[OUTPUT_MAX_PLANES];
    std::int32_t carrySaved[OUTPUT_MAX_PLANES];
};

// Fills the snapshot; of the per-plane arrays only the entries of the page's
// output planes, which is all RollBack reads. The snapshot is taken on every
// producing call, so it is filled in place and never cleared first.
void TakeSnapshot(const OutputContext& context, ProducingSnapshot& snapshot);

// Puts the context back as the snapshot found it: commands written in this
// call are dropped and every band and carry buffer returns to its saved
// content, its length field with it.
void RollBack(OutputContext& context, const ProducingSnapshot& snapshot);

}  // namespace inkband
