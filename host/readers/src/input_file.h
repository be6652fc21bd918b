// Opening the file a reader decodes, with errors that name it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace inkband::host {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens `path` for binary reading. Throws ReadError CannotOpen with the
// system's reason.
FilePtr OpenInputFile(const std::string& path);

// The file's size in bytes. Throws ReadError CannotOpen.
std::uint64_t InputFileSize(std::FILE* file, const std::string& path);

// Up to `limit` bytes from the start of the file. Throws ReadError CannotOpen
// when reading fails.
std::vector<std::uint8_t> ReadFileHead(const std::string& path, std::size_t limit);

}  // namespace inkband::host
