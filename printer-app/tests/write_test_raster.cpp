// Writes a test pattern twice: as a PWG raster page (libcups) for the printer
// app, and as a PNM image of the same pixels for `inkband print`, so that
// the two streams can be compared byte for byte.
//   write_test_raster OUT.pwg OUT.pnm WIDTH HEIGHT XDPI YDPI srgb|sgray|black [ROWS [FIELD=VALUE...]]
// With ROWS, the raster ends after that many of its HEIGHT rows (what the
// file holds is read back and printed on stdout) and the image shows the
// page a printer makes of it: those rows, then white.
// FIELD=VALUE makes a lying raster: once the file is written, the page
// header's field is overwritten with VALUE, whatever libcups would have
// written there (fields: height, xdpi, ydpi, bits-per-color, bits-per-pixel,
// bytes-per-line, color-space).
#include <cups/raster.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <algorithm>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

enum class Space { Srgb, Sgray, Black };

// Ramps across and down, with a checkerboard that halftoning cannot blur.
void PatternAt(int x, int y, int width, int height, std::uint8_t rgb[3]) {
    const bool check = ((x / 24) + (y / 24)) % 2 == 0;
    rgb[0] = static_cast<std::uint8_t>(x * 255 / std::max(width - 1, 1));
    rgb[1] = static_cast<std::uint8_t>(y * 255 / std::max(height - 1, 1));
    rgb[2] = static_cast<std::uint8_t>(check ? 40 : 220);
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "write_test_raster: %s\n", message.c_str());
    return 1;
}

// Where a field of the first page header sits in a PWG raster file: after
// the 4-byte sync word, the header as libcups lays out cups_page_header2_t,
// its numbers big-endian.
long FieldOffset(const std::string& field) {
    const long base = 4;
    if (field == "height") return base + static_cast<long>(offsetof(cups_page_header2_t, cupsHeight));
    if (field == "xdpi") return base + static_cast<long>(offsetof(cups_page_header2_t, HWResolution));
    if (field == "ydpi") return base + static_cast<long>(offsetof(cups_page_header2_t, HWResolution)) + 4;
    if (field == "bits-per-color") return base + static_cast<long>(offsetof(cups_page_header2_t, cupsBitsPerColor));
    if (field == "bits-per-pixel") return base + static_cast<long>(offsetof(cups_page_header2_t, cupsBitsPerPixel));
    if (field == "bytes-per-line") return base + static_cast<long>(offsetof(cups_page_header2_t, cupsBytesPerLine));
    if (field == "color-space") return base + static_cast<long>(offsetof(cups_page_header2_t, cupsColorSpace));
    return -1;
}

bool OverwriteField(const std::string& path, const std::string& assignment) {
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos) return false;
    const long offset = FieldOffset(assignment.substr(0, equals));
    if (offset < 0) return false;
    const auto value = static_cast<std::uint32_t>(std::strtoul(assignment.c_str() + equals + 1, nullptr, 10));
    const unsigned char bytes[4] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                                    static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    const int fd = open(path.c_str(), O_WRONLY);
    const bool written = fd >= 0 && pwrite(fd, bytes, sizeof bytes, offset) == static_cast<ssize_t>(sizeof bytes);
    if (fd >= 0) close(fd);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 8) {
        return Fail("usage: OUT.pwg OUT.pnm WIDTH HEIGHT XDPI YDPI srgb|sgray|black [ROWS [FIELD=VALUE...]]");
    }
    const std::string rasterPath = argv[1];
    const std::string imagePath = argv[2];
    const int width = std::atoi(argv[3]);
    const int height = std::atoi(argv[4]);
    const int xdpi = std::atoi(argv[5]);
    const int ydpi = std::atoi(argv[6]);
    const std::string spaceName = argv[7];
    const int rows = argc >= 9 ? std::atoi(argv[8]) : std::atoi(argv[4]);
    if (width < 1 || height < 1 || xdpi < 1 || ydpi < 1) return Fail("sizes and resolutions must be positive");
    Space space = Space::Srgb;
    if (spaceName == "sgray") {
        space = Space::Sgray;
    } else if (spaceName == "black") {
        space = Space::Black;
    } else if (spaceName != "srgb") {
        return Fail("colour space must be srgb, sgray or black");
    }
    const int channels = space == Space::Srgb ? 3 : 1;

    cups_page_header2_t header;
    const char* type = space == Space::Srgb ? "srgb_8" : space == Space::Sgray ? "sgray_8" : "black_8";
    if (!cupsRasterInitPWGHeader(&header, pwgMediaForPWG("iso_a4_210x297mm"), type, xdpi, ydpi, "one-sided",
                                 "normal")) {
        return Fail(std::string("cupsRasterInitPWGHeader: ") + cupsLastErrorString());
    }
    header.cupsWidth = static_cast<unsigned>(width);
    header.cupsHeight = static_cast<unsigned>(height);
    header.cupsBytesPerLine = static_cast<unsigned>(width * channels);
    header.PageSize[0] = static_cast<unsigned>(width * 72 / xdpi);
    header.PageSize[1] = static_cast<unsigned>(height * 72 / ydpi);
    header.cupsInteger[CUPS_RASTER_PWG_TotalPageCount] = 1;
    header.cupsInteger[CUPS_RASTER_PWG_ImageBoxRight] = static_cast<unsigned>(width);
    header.cupsInteger[CUPS_RASTER_PWG_ImageBoxBottom] = static_cast<unsigned>(height);

    const int fd = open(rasterPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return Fail("cannot create " + rasterPath);
    cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_WRITE_PWG);
    if (raster == nullptr || !cupsRasterWriteHeader2(raster, &header)) return Fail("cannot write the raster header");

    std::vector<std::uint8_t> line(static_cast<std::size_t>(width * channels));
    std::vector<std::uint8_t> shown(line.size());
    std::vector<std::uint8_t> image;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t rgb[3];
            PatternAt(x, y, width, height, rgb);
            if (channels == 3) {
                std::memcpy(&line[static_cast<std::size_t>(x) * 3], rgb, 3);
                std::memcpy(&shown[static_cast<std::size_t>(x) * 3], rgb, 3);
            } else {
                const auto grey = static_cast<std::uint8_t>((rgb[0] + rgb[1] + rgb[2]) / 3);
                // Black rasters carry ink amounts; the image shows the same page.
                line[static_cast<std::size_t>(x)] = space == Space::Black ? static_cast<std::uint8_t>(255 - grey) : grey;
                shown[static_cast<std::size_t>(x)] = grey;
            }
        }
        if (y < rows && cupsRasterWritePixels(raster, line.data(), static_cast<unsigned>(line.size())) != line.size()) {
            return Fail("cannot write raster row " + std::to_string(y));
        }
        image.insert(image.end(), shown.begin(), shown.end());
    }
    cupsRasterClose(raster);
    close(fd);

    // The rows a reader gets from the file: all of them, or those before the cut.
    const int readFd = open(rasterPath.c_str(), O_RDONLY);
    cups_raster_t* reader = cupsRasterOpen(readFd, CUPS_RASTER_READ);
    cups_page_header2_t readHeader;
    int readable = 0;
    if (reader != nullptr && cupsRasterReadHeader2(reader, &readHeader)) {
        while (readable < height && cupsRasterReadPixels(reader, line.data(), static_cast<unsigned>(line.size())) == line.size()) {
            ++readable;
        }
    }
    cupsRasterClose(reader);
    close(readFd);
    std::fill(image.begin() + static_cast<std::ptrdiff_t>(readable) * static_cast<std::ptrdiff_t>(line.size()), image.end(),
              std::uint8_t{255});

    std::ofstream pnm(imagePath, std::ios::binary);
    pnm << (channels == 3 ? "P6" : "P5") << "\n" << width << " " << height << "\n255\n";
    pnm.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!pnm) return Fail("cannot write " + imagePath);
    for (int i = 9; i < argc; ++i) {
        if (!OverwriteField(rasterPath, argv[i])) return Fail(std::string("cannot overwrite ") + argv[i]);
    }
    std::printf("%d\n", readable);
    return 0;
}
