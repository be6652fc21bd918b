// Documents and photos the app reads itself: PDF (the format users send
// most), PNG, JPEG and TIFF, read by the host library's readers, placed on
// the job's paper by the host layout as `inkband print` places them, and
// printed through the same raster path as PWG and Apple raster. (PAPPL's own
// PNG filter loops forever on a truncated file, and its placement is not
// the tool's.) Streams made elsewhere, e.g. by `inkband print`, are sent to
// the device as they are.
#pragma once

#include <cstddef>

#include <pappl/pappl.h>

namespace inkband::printer_app {

// The printer's own format: a command stream, printed as it is.
inline constexpr const char* kStreamFormat = "application/vnd.inkband-stream";

// Registers the filters from PDF, PNG, JPEG and TIFF to kStreamFormat, and
// tells TIFF files apart by their first bytes.
void AddDocumentFilters(pappl_system_t* system);

// The driver's print-file callback for jobs in kStreamFormat.
bool PrintStreamFile(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);

}  // namespace inkband::printer_app
