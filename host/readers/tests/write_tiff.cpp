/*
 * Produces TIFF data in two ways: whole files of one or more pages encoded by libtiff, and a
 * hand-assembled header with a single directory and no pixels. For a whole file each page sets its
 * tags, writes its pixels as strips or tiles, and closes its own directory before the next page
 * begins on the same handle.
 */
#include "write_tiff.h"

#include <tiffio.h>

#include <algorithm>
#include <stdexcept>

namespace inkband::host::testing {

namespace {

void WritePage(TIFF* tiff, const TiffPicture& page) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(page.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(page.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(page.bitsPerSample));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(page.samplesPerPixel));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, static_cast<std::uint16_t>(page.photometric));
    if (!page.iccProfile.empty()) {
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(page.iccProfile.size()),
                     page.iccProfile.data());
    }
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, static_cast<std::uint16_t>(page.orientation));
    // libtiff checks this count against the samples per pixel, which therefore has to be set
    // earlier.
    if (!page.extraSamples.empty()) {
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, static_cast<std::uint16_t>(page.extraSamples.size()),
                     page.extraSamples.data());
    }
    if (!page.colourMap.empty()) {
        // libtiff wants three separate arrays, so the map is split in thirds: 768 values give 256
        // entries, with green starting at 256 and blue at 512. It reads 2^bitsPerSample entries
        // from each, so the map must be that long.
        const std::size_t entries = page.colourMap.size() / 3;
        std::vector<std::uint16_t> map = page.colourMap;
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data() + entries, map.data() + 2 * entries);
    }
    if (page.dpi > 0) {
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, page.dpi);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, page.dpi);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    std::vector<std::uint8_t> rows = page.rows;
    // Rows are taken as equally long and without gaps; the height must not be 0.
    const std::size_t rowBytes = rows.size() / static_cast<std::size_t>(page.height);
    if (page.tileSize == 0) {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2u);
        for (int y = 0; y < page.height; ++y) {
            TIFFWriteScanline(tiff, rows.data() + static_cast<std::size_t>(y) * rowBytes, static_cast<std::uint32_t>(y),
                              0);
        }
    } else {
        const auto tile = static_cast<std::uint32_t>(page.tileSize);
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, tile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, tile);
        // Tiles are cut by whole bytes, so a tiled page needs pixels of at least 8 bits: a 1-bit
        // row of 16 pixels has 2 bytes, and 2 / 16 would give 0.
        const std::size_t pixelBytes = rowBytes / static_cast<std::size_t>(page.width);
        // The size follows from the tile dimensions, sample depth and sample count, so those tags
        // have to be set by now.
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(TIFFTileSize(tiff)));
        for (int ty = 0; ty < page.height; ty += page.tileSize) {
            for (int tx = 0; tx < page.width; tx += page.tileSize) {
                // Tiles are stored at full size even at the right and bottom edges. With a width
                // of 20 and tiles of 16, the second tile has 4 columns of picture; clearing keeps
                // the other 12 from repeating the previous tile.
                std::fill(buffer.begin(), buffer.end(), 0);
                for (int y = 0; y < page.tileSize && ty + y < page.height; ++y) {
                    for (int x = 0; x < page.tileSize && tx + x < page.width; ++x) {
                        for (std::size_t b = 0; b < pixelBytes; ++b) {
                            buffer[(static_cast<std::size_t>(y) * tile + static_cast<std::size_t>(x)) * pixelBytes +
                                   b] = rows[static_cast<std::size_t>(ty + y) * rowBytes +
                                             static_cast<std::size_t>(tx + x) * pixelBytes + b];
                        }
                    }
                }
                TIFFWriteTile(tiff, buffer.data(), static_cast<std::uint32_t>(tx), static_cast<std::uint32_t>(ty), 0,
                              0);
            }
        }
    }
    // Ends this page, so that the tags set next belong to a new directory.
    TIFFWriteDirectory(tiff);
}

}  // namespace

void WriteTiff(const std::string& path, const std::vector<TiffPicture>& pages) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr) throw std::runtime_error("cannot write " + path);
    for (const TiffPicture& page : pages) WritePage(tiff, page);
    TIFFClose(tiff);
}

// The result is 110 bytes whatever the dimensions: 8 of header, 2 for the entry count, 8 entries
// of 12, and 4 for the next directory's offset.
std::string TiffHeaderOnly(std::uint32_t width, std::uint32_t height) {
    std::string file("II*\0\x08\0\0\0", 8);
    const auto u16 = [&file](unsigned value) {
        file += static_cast<char>(value & 0xFF);
        file += static_cast<char>((value >> 8) & 0xFF);
    };
    const auto u32 = [&](std::uint32_t value) {
        u16(value & 0xFFFF);
        u16(value >> 16);
    };
    const auto entry = [&](unsigned tag, unsigned type, std::uint32_t value) {
        u16(tag), u16(type), u32(1);
        // Type 3 is a 16-bit SHORT, padded to fill the four-byte value field; the other type used
        // here, 4, is a 32-bit LONG.
        if (type == 3) {
            u16(value), u16(0);
        } else {
            u32(value);
        }
    };
    // Has to match the number of entries below, which stay in ascending tag order as TIFF
    // requires.
    u16(8);
    entry(256, 4, width);      // ImageWidth
    entry(257, 4, height);     // ImageLength
    entry(258, 3, 8);          // BitsPerSample
    entry(262, 3, 1);          // Photometric: min is black
    // Offset 8 is the directory itself, but the byte count of 0 below means that nothing is to be
    // read there.
    entry(273, 4, 8);          // StripOffsets
    entry(277, 3, 1);          // SamplesPerPixel
    entry(278, 4, height);     // RowsPerStrip
    entry(279, 4, 0);          // StripByteCounts
    u32(0);
    return file;
}

}  // namespace inkband::host::testing
