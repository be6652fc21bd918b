// Writes a CUPS raster for the filter's tests, and the pixels the filter is
// expected to print as PPM files for `inkband print`.
//   inkband_cups_write_raster OUT PREFIX [--pwg] [--ppd FILE OPTIONS] PAGE...
// OUT is the raster file, or - for standard output. PREFIX-N.ppm gets page
// N's pixels as the printer should print them: the grey pages as RGB, the
// rows a cut leaves out white. An empty PREFIX writes no PPM.
// PAGE is key=value pairs, separated by commas, every key optional:
//   space=N      cupsColorSpace (19 sRGB, 1 RGB, 18 sGray, 0 W, ...); 19
//   size=WxH     pixels; 96x64
//   dpi=N, NxM   HWResolution; 600
//   bits=N       cupsBitsPerColor; 8
//   order=N      cupsColorOrder; 0 (chunky)
//   mode=NAME    OutputType; empty
//   dither=N     cupsInteger0; 0
//   seed=N       the test picture's seed; the page's number
//   fill=N       every sample N instead of the test picture
//   cut=R        the raster ends after R rows and half a row of this page
// With --ppd, each page's header is the one the PPD's code makes with
// OPTIONS marked (a job's options string), and only seed, fill and cut are
// read from PAGE. With --pwg the file is a PWG raster, as libcups writes one
// (MediaClass "PwgRaster"), every header's cupsInteger0 is the page count
// (TotalPageCount) and its OutputType "auto" unless mode= says otherwise.
// A page of more than 65536 rows (a lying header) is made of the rows it
// carries only, and gets no PPM.

#include <cups/raster.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ppd_header.h"
#include "test_images.h"

namespace {

using inkband::host::testing::RgbImage;

struct PageSpec {
    cups_page_header2_t header{};
    unsigned seed = 0;
    std::optional<int> cut;
    std::optional<std::uint8_t> fill;
};

unsigned Number(const std::string& text) {
    std::size_t used = 0;
    const unsigned long value = std::stoul(text, &used);
    if (used != text.size()) throw std::invalid_argument("not a number: " + text);
    return static_cast<unsigned>(value);
}

// "600" or "600x300"
void Pair(const std::string& text, unsigned& first, unsigned& second) {
    const std::size_t x = text.find('x');
    first = Number(text.substr(0, x));
    second = x == std::string::npos ? first : Number(text.substr(x + 1));
}

// The enumeration fields are set and read as integers: a test sets numbers
// outside the enumerations.
template <typename Field>
void SetInteger(Field& field, unsigned value) {
    std::memcpy(&field, &value, sizeof value);
}

template <typename Field>
unsigned IntegerOf(const Field& field) {
    unsigned value = 0;
    std::memcpy(&value, &field, sizeof value);
    return value;
}

constexpr unsigned kTallestMadePage = 65536;

void SetLayout(cups_page_header2_t& header) {
    const unsigned space = IntegerOf(header.cupsColorSpace);
    const unsigned channels = space == CUPS_CSPACE_W || space == CUPS_CSPACE_SW || space == CUPS_CSPACE_K ? 1
                              : space == CUPS_CSPACE_CMYK                                               ? 4
                                                                                                        : 3;
    header.cupsNumColors = channels;
    header.cupsBitsPerPixel = header.cupsBitsPerColor * channels;
    header.cupsBytesPerLine = (header.cupsWidth * header.cupsBitsPerPixel + 7) / 8;
}

PageSpec ParsePage(const std::string& text, int number, const std::optional<cups_page_header2_t>& fromPpd) {
    PageSpec page;
    page.seed = static_cast<unsigned>(number);
    cups_page_header2_t& h = page.header;
    if (fromPpd) {
        h = *fromPpd;
    } else {
        h.cupsColorSpace = CUPS_CSPACE_SRGB;
        h.cupsColorOrder = CUPS_ORDER_CHUNKED;
        h.cupsBitsPerColor = 8;
        h.cupsWidth = 96;
        h.cupsHeight = 64;
        h.HWResolution[0] = h.HWResolution[1] = 600;
        h.NumCopies = 1;
    }
    std::stringstream fields(text);
    std::string field;
    while (std::getline(fields, field, ',')) {
        if (field.empty()) continue;
        const std::size_t equals = field.find('=');
        if (equals == std::string::npos) throw std::invalid_argument("not key=value: " + field);
        const std::string key = field.substr(0, equals);
        const std::string value = field.substr(equals + 1);
        if (key == "seed") {
            page.seed = Number(value);
        } else if (key == "cut") {
            page.cut = static_cast<int>(Number(value));
        } else if (key == "fill") {
            page.fill = static_cast<std::uint8_t>(Number(value));
        } else if (fromPpd) {
            throw std::invalid_argument("with --ppd a page takes only seed, fill and cut: " + field);
        } else if (key == "space") {
            SetInteger(h.cupsColorSpace, Number(value));
        } else if (key == "size") {
            Pair(value, h.cupsWidth, h.cupsHeight);
        } else if (key == "dpi") {
            Pair(value, h.HWResolution[0], h.HWResolution[1]);
        } else if (key == "bits") {
            h.cupsBitsPerColor = Number(value);
        } else if (key == "order") {
            SetInteger(h.cupsColorOrder, Number(value));
        } else if (key == "mode") {
            std::snprintf(h.OutputType, sizeof h.OutputType, "%s", value.c_str());
        } else if (key == "dither") {
            h.cupsInteger[0] = Number(value);
        } else {
            throw std::invalid_argument("unknown key: " + key);
        }
    }
    if (!fromPpd) SetLayout(h);
    return page;
}

// The page's bytes, row after row, as the header lays them out: the test
// picture in RGB, its green channel alone for one-channel spaces, zeros for
// anything else.
std::vector<std::uint8_t> PageBytes(const cups_page_header2_t& h, const RgbImage& picture) {
    const auto rows = static_cast<unsigned>(picture.height);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(h.cupsBytesPerLine) * rows, 0);
    if (h.cupsBitsPerColor != 8) return bytes;
    for (unsigned y = 0; y < rows; ++y) {
        std::uint8_t* line = bytes.data() + static_cast<std::size_t>(y) * h.cupsBytesPerLine;
        const std::uint8_t* source = picture.Row(static_cast<int>(y));
        for (unsigned x = 0; x < h.cupsWidth; ++x) {
            if (h.cupsNumColors == 1) {
                line[x] = source[x * 3 + 1];
            } else if (h.cupsNumColors == 3) {
                std::memcpy(line + x * 3, source + x * 3, 3);
            }
        }
    }
    return bytes;
}

// What the printer should print: grey as RGB, the rows a cut leaves out white.
RgbImage Expected(const cups_page_header2_t& h, const RgbImage& picture, std::optional<int> cut) {
    RgbImage image = picture;
    for (int y = 0; y < image.height; ++y) {
        std::uint8_t* row = image.Row(y);
        for (int x = 0; x < image.width; ++x) {
            std::uint8_t* pixel = row + x * 3;
            if (cut && y >= *cut) {
                pixel[0] = pixel[1] = pixel[2] = 255;
            } else if (h.cupsNumColors == 1) {
                pixel[0] = pixel[2] = pixel[1];
            }
        }
    }
    return image;
}

int Run(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUT PREFIX [--ppd FILE OPTIONS] PAGE...\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    const std::string prefix = argv[2];
    int next = 3;
    const bool pwg = argc > next && std::string(argv[next]) == "--pwg";
    if (pwg) ++next;
    const unsigned pages = static_cast<unsigned>(argc - next);
    std::optional<cups_page_header2_t> fromPpd;
    if (argc > next && std::string(argv[next]) == "--ppd" && argc >= next + 3) {
        fromPpd = inkband::cupsfilter::testing::HeaderFromPpd(argv[next + 1], argv[next + 2]);
        next += 3;
    }
    const int fd = out == "-" ? 1 : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error("cannot write " + out);
    cups_raster_t* raster = cupsRasterOpen(fd, pwg ? CUPS_RASTER_WRITE_PWG : CUPS_RASTER_WRITE);
    for (int number = 1; next < argc; ++next, ++number) {
        PageSpec page = ParsePage(argv[next], number, fromPpd);
        if (pwg) {
            page.header.cupsInteger[0] = pages;
            if (page.header.OutputType[0] == '\0') std::snprintf(page.header.OutputType, sizeof page.header.OutputType, "auto");
        }
        const cups_page_header2_t& h = page.header;
        const bool lying = h.cupsHeight > kTallestMadePage;
        const int made = lying ? (page.cut ? *page.cut + 1 : 1) : static_cast<int>(h.cupsHeight);
        RgbImage picture = inkband::host::testing::MakeTestPage(static_cast<int>(h.cupsWidth), made, page.seed);
        if (page.fill) std::fill(picture.pixels.begin(), picture.pixels.end(), *page.fill);
        std::vector<std::uint8_t> bytes = PageBytes(h, picture);
        if (!prefix.empty() && !lying) {
            inkband::host::testing::WriteFile(prefix + "-" + std::to_string(number) + ".ppm",
                                              inkband::host::testing::EncodePpm(Expected(h, picture, page.cut)));
        }
        std::size_t length = std::min(bytes.size(), static_cast<std::size_t>(h.cupsBytesPerLine) * h.cupsHeight);
        if (page.cut) length = static_cast<std::size_t>(h.cupsBytesPerLine) * static_cast<std::size_t>(*page.cut) +
                               h.cupsBytesPerLine / 2;
        if (cupsRasterWriteHeader2(raster, &page.header) == 0 ||
            cupsRasterWritePixels(raster, bytes.data(), static_cast<unsigned>(length)) != length) {
            throw std::runtime_error(std::string("cannot write the raster: ") + cupsRasterErrorString());
        }
        if (page.cut) break;
    }
    cupsRasterClose(raster);
    if (fd != 1) close(fd);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "inkband_cups_write_raster: %s\n", error.what());
        return 1;
    }
}
