/*
 * Opens a file through the host readers and wraps the document in a PrintInput.
 */
#include "app/print_input.h"

#include <memory>

#include "app/reported_errors.h"

namespace inkband::cli {

PrintInput OpenPrintInput(const std::string& path) {
    PrintInput input;
    input.path = path;
    std::shared_ptr<host::Document> document = Reporting([&] { return host::OpenDocument(path); });
    input.format = document->Format();
    input.pageCount = document->PageCount();
    // Capturing the shared pointer by value keeps the document alive as long as any copy of this
    // function exists.
    input.openPage = [document](int index, const host::PageOptions& options) {
        return document->OpenPage(index, options);
    };
    return input;
}

}  // namespace inkband::cli
