/*
 * Maps a pixel format to its samples per pixel, with 0 for values outside the enum.
 */
#include "inkband/readers/page_reader.h"

namespace inkband::host {

int ChannelCount(PixelFormat format) {
    switch (format) {
        case PixelFormat::Grey: return 1;
        case PixelFormat::Rgb: return 3;
        case PixelFormat::Cmyk: return 4;
    }
    return 0;
}

}  // namespace inkband::host
