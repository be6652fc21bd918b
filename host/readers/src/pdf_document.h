// PDF documents through poppler's C++ interface, rendered in strips.
#pragma once

#include <memory>
#include <string>

#include "inkband/readers/document.h"

namespace inkband::host {

// Pages report their size in points (crop box, /Rotate applied) before
// anything is rendered, and render as RGB (or grey, PageOptions::renderGrey)
// on white at PageOptions::renderDpi, a strip of PageOptions::renderStripRows
// at a time: an A4 page at 600 dpi in RGB (4960 x 7016, 104 MB) is never in
// memory whole. Each strip renders the page's content anew, clipped to the
// strip. Throws as OpenDocument
// does; a document that needs a password throws PasswordProtected.
std::unique_ptr<Document> OpenPdfDocument(const std::string& path);

}  // namespace inkband::host
