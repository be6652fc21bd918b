// The driver's raster callbacks: a job's pages (PWG and Apple raster from
// PAPPL, and the pages of the app's own document filters) go into one
// RasterJob, whose stream is written to the device segment by
// segment. A failure ends the page and the job cleanly and is reported on
// the job: state aborted, a reason and a message.
#pragma once

#include <pappl/pappl.h>

#include <string>

#include "inkband/raster_job.h"

namespace inkband::printer_app {

// Sets the rstartjob, rstartpage, rwriteline, rendpage and rendjob callbacks.
void SetRasterCallbacks(pappl_pr_driver_data_t& data);

// The same callbacks, for the app's own filters. The app's document filter
// gives `setup` (the print mode and line width its plan decided) and the
// ticket it planned with; rasters take the job's ticket and decide at their
// first page.
bool StartRasterJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);
bool StartRasterJob(pappl_job_t* job, const host::JobTicket& ticket, const host::RasterJobSetup& setup,
                    pappl_device_t* device);
bool StartRasterPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device, unsigned page);
bool EndRasterJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);
// As EndRasterJob; `sheetsPrinted` gets the sheets the job sent, copies included.
bool EndRasterJob(pappl_job_t* job, int* sheetsPrinted);

// The job's RasterJob between StartRasterJob and EndRasterJob, or null.
host::RasterJob* RasterJobOf(pappl_job_t* job);

// Ends the job aborted with the failure's reason and message (a cancelled
// job's output fault is no fault of the system's).
void ReportFailure(pappl_job_t* job, const host::JobFailure& failure);
// With the kind's own reason (inkband/job_failure.h).
void ReportFailure(pappl_job_t* job, host::FailureKind kind, const std::string& message);

}  // namespace inkband::printer_app
