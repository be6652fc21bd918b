// One page of a document, read as rows of 8-bit pixels from the top.
#pragma once

#include <cstdint>

#include "inkband/readers/page_colour.h"

namespace inkband::host {

enum class PixelFormat {
    Grey,  // 1 byte a pixel, 0 black, 255 white
    Rgb,   // 3 bytes a pixel, 255 255 255 white
    Cmyk,  // 4 bytes a pixel, ink amounts: 0 no ink, 255 full ink (never inverted)
};

// Bytes a pixel of the format takes.
int ChannelCount(PixelFormat format);

struct PageInfo {
    int width = 0;   // pixels, after any orientation the file asks for
    int height = 0;
    double dpiX = 0;  // resolution the file declares (or the PDF is rendered at); 0 when unknown
    double dpiY = 0;
    double widthPoints = 0;  // PDF only: the page size in 1/72 inch, as shown (rotation applied); 0 otherwise
    double heightPoints = 0;
    PixelFormat format = PixelFormat::Rgb;
    // The embedded colour profile the rows were converted from, if any.
    PageColour colour;
};

class PageReader {
public:
    virtual ~PageReader() = default;

    // Size, resolution and pixel format, known before any row is decoded.
    virtual const PageInfo& Info() const = 0;

    // Decodes the next `count` rows into `out`, which holds at least
    // count * width * ChannelCount(format) bytes, rows packed without padding.
    // Throws ReadError (Corrupt, Truncated) when the data turns out bad, and
    // std::out_of_range when asked for rows past the last one. Rows already
    // delivered stay valid after an error; the reader is not to be used again.
    virtual void ReadRows(int count, std::uint8_t* out) = 0;

    // Rows delivered so far.
    virtual int RowsRead() const = 0;

    // The most memory, in bytes, that reading this page's rows will take
    // beyond what opening it took: the decoder's own buffers (libjpeg's
    // coefficients of a progressive or multi-scan file, a whole interlaced
    // PNG, a TIFF strip or tile, a PDF render strip), its row buffers, and a
    // whole page an orientation turns. Known before the first row, so that a
    // caller can refuse or wait for a page that would not fit the memory it
    // has; the caller's own `out` rows are not counted. An upper bound: the
    // readers allocate no more while rows are read (a JPEG whose data would
    // need more fails with ReadError Corrupt instead).
    virtual std::uint64_t WorkingBytes() const = 0;
};

}  // namespace inkband::host
