// PDF, the format users send most: rendered by the host library's PDF
// reader, placed on the job's paper by the host layout and printed through
// the same raster path as PAPPL's own formats.
#pragma once

#include <pappl/pappl.h>

namespace inkband::printer_app {

// The "application/pdf" to "image/pwg-raster" filter of papplSystemAddMIMEFilter.
bool PdfFilter(pappl_job_t* job, pappl_device_t* device, void* data);

}  // namespace inkband::printer_app
