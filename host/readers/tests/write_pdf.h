// Minimal PDF files for the tests, written by hand: poppler only reads.
#pragma once

#include <string>
#include <vector>

namespace inkband::host::testing {

struct PdfPage {
    double width = 0;  // points
    double height = 0;
    std::string content{};  // the page's content stream
    int rotate = 0;
};

// A PDF of the pages. `locked` adds a standard security handler whose
// password nobody knows, which poppler can only refuse.
std::string MakePdf(const std::vector<PdfPage>& pages, bool locked = false);

// A PDF of the given objects (object i + 1 is objects[i], object 1 the
// catalog) with its cross-reference table; `trailerExtra` goes into the
// trailer's dictionary.
std::string AssemblePdf(const std::vector<std::string>& objects, const std::string& trailerExtra = "");

}  // namespace inkband::host::testing
