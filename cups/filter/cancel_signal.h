// CUPS cancels a job by sending its filters SIGTERM. The handler only notes
// it; the filter then stops reading, ends the page it is in and finishes the
// job, so that the printer never gets a page without its end.
#pragma once

namespace inkband::cupsfilter {

// SIGTERM sets the flag; SIGPIPE is ignored, so that a closed output is a
// write error with a message rather than a silent death.
void InstallCancelHandler();

bool CancelRequested();

}  // namespace inkband::cupsfilter
