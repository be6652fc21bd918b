/*
 * Presents a stored page turned or mirrored as its orientation asks. ApplyOrientation wraps the
 * stored reader in an OrientedPageReader, which reports the swapped size and, for each pixel it
 * puts out, asks StoredPixelOf where to fetch it. Both share one buffer layout: stored rows,
 * tightly packed.
 */
#include "orientation.h"

#include <cstring>
#include <utility>
#include <vector>

#include "sequential_page_reader.h"

namespace inkband::host {

// Maps backwards, from shown to stored. With orientation 6 a stored 4 x 3 image is shown 3 x 4:
// shown (0, 0) comes from stored (0, 2), the bottom left, and shown (2, 0) from stored (0, 0).
StoredPixel StoredPixelOf(int orientation, int storedWidth, int storedHeight, int x, int y) {
    const int right = storedWidth - 1;
    const int bottom = storedHeight - 1;
    switch (orientation) {
        case 2: return {right - x, y};
        case 3: return {right - x, bottom - y};
        case 4: return {x, bottom - y};
        case 5: return {y, x};
        case 6: return {y, bottom - x};
        case 7: return {right - y, bottom - x};
        case 8: return {right - y, x};
        default: return {x, y};
    }
}

namespace {

PageInfo OrientedInfo(PageInfo info, int orientation) {
    // Resolution and size in points belong to an axis, so they swap along with the pixels.
    if (SwapsAxes(orientation)) {
        std::swap(info.width, info.height);
        std::swap(info.dpiX, info.dpiY);
        std::swap(info.widthPoints, info.heightPoints);
    }
    return info;
}

class OrientedPageReader final : public SequentialPageReader {
public:
    OrientedPageReader(std::unique_ptr<PageReader> stored, int orientation)
        : SequentialPageReader(OrientedInfo(stored->Info(), orientation)),
          stored_(std::move(stored)),
          orientation_(orientation) {}

    std::uint64_t WorkingBytes() const override {
        const PageInfo& stored = stored_->Info();
        // Widened before multiplying, so that a large page doesn't overflow int.
        const std::uint64_t storedRow =
            static_cast<std::uint64_t>(stored.width) * static_cast<std::uint64_t>(ChannelCount(stored.format));
        const std::uint64_t held = orientation_ == 2 ? storedRow : storedRow * static_cast<std::uint64_t>(stored.height);
        return stored_->WorkingBytes() + held;
    }

private:
    void DecodeRows(int count, std::uint8_t* out) override {
        const PageInfo& stored = stored_->Info();
        const auto pixelBytes = static_cast<std::size_t>(ChannelCount(stored.format));
        const auto storedRowBytes = static_cast<std::size_t>(stored.width) * pixelBytes;
        const bool whole = orientation_ != 2;
        // An empty buffer marks the first read; later calls reuse the page, as the stored reader
        // gives its rows just once.
        if (whole && pixels_.empty()) {
            pixels_.resize(storedRowBytes * static_cast<std::size_t>(stored.height));
            stored_->ReadRows(stored.height, pixels_.data());
        }
        for (int y = RowsRead(); y < RowsRead() + count; ++y, out += RowBytes()) {
            if (!whole) {
                pixels_.resize(storedRowBytes);
                // Mirroring keeps the row order, so one stored row is read for each row put out.
                stored_->ReadRows(1, pixels_.data());
            }
            for (int x = 0; x < Info().width; ++x) {
                const StoredPixel from = StoredPixelOf(orientation_, stored.width, stored.height, x, y);
                // When mirroring, the buffer holds only the current row, so its row is 0 whatever
                // from.y says.
                const int fromRow = whole ? from.y : 0;
                const std::uint8_t* source = pixels_.data() + static_cast<std::size_t>(fromRow) * storedRowBytes +
                         static_cast<std::size_t>(from.x) * pixelBytes;
                std::memcpy(out + static_cast<std::size_t>(x) * pixelBytes, source, pixelBytes);
            }
        }
    }

    std::unique_ptr<PageReader> stored_;
    int orientation_;
    std::vector<std::uint8_t> pixels_;  // the whole stored page, or one row when mirroring only
};

}  // namespace

std::unique_ptr<PageReader> ApplyOrientation(std::unique_ptr<PageReader> stored, int orientation) {
    if (!IsValidOrientation(orientation) || orientation == 1) return stored;
    return std::make_unique<OrientedPageReader>(std::move(stored), orientation);
}

}  // namespace inkband::host
