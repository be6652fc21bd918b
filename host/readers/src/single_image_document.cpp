/*
 * Runs the stored opener once during construction, discarding the page it returns, and again for
 * each OpenPage call whose index passes the check.
 */
#include "single_image_document.h"

#include "page_index.h"

namespace inkband::host {

SingleImageDocument::SingleImageDocument(DocumentFormat format, const std::string& path, PageOpener openPage)
    : format_(format), path_(path), openPage_(std::move(openPage)) {
    openPage_(path_, PageOptions{});
}

std::unique_ptr<PageReader> SingleImageDocument::OpenPage(int index, const PageOptions& options) {
    CheckPageIndex(format_, index, 1);
    return openPage_(path_, options);
}

}  // namespace inkband::host
