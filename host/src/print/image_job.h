// A print job of whole images, one page each, one raster row per image row,
// streamed through PrintJob.
#pragma once

#include <memory>
#include <vector>

#include "image/image_rows.h"
#include "image/rgb_image.h"
#include "inkband/host.h"
#include "modes/print_mode.h"

namespace inkband::host {

// The mode the settings select, checked against the pages before anything is
// printed: throws HostError (kExitBadMode) for a mode without layout and
// (kExitTooWide) for a page the mode cannot carry.
ModeDescription CheckJob(const PrintSettings& settings, const std::vector<std::unique_ptr<ImageRows>>& pages);
ModeDescription CheckJob(const PrintSettings& settings, const std::vector<RgbImage>& pages);

// Prints the pages as one job, reading each page's rows as they are printed;
// throws what CheckJob, PrintJob and reading the rows throw.
void RunPrintJob(const PrintSettings& settings, const std::vector<std::unique_ptr<ImageRows>>& pages,
                 const ByteSink& sink, PrintObserver* observer = nullptr);
void RunPrintJob(const PrintSettings& settings, const std::vector<RgbImage>& pages, const ByteSink& sink,
                 PrintObserver* observer = nullptr);

}  // namespace inkband::host
