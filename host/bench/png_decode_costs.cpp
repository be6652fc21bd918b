/*
 * Measures two costs of reading a PNG inside the bench's own process: the full decode through the
 * host readers, and zlib's inflate of the image data alone. Both run their work through Timed,
 * which returns CPU and wall seconds in the ChildCost that child processes also report. Failures
 * leave as exceptions, so a decode that went wrong gives no timing.
 */
#include "png_decode_costs.h"

#include <sys/resource.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

#include "inkband/readers/document.h"

namespace inkband::host::bench {
namespace {

// The size of the PNG header (signature) and of a chunk's length, type and CRC.
constexpr std::size_t kSignatureBytes = 8;
constexpr std::size_t kChunkFrameBytes = 12;
// Output is taken a mebibyte at a time: the size makes no difference to
// zlib's speed here (a row at a time, as libpng asks, costs the same).
constexpr std::size_t kOutputBytes = std::size_t{1} << 20;

// User and system time of the whole process, so work by other threads running meanwhile would
// count too.
double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Times `work` in this process.
template <typename Work>
ChildCost Timed(Work&& work) {
    const double cpu = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    // Peak memory is not measured here and is reported as 0.
    return {ProcessCpuSeconds() - cpu, wall.count(), 0};
}

// Joins the contents of the IDAT chunks, which together form one zlib stream however the writer
// split it. Neither signature nor CRCs are checked.
std::vector<std::uint8_t> ImageData(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::uint8_t> data;
    for (std::size_t at = kSignatureBytes; at + kChunkFrameBytes <= file.size();) {
        // The length is big-endian. Widening to size_t first keeps a top byte of 128 or more from
        // overflowing int in the shift.
        const std::size_t length = std::size_t{file[at]} << 24 | std::size_t{file[at + 1]} << 16 |
                                   std::size_t{file[at + 2]} << 8 | file[at + 3];
        // A chunk running past the end of the file stops the walk, and what was gathered so far is
        // returned.
        if (at + kChunkFrameBytes + length > file.size()) break;
        if (std::memcmp(&file[at + 4], "IDAT", 4) == 0) {
            const auto begin = file.begin() + static_cast<std::ptrdiff_t>(at + 8);
            data.insert(data.end(), begin, begin + static_cast<std::ptrdiff_t>(length));
        }
        // The first chunk starts at 8; with IHDR's 13 bytes of data the next starts at 8 + 12 + 13
        // = 33.
        at += kChunkFrameBytes + length;
    }
    return data;
}

}  // namespace

ChildCost DecodePng(const std::string& path, int width) {
    return Timed([&] {
        const std::unique_ptr<PageReader> page = OpenDocument(path)->OpenPage(0);
        if (page->Info().width != width) throw std::runtime_error("the PNG decoded to the wrong size");
        std::vector<std::uint8_t> row(static_cast<std::size_t>(width) *
                                      static_cast<std::size_t>(ChannelCount(page->Info().format)));
        // One row buffer is overwritten throughout, as only the time matters. Opening the document
        // is timed as well.
        for (int y = 0; y < page->Info().height; ++y) page->ReadRows(1, row.data());
    });
}

ChildCost InflatePngData(const std::string& path) {
    std::vector<std::uint8_t> data = ImageData(path);
    std::vector<std::uint8_t> out(kOutputBytes);
    return Timed([&] {
        z_stream stream{};
        if (inflateInit(&stream) != Z_OK) throw std::runtime_error("zlib: inflateInit failed");
        stream.next_in = data.data();
        stream.avail_in = static_cast<uInt>(data.size());
        int status = Z_OK;
        // Z_OK means there is more to do, so the output buffer is offered again from its start. A
        // complete stream ends with Z_STREAM_END; cut-off or empty data ends with an error status
        // once zlib can make no progress.
        while (status == Z_OK) {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            status = inflate(&stream, Z_NO_FLUSH);
        }
        // The stream is released before the status is judged, so the throw below leaks nothing.
        inflateEnd(&stream);
        if (status != Z_STREAM_END) throw std::runtime_error("zlib: the PNG's image data does not inflate");
    });
}

}  // namespace inkband::host::bench
