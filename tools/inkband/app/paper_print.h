// Printing documents and photos onto paper: each page read by the host
// readers, placed on the paper's printable area and resampled to the
// printer's grid, row by row, into one print job.
#pragma once

#include <string>
#include <vector>

#include "inkband/host.h"

namespace inkband::cli {

struct PaperOptions {
    std::string paper = "a4";
    std::string margins = "0";
    std::string fitting;   // fit, fill, actual-size; empty: fit for images, shrink-to-fit for PDF pages
    bool noRotate = false;
    double imageDpi = 0;   // 0: the file's own, else square pixels at the printer's resolution
};

// What one page printed onto paper was.
struct PaperPageReport {
    std::string source;  // file and page
    int width = 0;       // the paper in printer pixels
    int height = 0;
};

// Prints every page of every file onto the paper; throws host::HostError
// (kExitBadImage for a file the readers refuse, kExitUsage for a paper,
// margin or placement the layout refuses).
std::vector<PaperPageReport> PrintOntoPaper(const std::vector<std::string>& files, const PaperOptions& paper,
                                            const host::PrintSettings& settings, const host::ByteSink& sink,
                                            host::PrintObserver* observer);

// Whether a file needs the paper path: a PDF, JPEG or TIFF file, which the
// plain image path (PNG and PNM, pixels one to one) does not read. Files of
// no known kind stay with the plain path, which names them unsupported.
bool NeedsPaper(const std::string& path);

}  // namespace inkband::cli
