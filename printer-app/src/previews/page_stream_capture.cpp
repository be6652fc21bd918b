/*
 * Gathers a page's segments until the limit is passed, then holds nothing until TakePage resets it
 * for the next page.
 */
#include "previews/page_stream_capture.h"

#include <utility>

namespace inkband::printer_app {

void PageStreamCapture::Append(const std::uint8_t* data, std::size_t length) {
    if (overflowed_) return;
    // bytes_ never grows past limit_, so the subtraction cannot wrap.
    if (length > limit_ - bytes_.size()) {
        overflowed_ = true;
        bytes_ = {};
        return;
    }
    bytes_.insert(bytes_.end(), data, data + length);
}

std::optional<std::vector<std::uint8_t>> PageStreamCapture::TakePage() {
    const bool overflowed = std::exchange(overflowed_, false);
    std::vector<std::uint8_t> page = std::exchange(bytes_, {});
    if (overflowed) return std::nullopt;
    return page;
}

}  // namespace inkband::printer_app
