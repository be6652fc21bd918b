// The one table from the readers' error kinds to the tool's exit codes:
// every kind of file the readers refuse has its own, so that a caller can
// tell a cut-off download from a locked document without reading the
// message.
#pragma once

#include "inkband/host_error.h"
#include "inkband/readers/read_error.h"

namespace inkband::host {

ExitCode ExitCodeFor(ReadError::Kind kind);

}  // namespace inkband::host
