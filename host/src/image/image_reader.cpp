/*
 * Chooses an image reader by the file's first bytes, whatever its name says. The file is opened
 * here only to look at them; the chosen reader gets the path.
 */
#include "image/image_reader.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "image/png_file.h"
#include "image/pnm_reader.h"
#include "inkband/host_error.h"

namespace inkband::host {
namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace

std::unique_ptr<ImageRows> OpenImageRows(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw HostError(kExitIo, "cannot open image '" + path + "': " + std::strerror(errno));
    std::uint8_t head[8] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    // A file shorter than 8 bytes is no failure here: the count tells how much of the buffer is
    // real.
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == sizeof head && std::memcmp(head, kPngSignature, sizeof head) == 0) return OpenPngRows(path);
    if (HasPnmSignature(head, got)) return OpenPnmRows(path);
    if (got == 0) throw HostError(kExitEmpty, "image '" + path + "' is empty");
    throw HostError(kExitUnsupported, "unsupported image format in '" + path + "': only PNG and PNM (P1 to P6) are read");
}

// The temporary reader lives until the full expression ends, so it outlasts the reading of its
// rows.
RgbImage ReadImage(const std::string& path) { return ReadAllRows(*OpenImageRows(path)); }

}  // namespace inkband::host
