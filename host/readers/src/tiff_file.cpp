/*
 * Opens a file through libtiff with handlers tied to the object, so an error message is stored
 * until Fail adds it to an exception. When opening fails, the header is read by hand to choose
 * between a truncated and a corrupt file.
 */
#include "tiff_file.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

#include "input_file.h"

namespace inkband::host {

namespace {

struct OptionsDeleter {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// Puts the most significant byte first in either order: bytes 01 02 give 258 big-endian and 513
// little-endian. `count` may be at most 8, the width of the result.
std::uint64_t ReadUnsigned(const std::uint8_t* bytes, int count, bool bigEndian) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
        const int index = bigEndian ? i : count - 1 - i;
        value = (value << 8) | bytes[index];
    }
    return value;
}

// libtiff only says it could not read the directory; a file cut short is
// worth telling apart from a damaged one.
bool FirstDirectoryPastEnd(const std::string& path) {
    FilePtr file = OpenInputFile(path);
    std::uint8_t header[16] = {};
    const std::size_t got = std::fread(header, 1, sizeof header, file.get());
    const std::uint64_t size = InputFileSize(file.get(), path);
    if (got < 8) return true;
    const bool bigEndian = header[0] == 'M';
    const bool big = ReadUnsigned(header + 2, 2, bigEndian) == 43;
    if (big && got < 16) return true;
    // BigTIFF keeps an 8-byte offset at byte 8, classic TIFF a 4-byte one at byte 4, hence the
    // differing minimum lengths above.
    const std::uint64_t offset = big ? ReadUnsigned(header + 8, 8, bigEndian) : ReadUnsigned(header + 4, 4, bigEndian);
    return offset >= size;
}

}  // namespace

int TiffFile::KeepError(TIFF*, void* self, const char* module, const char* format, va_list arguments) {
    char message[512];
    // Cuts longer messages to 511 characters plus the terminator.
    std::vsnprintf(message, sizeof message, format, arguments);
    static_cast<TiffFile*>(self)->lastError_ = std::string(module != nullptr ? module : "libtiff") + ": " + message;
    // Nonzero tells libtiff the message is handled, so its global handler does not print it.
    return 1;
}

TiffFile::TiffFile(const std::string& path) : path_(path) {
    OpenInputFile(path);  // for the system's reason when the file cannot be opened
    std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    // libtiff keeps this pointer for the life of the handle, so the object must not move; the
    // deleted copy operations ensure that.
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreWarning, this);
    tiff_ = TIFFOpenExt(path.c_str(), "r", options.get());
    if (tiff_ == nullptr) {
        if (FirstDirectoryPastEnd(path)) {
            throw ReadError(ReadError::Kind::Truncated, path, "TIFF data: the file ends before its first directory");
        }
        Fail(ReadError::Kind::Corrupt, "TIFF data: cannot read the first directory");
    }
}

TiffFile::~TiffFile() {
    if (tiff_ != nullptr) TIFFClose(tiff_);
}

void TiffFile::SelectPage(int index) {
    if (TIFFSetDirectory(tiff_, static_cast<tdir_t>(index)) == 0) {
        Fail(ReadError::Kind::Corrupt, "TIFF data: cannot read directory " + std::to_string(index));
    }
}

void TiffFile::Fail(ReadError::Kind kind, const std::string& what) const {
    throw ReadError(kind, path_, lastError_.empty() ? what : what + " (" + lastError_ + ")");
}

}  // namespace inkband::host
