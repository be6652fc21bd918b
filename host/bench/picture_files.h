// The bench's picture written in each format `inkband print` reads, a row at
// a time.
#pragma once

#include <string>

#include "photo_picture.h"

namespace inkband::host::bench {

void WritePpm(const PhotoPicture& picture, const std::string& path);
void WritePgm(const PhotoPicture& picture, const std::string& path);  // grey
void WritePngFile(const PhotoPicture& picture, const std::string& path);
void WriteJpeg(const PhotoPicture& picture, const std::string& path);
void WriteTiff(const PhotoPicture& picture, const std::string& path);
// A one-page PDF of `dpi` whose page is the JPEG at `jpegPath`, edge to edge.
void WriteJpegPdf(const std::string& jpegPath, int width, int height, int dpi, const std::string& path);

}  // namespace inkband::host::bench
