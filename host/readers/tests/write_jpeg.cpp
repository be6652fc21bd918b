/*
 * Turns a picture description into a JPEG on disk through libjpeg's compressor, with the metadata
 * a reader may meet: orientation, density and a colour profile that can be left incomplete. The
 * EXIF block is built in memory first and then handed over as a marker. libjpeg fixes the order of
 * the calls: parameters, start, extra markers, scanlines, finish.
 */
#include "write_jpeg.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace inkband::host::testing {

namespace {

// Builds the payload of an APP1 marker: the Exif identifier, then a small TIFF structure. Offsets
// count from the TIFF header, not from the identifier, so the directory at offset 8 begins at byte
// 14 of the vector.
std::vector<std::uint8_t> ExifWithOrientation(int orientation, bool bigEndian) {
    const auto u16 = [bigEndian](std::vector<std::uint8_t>& out, unsigned value) {
        const auto high = static_cast<std::uint8_t>(value >> 8), low = static_cast<std::uint8_t>(value);
        out.push_back(bigEndian ? high : low);
        out.push_back(bigEndian ? low : high);
    };
    // Orders the halves, while u16 orders the bytes in each: 0x01020304 becomes 04 03 02 01 in
    // little-endian form, the low half going first.
    const auto u32 = [&](std::vector<std::uint8_t>& out, unsigned value) {
        u16(out, bigEndian ? value >> 16 : value & 0xFFFF);
        u16(out, bigEndian ? value & 0xFFFF : value >> 16);
    };
    std::vector<std::uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0};
    exif.insert(exif.end(), bigEndian ? std::initializer_list<std::uint8_t>{'M', 'M', 0, 42}
                                      : std::initializer_list<std::uint8_t>{'I', 'I', 42, 0});
    u32(exif, 8);                        // first directory
    u16(exif, 2);                        // entries
    u16(exif, 0x010F), u16(exif, 2), u32(exif, 4), u32(exif, 0);  // a make, to be skipped
    u16(exif, 0x0112), u16(exif, 3), u32(exif, 1);
    // A SHORT sits in the first two bytes of the four-byte value field in either byte order, hence
    // a u16 and padding. A big-endian u32 would put the orientation in the last two.
    u16(exif, static_cast<unsigned>(orientation)), u16(exif, 0);
    u32(exif, 0);  // no next directory
    return exif;
}

}  // namespace

void WriteJpeg(const std::string& path, const JpegPicture& picture) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot write " + path);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    cinfo.input_components = picture.components;
    cinfo.in_color_space = picture.components == 1 ? JCS_GRAYSCALE : picture.components == 3 ? JCS_RGB : JCS_CMYK;
    // Reads the colour space and component count set above, and resets sampling, scan script and
    // header flags, so the choices below have to come after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    // Full-resolution chroma keeps flat blocks flat for exact-ish checks.
    for (int c = 0; c < cinfo.num_components; ++c) {
        cinfo.comp_info[c].h_samp_factor = c == 0 ? picture.lumaSampling : 1;
        cinfo.comp_info[c].v_samp_factor = c == 0 ? picture.lumaSampling : 1;
    }
    if (picture.progressive) jpeg_simple_progression(&cinfo);
    cinfo.write_JFIF_header = picture.components != 4 ? TRUE : FALSE;
    // The density fields live in the JFIF header, so asking for a density turns that header on
    // even for CMYK.
    if (picture.dpi > 0) {
        cinfo.write_JFIF_header = TRUE;
        cinfo.density_unit = 1;
        cinfo.X_density = static_cast<UINT16>(picture.dpi);
        cinfo.Y_density = static_cast<UINT16>(picture.dpi);
    }
    jpeg_start_compress(&cinfo, TRUE);
    if (picture.exifOrientation != 0) {
        const std::vector<std::uint8_t> exif = ExifWithOrientation(picture.exifOrientation, picture.exifBigEndian);
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
    }
    if (!picture.iccProfile.empty()) {
        // As jpeg_write_icc_profile splits it, by hand so that markers can be left out.
        constexpr std::size_t kChunk = 65519;
        // Rounds up. A marker holds at most 65533 bytes, 14 of them taken by the header below, so
        // a profile of 70000 bytes makes two chunks of 65519 and 4481.
        const std::size_t count = (picture.iccProfile.size() + kChunk - 1) / kChunk;
        // Adding the cut to i avoids an unsigned subtraction that would wrap when the cut exceeds
        // the count; no marker is written then. Each marker still states the full count, so a cut
        // of 1 from 2 leaves only "1 of 2".
        for (std::size_t i = 0; i + static_cast<std::size_t>(picture.iccMarkersCut) < count; ++i) {
            const std::size_t begin = i * kChunk;
            const std::size_t length = std::min(kChunk, picture.iccProfile.size() - begin);
            std::vector<std::uint8_t> marker = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0,
                                                static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(count)};
            marker.insert(marker.end(), picture.iccProfile.begin() + static_cast<std::ptrdiff_t>(begin),
                          picture.iccProfile.begin() + static_cast<std::ptrdiff_t>(begin + length));
            jpeg_write_marker(&cinfo, JPEG_APP0 + 2, marker.data(), static_cast<unsigned>(marker.size()));
        }
    }
    const auto rowBytes = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.components);
    std::vector<std::uint8_t> row(rowBytes);
    for (int y = 0; y < picture.height; ++y) {
        std::copy_n(picture.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * rowBytes),
                    rowBytes, row.begin());
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
}

}  // namespace inkband::host::testing
