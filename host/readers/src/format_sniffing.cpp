#include "inkband/readers/format_sniffing.h"

#include <algorithm>
#include <vector>
#include <cstring>
#include <string_view>

#include "inkband/readers/read_error.h"
#include "input_file.h"

namespace inkband::host {

namespace {

// The size is compared first, so a file shorter than the signature is never read past its end.
bool StartsWith(const std::uint8_t* head, std::size_t size, std::string_view signature) {
    return size >= signature.size() && std::memcmp(head, signature.data(), signature.size()) == 0;
}

// Netpbm's magic number, plain or raw: P1 to P6 (bitmap, grey, colour).
bool HasPnmSignature(const std::uint8_t* head, std::size_t size) {
    return size >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6';
}

}  // namespace

std::optional<DocumentFormat> SniffFormat(const std::uint8_t* head, std::size_t size) {
    using namespace std::string_view_literals;
    if (StartsWith(head, size, "\x89PNG\r\n\x1a\n"sv)) return DocumentFormat::Png;
    if (StartsWith(head, size, "\xff\xd8\xff"sv)) return DocumentFormat::Jpeg;
    // Classic and big TIFF, both byte orders.
    if (StartsWith(head, size, "II*\0"sv) || StartsWith(head, size, "MM\0*"sv) ||
        StartsWith(head, size, "II+\0"sv) || StartsWith(head, size, "MM\0+"sv)) {
        return DocumentFormat::Tiff;
    }
    // Before the search for a PDF header: raw samples may spell one.
    if (HasPnmSignature(head, size)) return DocumentFormat::Pnm;
    const std::string_view text(reinterpret_cast<const char*>(head), std::min(size, kSniffBytes));
    if (text.find("%PDF-") != std::string_view::npos) return DocumentFormat::Pdf;
    return std::nullopt;
}

std::optional<DocumentFormat> SniffFileFormat(const std::string& path) {
    try {
        const std::vector<std::uint8_t> head = ReadFileHead(path, kSniffBytes);
        return SniffFormat(head.data(), head.size());
    } catch (const ReadError&) {
        return std::nullopt;
    }
}

}  // namespace inkband::host
