// The bodies of OutputOpen and OutputClose: the job context made and released.
#pragma once

#include <cstdint>

#include "context/output_context.h"

namespace inkband {

// A new job context in its opened state, or null when an allocation failed
// (nothing is then left allocated).
OutputContext* OpenJob();

// Releases every block of the job and leaves `context` null.
void CloseJob(OutputContext*& context);

}  // namespace inkband
