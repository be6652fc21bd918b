// A file to print, opened by the host readers (PDF, JPEG, PNG, TIFF, PNM), so
// that both ways of printing read a format alike and report its faults alike.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "inkband/readers/document.h"

namespace inkband::cli {

struct PrintInput {
    std::string path;
    host::DocumentFormat format = host::DocumentFormat::Png;
    int pageCount = 0;
    // A reader of page `index` (0-based, below pageCount). Throws what the
    // readers throw (see Reporting).
    std::function<std::unique_ptr<host::PageReader>(int index, const host::PageOptions& options)> openPage;

    // Document pages keep their own size unless too large; images fit.
    bool IsDocument() const { return format == host::DocumentFormat::Pdf; }
    // PDF, JPEG and TIFF always print onto paper; PNG and PNM may print
    // one image pixel to one printer pixel.
    bool NeedsPaper() const { return format != host::DocumentFormat::Png && format != host::DocumentFormat::Pnm; }
};

// Opens the file and checks its header; pixels are decoded as a page's rows
// are read.
// Throws HostError with the exit code of the fault's kind.
PrintInput OpenPrintInput(const std::string& path);

}  // namespace inkband::cli
