#include "app/print_input.h"

#include <cstddef>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/reported_errors.h"
#include "image/image_reader.h"
#include "image/pnm_reader.h"

namespace inkband::cli {
namespace {

// A PNM image as a page of its own pixels, its rows read from the file as
// they are asked for, so that the image is never held twice.
class ImageRowsPageReader final : public host::PageReader {
public:
    explicit ImageRowsPageReader(std::unique_ptr<host::ImageRows> rows) : rows_(std::move(rows)) {
        info_.width = rows_->width();
        info_.height = rows_->height();
        info_.format = host::PixelFormat::Rgb;
    }

    const host::PageInfo& Info() const override { return info_; }

    void ReadRows(int count, std::uint8_t* out) override {
        if (count < 0 || count > info_.height - rowsRead_) throw std::out_of_range("rows past the image's last row");
        const std::size_t rowBytes = static_cast<std::size_t>(info_.width) * 3;
        for (int i = 0; i < count; ++i, ++rowsRead_) rows_->ReadRow(out + static_cast<std::size_t>(i) * rowBytes);
    }

    int RowsRead() const override { return rowsRead_; }

    // The PNM reader's row of samples (an unsigned each) and stdio's buffer.
    std::uint64_t WorkingBytes() const override {
        return static_cast<std::uint64_t>(info_.width) * 3 * sizeof(unsigned) + (std::uint64_t{64} << 10);
    }

private:
    std::unique_ptr<host::ImageRows> rows_;
    host::PageInfo info_;
    int rowsRead_ = 0;
};

class PageReaderRows final : public host::ImageRows {
public:
    explicit PageReaderRows(std::unique_ptr<host::PageReader> reader) : reader_(std::move(reader)) {
        if (host::ChannelCount(reader_->Info().format) == 1) grey_.resize(static_cast<std::size_t>(width()));
    }

    int width() const override { return reader_->Info().width; }
    int height() const override { return reader_->Info().height; }

    void ReadRow(std::uint8_t* rgb) override {
        if (grey_.empty()) return Reporting([&] { reader_->ReadRows(1, rgb); });
        Reporting([&] { reader_->ReadRows(1, grey_.data()); });
        for (std::size_t x = 0; x < grey_.size(); ++x) rgb[x * 3] = rgb[x * 3 + 1] = rgb[x * 3 + 2] = grey_[x];
    }

private:
    std::unique_ptr<host::PageReader> reader_;
    std::vector<std::uint8_t> grey_;  // a row of a grey page
};

bool IsPnmFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::uint8_t head[2] = {0, 0};
    file.read(reinterpret_cast<char*>(head), sizeof head);
    return host::HasPnmSignature(head, static_cast<std::size_t>(file.gcount()));
}

}  // namespace

PrintInput OpenPrintInput(const std::string& path) {
    PrintInput input;
    input.path = path;
    if (IsPnmFile(path)) {
        host::OpenImageRows(path);  // the header's faults now, the samples' as the rows are read
        input.pageCount = 1;
        input.openPage = [path](int, const host::PageOptions&) {
            return std::make_unique<ImageRowsPageReader>(host::OpenImageRows(path));
        };
        return input;
    }
    std::shared_ptr<host::Document> document = Reporting([&] { return host::OpenDocument(path); });
    input.format = document->Format();
    input.pageCount = document->PageCount();
    input.openPage = [document](int index, const host::PageOptions& options) {
        return document->OpenPage(index, options);
    };
    return input;
}

std::unique_ptr<host::ImageRows> PageRows(std::unique_ptr<host::PageReader> reader) {
    return std::make_unique<PageReaderRows>(std::move(reader));
}

}  // namespace inkband::cli
