// Formats that hold one image (JPEG, PNG): a document of one page whose
// reader wraps a decoder of the file.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "inkband/readers/document.h"
#include "sequential_page_reader.h"

namespace inkband::host {

// A page read through `Decoder`, which offers `const PageInfo& Info() const`,
// `void ReadRows(int count, std::uint8_t* out)` for the rows that follow
// those already read and `std::uint64_t WorkingBytes() const` (as
// PageReader's).
template <typename Decoder>
class DecoderPageReader final : public SequentialPageReader {
public:
    explicit DecoderPageReader(std::unique_ptr<Decoder> decoder)
        : SequentialPageReader(decoder->Info()), decoder_(std::move(decoder)) {}

    std::uint64_t WorkingBytes() const override { return decoder_->WorkingBytes(); }

private:
    void DecodeRows(int count, std::uint8_t* out) override { decoder_->ReadRows(count, out); }

    std::unique_ptr<Decoder> decoder_;
};

class SingleImageDocument final : public Document {
public:
    // Opens the file at `path` with a fresh decoder for every page reader.
    using PageOpener = std::function<std::unique_ptr<PageReader>(const std::string& path, const PageOptions& options)>;

    // Opens a page at once, so that a bad header is reported when the file
    // is opened rather than when it is printed; decoders read only the
    // header until rows are asked for.
    SingleImageDocument(DocumentFormat format, const std::string& path, PageOpener openPage);

    DocumentFormat Format() const override { return format_; }
    int PageCount() const override { return 1; }
    std::unique_ptr<PageReader> OpenPage(int index, const PageOptions& options) override;

private:
    DocumentFormat format_;
    std::string path_;
    PageOpener openPage_;
};

}  // namespace inkband::host
