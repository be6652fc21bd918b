// The driver's raster callbacks: a job's pages (PWG and Apple raster from
// PAPPL, and the pages of the app's own document filters) go into one
// RasterJob, whose stream is written to the device segment by
// segment. A failure ends the page and the job cleanly and is reported on
// the job: state aborted, a reason and a message.
#pragma once

#include <pappl/pappl.h>

namespace inkband::printer_app {

// Sets the rstartjob, rstartpage, rwriteline, rendpage and rendjob callbacks.
void SetRasterCallbacks(pappl_pr_driver_data_t& data);

// The same callbacks, for the app's own filters.
bool StartRasterJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);
bool StartRasterPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device, unsigned page);
bool EndRasterJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);

class RasterJob;
// The job's RasterJob between StartRasterJob and EndRasterJob, or null.
RasterJob* RasterJobOf(pappl_job_t* job);

}  // namespace inkband::printer_app
