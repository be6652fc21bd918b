#include "app/print_input.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "app/reported_errors.h"
#include "image/image_reader.h"
#include "image/pnm_reader.h"

namespace inkband::cli {
namespace {

// A decoded image as a page of its own pixels; the image is shared by every
// reader of it.
class ImagePageReader final : public host::PageReader {
public:
    explicit ImagePageReader(std::shared_ptr<const host::RgbImage> image) : image_(std::move(image)) {
        info_.width = image_->width;
        info_.height = image_->height;
        info_.format = host::PixelFormat::Rgb;
    }

    const host::PageInfo& Info() const override { return info_; }

    void ReadRows(int count, std::uint8_t* out) override {
        if (count < 0 || count > info_.height - rowsRead_) throw std::out_of_range("rows past the image's last row");
        const std::size_t rowBytes = static_cast<std::size_t>(info_.width) * 3;
        std::memcpy(out, image_->Row(rowsRead_), rowBytes * static_cast<std::size_t>(count));
        rowsRead_ += count;
    }

    int RowsRead() const override { return rowsRead_; }

private:
    std::shared_ptr<const host::RgbImage> image_;
    host::PageInfo info_;
    int rowsRead_ = 0;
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
        auto image = std::make_shared<const host::RgbImage>(host::ReadImage(path));
        input.pageCount = 1;
        input.openPage = [image](int, const host::PageOptions&) { return std::make_unique<ImagePageReader>(image); };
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

host::RgbImage ReadWholePage(host::PageReader& reader) {
    const host::PageInfo& info = reader.Info();
    host::RgbImage image(info.width, info.height - reader.RowsRead());
    const int channels = host::ChannelCount(info.format);
    if (channels == 3) {
        reader.ReadRows(image.height, image.pixels.data());
        return image;
    }
    if (channels != 1) throw std::logic_error("ReadWholePage takes grey or RGB pages");
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(info.width));
    for (int y = 0; y < image.height; ++y) {
        reader.ReadRows(1, grey.data());
        std::uint8_t* row = image.Row(y);
        for (std::size_t x = 0; x < grey.size(); ++x) row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = grey[x];
    }
    return image;
}

}  // namespace inkband::cli
