// PNG files written through libpng: the previews of command streams, the
// sample page, the printer app's page previews and test pages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace inkband::host {

// Fills row y (from the top, each once, in order) with width * channels bytes.
using PngRowSource = std::function<void(int y, std::uint8_t* row)>;

// Writes 8-bit pixels with 1 (grey) or 3 (RGB) channels a row at a time,
// replacing the file only when it is complete. Compressed for speed rather
// than size: previews of dithered pages are large and compress poorly at
// any level. Throws HostError (kExitIo), and what `rows` throws.
void WritePngRows(const std::string& path, int width, int height, int channels, const PngRowSource& rows);

// As WritePngRows, from `pixels` held in memory, rows packed.
void WritePng(const std::string& path, int width, int height, int channels, const std::vector<std::uint8_t>& pixels);

}  // namespace inkband::host
