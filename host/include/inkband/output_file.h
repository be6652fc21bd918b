// An output file that appears whole or not at all: bytes go to a temporary
// file beside the target, which is renamed over it only on Commit().
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace inkband::host {

class AtomicOutputFile {
public:
    // Creates the temporary file; throws HostError (kExitIo) when it cannot.
    explicit AtomicOutputFile(std::string path);
    // Removes the temporary file unless Commit() succeeded.
    ~AtomicOutputFile();
    AtomicOutputFile(const AtomicOutputFile&) = delete;
    AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

    void Write(const void* data, std::size_t length);
    std::FILE* stream() { return file_; }
    // Flushes, closes and renames the file into place; throws on failure.
    void Commit();

    const std::string& path() const { return path_; }

private:
    void Fail(const std::string& what);

    std::string path_;
    std::string temporaryPath_;
    std::FILE* file_ = nullptr;
    bool committed_ = false;
};

}  // namespace inkband::host
