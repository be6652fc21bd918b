#include "inkband/output_file.h"

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "inkband/host_error.h"

namespace inkband::host {

AtomicOutputFile::AtomicOutputFile(std::string path) : path_(std::move(path)) {
    // The temporary file lives in the target's directory so that the final
    // rename stays within one file system.
    std::string pattern = path_ + ".XXXXXX";
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) {
        throw HostError(kExitIo, "cannot create '" + path_ + "': " + std::strerror(errno));
    }
    temporaryPath_ = pattern;
    file_ = fdopen(descriptor, "wb");
    if (file_ == nullptr) {
        const int error = errno;
        close(descriptor);
        std::remove(temporaryPath_.c_str());
        throw HostError(kExitIo, "cannot write '" + path_ + "': " + std::strerror(error));
    }
}

AtomicOutputFile::~AtomicOutputFile() {
    if (committed_) return;
    if (file_ != nullptr) std::fclose(file_);
    std::remove(temporaryPath_.c_str());
}

void AtomicOutputFile::Fail(const std::string& what) {
    throw HostError(kExitIo, "cannot " + what + " '" + path_ + "': " + std::strerror(errno));
}

void AtomicOutputFile::Write(const void* data, std::size_t length) {
    if (length != 0 && std::fwrite(data, 1, length, file_) != length) Fail("write");
}

void AtomicOutputFile::Commit() {
    if (std::fflush(file_) != 0) Fail("write");
    // mkstemp creates the file readable by its owner only; give it the usual
    // permissions of a new file.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fileno(file_), 0666 & ~mask);
    const int closed = std::fclose(file_);
    file_ = nullptr;
    if (closed != 0) Fail("write");
    if (std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) Fail("replace");
    committed_ = true;
}

}  // namespace inkband::host
