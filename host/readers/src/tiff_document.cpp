/*
 * Opens the TIFF once on construction to count its directories and check the first page, then lets
 * that handle go and keeps only the path and count. OpenPage opens the file again, so each page
 * reader owns its own handle and current directory.
 */
#include "tiff_document.h"

#include <algorithm>
#include <limits>

#include "orientation.h"
#include "page_index.h"
#include "tiff_file.h"
#include "tiff_page_layout.h"
#include "tiff_page_readers.h"

namespace inkband::host {

namespace {

class TiffDocument final : public Document {
public:
    explicit TiffDocument(const std::string& path) : path_(path) {
        TiffFile file(path);
        const tdir_t pages = TIFFNumberOfDirectories(file.get());
        if (pages == 0) throw ReadError(ReadError::Kind::Empty, path, "the TIFF file has no pages");
        // Capped before the cast, so a count wider than int cannot turn negative.
        pageCount_ = static_cast<int>(std::min<tdir_t>(pages, std::numeric_limits<int>::max()));
        // The first page's header now reports a bad file when it is opened
        // rather than when it is printed.
        ReadTiffPageLayout(file, PageOptions{}, nullptr);
    }

    DocumentFormat Format() const override { return DocumentFormat::Tiff; }
    int PageCount() const override { return pageCount_; }

    std::unique_ptr<PageReader> OpenPage(int index, const PageOptions& options) override {
        CheckPageIndex(DocumentFormat::Tiff, index, pageCount_);
        auto file = std::make_unique<TiffFile>(path_);
        file->SelectPage(index);
        TiffPageLayout layout = ReadTiffPageLayout(*file, options, &conversions_);
        // Copied out first: the layout is moved from in the next statement, where the order of
        // evaluating the arguments is not fixed.
        const int orientation = layout.orientation;
        return ApplyOrientation(MakeTiffPageReader(std::move(file), std::move(layout)), orientation);
    }

private:
    std::string path_;
    int pageCount_ = 0;
    ColourConversions conversions_;  // pages of a scan usually share one profile
};

}  // namespace

std::unique_ptr<Document> OpenTiffDocument(const std::string& path) { return std::make_unique<TiffDocument>(path); }

}  // namespace inkband::host
