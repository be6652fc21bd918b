// A file to print, opened: PNM images by the host's own image reader,
// everything else (PDF, JPEG, PNG, TIFF) by the host readers, so that both
// ways of printing read a format alike and report its faults alike.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "image/image_rows.h"
#include "inkband/readers/document.h"

namespace inkband::cli {

struct PrintInput {
    std::string path;
    // The readers' format; none for a PNM image.
    std::optional<host::DocumentFormat> format;
    int pageCount = 0;
    // A reader of page `index` (0-based, below pageCount). Throws what the
    // readers throw (see Reporting).
    std::function<std::unique_ptr<host::PageReader>(int index, const host::PageOptions& options)> openPage;

    // Document pages keep their own size unless too large; images fit.
    bool IsDocument() const { return format == host::DocumentFormat::Pdf; }
    // PDF, JPEG and TIFF always print onto paper; PNG and PNM may print
    // one image pixel to one printer pixel.
    bool NeedsPaper() const { return format && format != host::DocumentFormat::Png; }
};

// Opens the file and checks its header; pixels are decoded as a page's rows
// are read.
// Throws HostError with the exit code of the fault's kind.
PrintInput OpenPrintInput(const std::string& path);

// The page's rows as RGB rows (grey expanded), each decoded as it is read,
// so that a page printed pixel for pixel is never held whole. ReadRow
// throws the reader's faults as HostError (see Reporting).
std::unique_ptr<host::ImageRows> PageRows(std::unique_ptr<host::PageReader> reader);

}  // namespace inkband::cli
