// Every page of a CUPS raster printed as one job of the host library.
#pragma once

#include <cups/raster.h>

#include "filter/job_choices.h"
#include "filter/stream_output.h"

namespace inkband::cupsfilter {

// Reads pages until the raster ends or SIGTERM comes, and writes the
// command stream to `output`. The job is set up from its first page: the
// resolution (job_resolution.h), and the mode and dither from `options`
// over the first header's choices. Returns the exit status: 0 when every
// page printed or the job was cancelled, 1 after an ERROR: line.
//
// Whatever goes wrong in the input (a page the filter does not take, a
// raster cut inside a page), the pages begun are ended and the job is
// finished, so the stream ends whole. Only a failing job itself (the module
// refusing a call, the output refusing bytes) leaves it cut short.
int PrintRaster(cups_raster_t* raster, const JobChoices& options, StreamOutput& output);

}  // namespace inkband::cupsfilter
