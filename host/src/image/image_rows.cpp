/*
 * Converts between a whole image in memory and reading by rows. One side copies stored rows out
 * through a cursor that only moves down; the other fills a new image from a reader.
 */
#include "image/image_rows.h"

#include <cstddef>
#include <cstring>

namespace inkband::host {
namespace {

class ImageInMemory final : public ImageRows {
public:
    explicit ImageInMemory(const RgbImage& image) : image_(image) {}
    int width() const override { return image_.width; }
    int height() const override { return image_.height; }
    void ReadRow(std::uint8_t* rgb) override {
        std::memcpy(rgb, image_.Row(next_++), static_cast<std::size_t>(image_.width) * 3);
    }

private:
    const RgbImage& image_;
    int next_ = 0;
};

}  // namespace

std::unique_ptr<ImageRows> RowsOfImage(const RgbImage& image) { return std::make_unique<ImageInMemory>(image); }

// `rows` must not have given out a row yet, because height() rows are asked of it here.
RgbImage ReadAllRows(ImageRows& rows) {
    RgbImage image(rows.width(), rows.height());
    for (int y = 0; y < image.height; ++y) rows.ReadRow(image.Row(y));
    return image;
}

}  // namespace inkband::host
