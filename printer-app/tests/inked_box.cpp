// Reads previews (`inkband inspect --png`) for the placement checks of the
// end-to-end tests:
//   inked_box PREVIEW.png          where the page has ink: the smallest
//                                  rectangle holding every pixel that is not
//                                  paper white, as "X Y WIDTH HEIGHT" ("none"
//                                  for a blank page), to hold against a box
//                                  worked out by hand;
//   inked_box PREVIEW.png OTHER.png  how many rows of two previews of one
//                                  size differ.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

#include "inkband/readers/document.h"

namespace {

using inkband::host::PageReader;

std::unique_ptr<PageReader> OpenPreview(const char* path) {
    std::unique_ptr<inkband::host::Document> document = inkband::host::OpenDocument(path);
    std::unique_ptr<PageReader> reader = document->OpenPage(0);
    if (reader->Info().format != inkband::host::PixelFormat::Rgb) throw std::runtime_error("not an RGB preview");
    return reader;
}

std::vector<std::uint8_t> RowOf(const PageReader& reader) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(reader.Info().width) * 3);
}

void PrintInkedBox(PageReader& reader) {
    const inkband::host::PageInfo& info = reader.Info();
    std::vector<std::uint8_t> row = RowOf(reader);
    int left = info.width, top = info.height, right = -1, bottom = -1;
    for (int y = 0; y < info.height; ++y) {
        reader.ReadRows(1, row.data());
        for (int x = 0; x < info.width; ++x) {
            const std::uint8_t* pixel = &row[static_cast<std::size_t>(x) * 3];
            if (pixel[0] == 255 && pixel[1] == 255 && pixel[2] == 255) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) {
        std::printf("none\n");
    } else {
        std::printf("%d %d %d %d\n", left, top, right - left + 1, bottom - top + 1);
    }
}

void PrintRowsDiffering(PageReader& one, PageReader& other) {
    if (one.Info().width != other.Info().width || one.Info().height != other.Info().height) {
        throw std::runtime_error("the previews differ in size");
    }
    std::vector<std::uint8_t> a = RowOf(one), b = RowOf(other);
    int differing = 0;
    for (int y = 0; y < one.Info().height; ++y) {
        one.ReadRows(1, a.data());
        other.ReadRows(1, b.data());
        if (a != b) ++differing;
    }
    std::printf("%d\n", differing);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: inked_box PREVIEW.png [OTHER.png]\n");
        return 2;
    }
    try {
        std::unique_ptr<PageReader> reader = OpenPreview(argv[1]);
        if (argc == 2) {
            PrintInkedBox(*reader);
        } else {
            std::unique_ptr<PageReader> other = OpenPreview(argv[2]);
            PrintRowsDiffering(*reader, *other);
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "inked_box: %s\n", error.what());
        return 1;
    }
}
