/*
 * Produces PNG data in two ways: a complete file encoded by libpng from a picture description, and
 * a bare signature with a header chunk, assembled by hand and returned as a string. The second can
 * declare huge dimensions without any pixels having to exist.
 */
#include "write_png.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <stdexcept>

namespace inkband::host::testing {

void WritePng(const std::string& path, const PngPicture& picture) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
                 picture.bitDepth, picture.colourType, picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Stops before an incomplete triple: 7 bytes give two colours and the last byte is ignored.
    for (std::size_t i = 0; i + 2 < picture.palette.size(); i += 3) {
        palette.push_back({picture.palette[i], picture.palette[i + 1], picture.palette[i + 2]});
    }
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!picture.paletteAlpha.empty()) {
        png_set_tRNS(png, info, picture.paletteAlpha.data(), static_cast<int>(picture.paletteAlpha.size()), nullptr);
    }
    if (picture.pixelsPerMetre != 0) {
        png_set_pHYs(png, info, picture.pixelsPerMetre, picture.pixelsPerMetre, PNG_RESOLUTION_METER);
    }
    if (!picture.iccProfile.empty()) {
        png_set_iCCP(png, info, "embedded", PNG_COMPRESSION_TYPE_BASE, picture.iccProfile.data(),
                     static_cast<png_uint_32>(picture.iccProfile.size()));
    }
    if (picture.srgbChunk) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    if (picture.gamma != 0) png_set_gAMA(png, info, picture.gamma);
    if (picture.chromaticities.size() == 8) {
        const std::vector<double>& c = picture.chromaticities;
        png_set_cHRM(png, info, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
    }
    // Writes the chunks that precede the pixels, so the optional ones have to be set on info
    // before this call.
    png_write_info(png, info);
    // Derived from the data, so packed depths need no case of their own: a 1-bit row 10 pixels
    // wide takes 2 bytes. The height must not be 0.
    const std::size_t rowBytes = picture.rows.size() / static_cast<std::size_t>(picture.height);
    std::vector<png_bytep> rows;
    std::vector<std::uint8_t> pixels = picture.rows;
    for (int y = 0; y < picture.height; ++y) rows.push_back(pixels.data() + static_cast<std::size_t>(y) * rowBytes);
    // Takes all rows at once because Adam7 goes over the image in several passes; libpng picks
    // each pass's pixels from the full rows itself.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

std::string PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    // Type and data are kept apart from the length because the chunk's CRC covers only these 17
    // bytes.
    std::string chunk = "IHDR";
    for (const std::uint32_t value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) chunk += static_cast<char>((value >> shift) & 0xFF);
    }
    chunk += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, not interlaced
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size())));
    std::string file = "\x89PNG\r\n\x1a\n";
    // The length counts the data alone: 4 + 4 + 5 = 13. The explicit size keeps the leading zero
    // bytes, at which a plain literal would end.
    file += std::string("\0\0\0\x0d", 4) + chunk;
    for (int shift = 24; shift >= 0; shift -= 8) file += static_cast<char>((crc >> shift) & 0xFF);
    return file;
}

}  // namespace inkband::host::testing
