// A photo-like RGB picture of any size, the same bytes on every run: broad
// colour gradients, ripples, fine texture and grain, from white highlights
// to near-black shadows. Rows are made on demand, so that a page need not be
// held whole.
#pragma once

#include <cstdint>
#include <vector>

namespace inkband::host::bench {

class PhotoPicture {
public:
    PhotoPicture(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    // Row y as width * 3 bytes of R, G, B.
    void RgbRow(int y, std::uint8_t* rgb) const;
    // Row y in grey (the luma of RgbRow), width bytes.
    void GreyRow(int y, std::uint8_t* grey) const;

private:
    int width_;
    int height_;
    // Per column and channel: the horizontal parts of the waves.
    std::vector<double> broadX_, rippleX_, fineX_;
};

}  // namespace inkband::host::bench
