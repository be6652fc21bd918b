// Writes a colour test photo as a baseline JPEG (libjpeg), for the printer
// app's JPEG jobs; or progressive, whose decoder holds every coefficient of
// the picture at once; or progressive and declaring a larger picture than
// its data holds (a decompression bomb: a few hundred bytes that make an
// unguarded libjpeg allocate for the declared size before it reads a scan);
// or a grey photo, one channel; or a colour photo with a damaged colour
// profile (an ICC_PROFILE marker of junk), which prints as sRGB with a warning.
//   write_test_jpeg OUT.jpg WIDTH HEIGHT [progressive [DECLARED_WIDTH DECLARED_HEIGHT] | grey | damaged-profile]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

// Rewrites the height and width in the file's progressive frame header (SOF2).
int DeclareSize(const char* path, int width, int height) {
    FILE* file = std::fopen(path, "r+b");
    if (file == nullptr || width < 1 || width > 65535 || height < 1 || height > 65535) return 1;
    std::vector<unsigned char> bytes(1 << 16);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    for (std::size_t i = 0; i + 9 < bytes.size(); ++i) {
        if (bytes[i] != 0xFF || bytes[i + 1] != 0xC2) continue;
        const unsigned char size[4] = {static_cast<unsigned char>(height >> 8), static_cast<unsigned char>(height & 0xFF),
                                       static_cast<unsigned char>(width >> 8), static_cast<unsigned char>(width & 0xFF)};
        const bool written = std::fseek(file, static_cast<long>(i + 5), SEEK_SET) == 0 &&
                             std::fwrite(size, 1, sizeof size, file) == sizeof size;
        return std::fclose(file) == 0 && written ? 0 : 1;
    }
    std::fclose(file);
    std::fprintf(stderr, "write_test_jpeg: no progressive frame header in %s\n", path);
    return 1;
}

int main(int argc, char** argv) {
    const bool progressive = argc >= 5 && std::strcmp(argv[4], "progressive") == 0;
    const bool grey = argc == 5 && std::strcmp(argv[4], "grey") == 0;
    const bool damagedProfile = argc == 5 && std::strcmp(argv[4], "damaged-profile") == 0;
    if ((argc != 4 && argc != 5 && argc != 7) || (argc > 4 && !progressive && !grey && !damagedProfile)) {
        std::fprintf(stderr, "usage: write_test_jpeg OUT.jpg WIDTH HEIGHT [progressive [DECLARED_WIDTH "
                             "DECLARED_HEIGHT] | grey | damaged-profile]\n");
        return 1;
    }
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    FILE* file = width > 0 && height > 0 ? std::fopen(argv[1], "wb") : nullptr;
    if (file == nullptr) {
        std::fprintf(stderr, "write_test_jpeg: cannot write %s\n", argv[1]);
        return 1;
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    const int channels = grey ? 1 : 3;
    info.input_components = channels;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    if (damagedProfile) {
        std::vector<JOCTET> marker = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1};
        marker.resize(marker.size() + 256, 0xEE);
        jpeg_write_marker(&info, JPEG_APP0 + 2, marker.data(), static_cast<unsigned>(marker.size()));
    }
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(channels));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width && grey; ++x) {
            row[static_cast<std::size_t>(x)] = static_cast<JSAMPLE>((x * 255 / width + y * 255 / height) / 2);
        }
        for (int x = 0; x < width && !grey; ++x) {
            row[static_cast<std::size_t>(x) * 3] = static_cast<JSAMPLE>(x * 255 / width);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<JSAMPLE>(y * 255 / height);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<JSAMPLE>((x + y) % 64 < 32 ? 60 : 200);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    if (std::fclose(file) != 0) return 1;
    return argc == 7 ? DeclareSize(argv[1], std::atoi(argv[5]), std::atoi(argv[6])) : 0;
}
