// A libtiff handle on one file, with libtiff's complaints kept for the
// error that follows them instead of printed to stderr.
#pragma once

#include <tiffio.h>

#include <string>

#include "inkband/readers/read_error.h"

namespace inkband::host {

class TiffFile {
public:
    // Opens `path` at its first directory. Throws ReadError CannotOpen,
    // Truncated (the first directory lies past the end of the file) or
    // Corrupt.
    explicit TiffFile(const std::string& path);
    ~TiffFile();
    TiffFile(const TiffFile&) = delete;
    TiffFile& operator=(const TiffFile&) = delete;

    TIFF* get() const { return tiff_; }
    const std::string& path() const { return path_; }

    // Makes directory (page) `index` the current one. Throws ReadError
    // Corrupt.
    void SelectPage(int index);

    // Throws a ReadError of `kind` saying `what`, followed by libtiff's last
    // complaint if it made one.
    [[noreturn]] void Fail(ReadError::Kind kind, const std::string& what) const;

private:
    static int KeepError(TIFF*, void* self, const char* module, const char* format, va_list arguments);
    static int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

    std::string path_;
    std::string lastError_;
    TIFF* tiff_ = nullptr;
};

}  // namespace inkband::host
