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

}  // namespace inkband::host::testing
