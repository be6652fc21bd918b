/*
 * Opens files through C stdio and turns a failed open, stat or read into a ReadError that carries
 * the path. The handle sits in a FilePtr from the start, so a throw on the way closes it too.
 */
#include "input_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "inkband/readers/read_error.h"

namespace inkband::host {

FilePtr OpenInputFile(const std::string& path) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        throw ReadError(ReadError::Kind::CannotOpen, path, std::string("cannot open: ") + std::strerror(errno));
    }
    // fopen succeeds on a directory; reading it would fail later with a
    // less helpful message.
    struct stat status {};
    // If fstat itself fails the file is still returned; this refuses confirmed directories alone.
    if (fstat(fileno(file.get()), &status) == 0 && S_ISDIR(status.st_mode)) {
        throw ReadError(ReadError::Kind::CannotOpen, path, "cannot open: it is a directory");
    }
    return file;
}

std::uint64_t InputFileSize(std::FILE* file, const std::string& path) {
    struct stat status {};
    if (fstat(fileno(file), &status) != 0 || status.st_size < 0) {
        throw ReadError(ReadError::Kind::CannotOpen, path, std::string("cannot read: ") + std::strerror(errno));
    }
    return static_cast<std::uint64_t>(status.st_size);
}

std::vector<std::uint8_t> ReadFileHead(const std::string& path, std::size_t limit) {
    FilePtr file = OpenInputFile(path);
    std::vector<std::uint8_t> head(limit);
    const std::size_t got = std::fread(head.data(), 1, limit, file.get());
    // A short count is normal for a file smaller than `limit`, so ferror has to tell a failed read
    // from the end of the file.
    if (got < limit && std::ferror(file.get())) {
        throw ReadError(ReadError::Kind::CannotOpen, path, std::string("cannot read: ") + std::strerror(errno));
    }
    // An empty file leaves an empty vector, which OpenDocument tests for.
    head.resize(got);
    return head;
}

}  // namespace inkband::host
