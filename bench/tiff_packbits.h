// libtiff's PackBits encoder as a reference: one TIFF per plane, written row by
// row with TIFFWriteScanline onto an in-memory stream that, like a host that
// sends and forgets, only counts the bytes it receives.
#pragma once

#include <cstdint>

namespace inkband::bench {

struct CountingStream;

class TiffPackBitsWriter {
public:
    // A bilevel image lineBytes * 8 pixels wide, so every row is exactly the
    // plane line's bytes; one strip per band.
    TiffPackBitsWriter(std::int32_t lineBytes, std::int32_t rows, std::int32_t rowsPerStrip);
    ~TiffPackBitsWriter();
    TiffPackBitsWriter(const TiffPackBitsWriter&) = delete;
    TiffPackBitsWriter& operator=(const TiffPackBitsWriter&) = delete;

    void WriteRow(std::uint8_t* bytes, std::int32_t row);
    // Closes the image; the bytes the stream received, directory included.
    std::uint64_t Finish();

private:
    CountingStream* stream_;
    void* tiff_;
};

}  // namespace inkband::bench
