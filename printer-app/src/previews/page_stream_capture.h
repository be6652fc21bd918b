// A copy of the stream of the page being sent, taken as its segments go to
// the device, so that its preview is made from the very bytes the printer
// got. Bounded: a page whose stream passes the limit is given up rather than
// held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace inkband::printer_app {

class PageStreamCapture {
public:
    explicit PageStreamCapture(std::size_t limit) : limit_(limit) {}

    void Append(const std::uint8_t* data, std::size_t length);

    // The bytes appended since the last call, which start the next page
    // afresh; nullopt when they passed the limit.
    std::optional<std::vector<std::uint8_t>> TakePage();

private:
    std::size_t limit_;
    std::vector<std::uint8_t> bytes_;
    bool overflowed_ = false;
};

}  // namespace inkband::printer_app
