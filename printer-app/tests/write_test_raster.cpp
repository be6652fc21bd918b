// Writes a test pattern twice: as raster pages (libcups) for the printer
// app, and as an image of the same pixels for `inkband print`, so that
// the two streams can be compared byte for byte.
//   write_test_raster [--pages N] [--turn] OUT.pwg|OUT.urf|OUT.ras OUT.pnm|OUT.png|OUT.tif WIDTH HEIGHT XDPI YDPI
//                     srgb|sgray|black [ROWS [FIELD=VALUE...]]
// The raster is a PWG raster, an Apple raster (.urf: srgb and sgray at one
// resolution only) or a CUPS raster (.ras) whose header chooses nothing of
// the filter's (no mode in OutputType, no dither in cupsInteger0). The image is a PNM or a PNG of the first page, or a
// TIFF of every page; PNG and TIFF record the resolution. With --pages, N
// pages, each pattern set off from the one before. --turn writes the image
// turned a quarter counter-clockwise (the page's top along its left edge),
// the raster as it is.
// With ROWS (one page only), the raster ends after that many of its HEIGHT
// rows (what the file holds is read back and printed on stdout) and the
// image shows the page a printer makes of it: those rows, then white.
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
#include <cmath>
#include <exception>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "write_png.h"
#include "write_tiff.h"

namespace {

enum class Space { Srgb, Sgray, Black };

// Ramps across and down, with a checkerboard that halftoning cannot blur;
// each page after the first has its red ramp the other way and its squares
// swapped, so that pages in the wrong order show.
void PatternAt(int x, int y, int width, int height, int page, std::uint8_t rgb[3]) {
    const bool check = ((x / 24) + (y / 24) + page) % 2 == 0;
    const int across = page % 2 == 0 ? x : width - 1 - x;
    rgb[0] = static_cast<std::uint8_t>(across * 255 / std::max(width - 1, 1));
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

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The pixels turned a quarter counter-clockwise: the top row becomes the
// left column, read from the bottom up.
std::vector<std::uint8_t> TurnedQuarter(const std::vector<std::uint8_t>& pixels, int width, int height, int channels) {
    std::vector<std::uint8_t> turned(pixels.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t from = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                                     static_cast<std::size_t>(channels);
            const std::size_t to = (static_cast<std::size_t>(width - 1 - x) * static_cast<std::size_t>(height) +
                                    static_cast<std::size_t>(y)) * static_cast<std::size_t>(channels);
            std::memcpy(&turned[to], &pixels[from], static_cast<std::size_t>(channels));
        }
    }
    return turned;
}

// The pages' pixels (each width x height, as turned) into the image file,
// by its name: PNM or PNG of the first page, TIFF of them all.
bool WriteImage(const std::string& path, const std::vector<std::vector<std::uint8_t>>& pages, int width, int height,
                int channels, int dpi) {
    if (EndsWith(path, ".png")) {
        inkband::host::testing::PngPicture picture;
        picture.width = width;
        picture.height = height;
        picture.colourType = channels == 3 ? 2 : 0;
        picture.rows = pages.front();
        picture.pixelsPerMetre = static_cast<unsigned>(std::lround(dpi / 0.0254));
        inkband::host::testing::WritePng(path, picture);
        return true;
    }
    if (EndsWith(path, ".tif") || EndsWith(path, ".tiff")) {
        std::vector<inkband::host::testing::TiffPicture> pictures;
        for (const std::vector<std::uint8_t>& pixels : pages) {
            inkband::host::testing::TiffPicture picture;
            picture.width = width;
            picture.height = height;
            picture.photometric = channels == 3 ? 2 : 1;  // RGB, or grey with 0 for black
            picture.samplesPerPixel = channels;
            picture.rows = pixels;
            picture.dpi = static_cast<float>(dpi);
            pictures.push_back(std::move(picture));
        }
        inkband::host::testing::WriteTiff(path, pictures);
        return true;
    }
    std::ofstream pnm(path, std::ios::binary);
    pnm << (channels == 3 ? "P6" : "P5") << "\n" << width << " " << height << "\n255\n";
    pnm.write(reinterpret_cast<const char*>(pages.front().data()), static_cast<std::streamsize>(pages.front().size()));
    return static_cast<bool>(pnm);
}

}  // namespace

int main(int argc, char** argv) {
    int pageCount = 1;
    bool turn = false;
    int first = 1;
    while (first < argc && argv[first][0] == '-' && argv[first][1] == '-') {
        const std::string flag = argv[first];
        if (flag == "--pages" && first + 1 < argc) {
            pageCount = std::atoi(argv[first + 1]);
            first += 2;
        } else if (flag == "--turn") {
            turn = true;
            ++first;
        } else {
            return Fail("unknown option " + flag);
        }
    }
    argv += first - 1;
    argc -= first - 1;
    if (argc < 8) {
        return Fail("usage: [--pages N] [--turn] OUT.pwg|OUT.urf|OUT.ras OUT.pnm|OUT.png|OUT.tif WIDTH HEIGHT XDPI YDPI "
                    "srgb|sgray|black [ROWS [FIELD=VALUE...]]");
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
    if (pageCount < 1 || pageCount > 100) return Fail("--pages takes 1 to 100");
    if (pageCount > 1 && rows != height) return Fail("ROWS cuts a raster of one page only");
    Space space = Space::Srgb;
    if (spaceName == "sgray") {
        space = Space::Sgray;
    } else if (spaceName == "black") {
        space = Space::Black;
    } else if (spaceName != "srgb") {
        return Fail("colour space must be srgb, sgray or black");
    }
    const bool apple = EndsWith(rasterPath, ".urf");
    const bool cups = EndsWith(rasterPath, ".ras");
    if (apple && (space == Space::Black || xdpi != ydpi)) return Fail("Apple raster: srgb or sgray at one resolution");
    if (!EndsWith(imagePath, ".pnm") && xdpi != ydpi) return Fail("PNG and TIFF images take one resolution");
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
    header.cupsInteger[CUPS_RASTER_PWG_TotalPageCount] = static_cast<unsigned>(pageCount);
    header.cupsInteger[CUPS_RASTER_PWG_ImageBoxRight] = static_cast<unsigned>(width);
    header.cupsInteger[CUPS_RASTER_PWG_ImageBoxBottom] = static_cast<unsigned>(height);
    if (cups) {
        header.MediaClass[0] = '\0';
        header.OutputType[0] = '\0';
        std::memset(header.cupsInteger, 0, sizeof header.cupsInteger);
    }

    const int fd = open(rasterPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return Fail("cannot create " + rasterPath);
    cups_raster_t* raster = cupsRasterOpen(fd, apple  ? CUPS_RASTER_WRITE_APPLE
                                            : cups ? CUPS_RASTER_WRITE
                                                   : CUPS_RASTER_WRITE_PWG);
    if (raster == nullptr) return Fail("cannot open the raster for writing");

    std::vector<std::uint8_t> line(static_cast<std::size_t>(width * channels));
    std::vector<std::uint8_t> shown(line.size());
    std::vector<std::vector<std::uint8_t>> images;
    for (int page = 0; page < pageCount; ++page) {
        if (!cupsRasterWriteHeader2(raster, &header)) return Fail("cannot write the raster header");
        std::vector<std::uint8_t>& image = images.emplace_back();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint8_t rgb[3];
                PatternAt(x, y, width, height, page, rgb);
                if (channels == 3) {
                    std::memcpy(&line[static_cast<std::size_t>(x) * 3], rgb, 3);
                    std::memcpy(&shown[static_cast<std::size_t>(x) * 3], rgb, 3);
                } else {
                    const auto grey = static_cast<std::uint8_t>((rgb[0] + rgb[1] + rgb[2]) / 3);
                    // Black rasters carry ink amounts; the image shows the same page.
                    line[static_cast<std::size_t>(x)] =
                        space == Space::Black ? static_cast<std::uint8_t>(255 - grey) : grey;
                    shown[static_cast<std::size_t>(x)] = grey;
                }
            }
            if (y < rows &&
                cupsRasterWritePixels(raster, line.data(), static_cast<unsigned>(line.size())) != line.size()) {
                return Fail("cannot write raster row " + std::to_string(y));
            }
            image.insert(image.end(), shown.begin(), shown.end());
        }
    }
    cupsRasterClose(raster);
    close(fd);

    // The rows a reader gets from the file's first page: all of them, or
    // those before the cut.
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
    std::vector<std::uint8_t>& firstImage = images.front();
    std::fill(firstImage.begin() + static_cast<std::ptrdiff_t>(readable) * static_cast<std::ptrdiff_t>(line.size()),
              firstImage.end(), std::uint8_t{255});

    if (turn) {
        for (std::vector<std::uint8_t>& image : images) image = TurnedQuarter(image, width, height, channels);
    }
    try {
        if (!WriteImage(imagePath, images, turn ? height : width, turn ? width : height, channels, xdpi)) {
            return Fail("cannot write " + imagePath);
        }
    } catch (const std::exception& error) {
        return Fail(error.what());
    }
    for (int i = 9; i < argc; ++i) {
        if (!OverwriteField(rasterPath, argv[i])) return Fail(std::string("cannot overwrite ") + argv[i]);
    }
    std::printf("%d\n", readable);
    return 0;
}
