// The bench's picture written in each format `inkband print` reads, a row at
// a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "photo_picture.h"

namespace inkband::host::bench {

void WritePpm(const PhotoPicture& picture, const std::string& path);
void WritePgm(const PhotoPicture& picture, const std::string& path);  // grey
void WritePngFile(const PhotoPicture& picture, const std::string& path);
// `iccProfile`, when given, is embedded, and `encodeRow` turns each sRGB row
// (width pixels) into the profile's colours before it is compressed.
void WriteJpeg(const PhotoPicture& picture, const std::string& path, const std::vector<std::uint8_t>& iccProfile = {},
               const std::function<void(std::uint8_t* rgb, std::size_t pixels)>& encodeRow = {});
void WriteTiff(const PhotoPicture& picture, const std::string& path);
// A one-page PDF of `dpi` whose page is the JPEG at `jpegPath`, edge to edge.
void WriteJpegPdf(const std::string& jpegPath, int width, int height, int dpi, const std::string& path);

}  // namespace inkband::host::bench
