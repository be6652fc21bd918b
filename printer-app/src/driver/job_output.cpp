#include "driver/job_output.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "driver/job_recovery.h"

namespace inkband::printer_app {
namespace {

std::atomic<int> gDeviceTimeout{kDefaultDeviceTimeout};

// How often a device that takes no data is asked again, and the job's
// cancel and the server's shutdown looked at.
constexpr int kWaitSliceMs = 200;

struct DeviceUri {
    std::string scheme;
    std::string host;
    int port = 0;
    std::string path;
    std::string ext = "prn";
};

// Split as PAPPL's devices split it (the same call, the same sizes).
DeviceUri ParseUri(const char* uri) {
    char scheme[32] = "", userpass[32] = "", host[256] = "", resource[256] = "";
    int port = 0;
    DeviceUri parts;
    if (uri == nullptr || httpSeparateURI(HTTP_URI_CODING_ALL, uri, scheme, sizeof(scheme), userpass, sizeof(userpass),
                                          host, sizeof(host), &port, resource, sizeof(resource)) < HTTP_URI_STATUS_OK) {
        return parts;
    }
    if (char* options = std::strchr(resource, '?')) {
        *options++ = '\0';
        if (std::strncmp(options, "ext=", 4) == 0 && std::strchr(options, '/') == nullptr) parts.ext = options + 4;
    }
    parts.scheme = scheme;
    parts.host = host;
    parts.port = port;
    parts.path = resource;
    return parts;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// PAPPL 1.3's file and socket devices keep their descriptor first in their
// data; used only where fstat confirms what it is.
int DeviceFd(pappl_device_t* device) {
    const int* data = static_cast<const int*>(papplDeviceGetData(device));
    return data != nullptr ? *data : -1;
}

// The descriptor is a connected stream socket, to the URI's host and port
// when the URI names them (socket://); dnssd:// and snmp:// name a service,
// resolved by PAPPL.
bool IsPeerOf(int fd, const DeviceUri& uri) {
    struct stat info{};
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) return false;
    int type = 0;
    socklen_t typeLength = sizeof(type);
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_STREAM) return false;
    http_addr_t peer{};
    socklen_t peerLength = sizeof(peer);
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) return false;
    if (uri.scheme != "socket") return true;
    const std::string port = std::to_string(uri.port);
    http_addrlist_t* addresses = httpAddrGetList(uri.host.c_str(), AF_UNSPEC, port.c_str());
    bool found = false;
    for (http_addrlist_t* address = addresses; address != nullptr && !found; address = address->next) {
        found = httpAddrEqual(&address->addr, &peer) && httpAddrPort(&address->addr) == httpAddrPort(&peer);
    }
    httpAddrFreeList(addresses);
    return found;
}

std::string FolderOf(const DeviceUri& uri) {
    struct stat info{};
    if (uri.scheme != "file" || uri.path.empty() || stat(uri.path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return "";
    }
    return uri.path;
}

std::string FileIn(const std::string& folder, const DeviceUri& uri, const char* jobName) {
    // As PAPPL's file device: its 1024-byte name, then the characters a file
    // name must not hold.
    std::string path = folder + "/" + (jobName != nullptr ? jobName : "") + "." + uri.ext;
    if (path.size() > 1023) path.resize(1023);
    for (std::size_t i = folder.size() + 1; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (c < ' ' || c == 0x7f || (c & 0x80) != 0 || c == '/') path[i] = '_';
    }
    return path;
}

}  // namespace

void SetDeviceTimeout(int seconds) { gDeviceTimeout = seconds; }

std::string OutputFolderOf(const char* deviceUri) { return FolderOf(ParseUri(deviceUri)); }

std::string OutputFileOf(const char* deviceUri, const char* jobName) {
    const DeviceUri uri = ParseUri(deviceUri);
    const std::string folder = FolderOf(uri);
    return folder.empty() ? "" : FileIn(folder, uri, jobName);
}

std::unique_ptr<JobOutput> JobOutput::Open(pappl_job_t* job, pappl_device_t* device, std::string& error) {
    std::unique_ptr<JobOutput> output(new JobOutput(job, device));
    pappl_printer_t* printer = papplJobGetPrinter(job);
    const DeviceUri uri = ParseUri(papplPrinterGetDeviceURI(printer));
    const int fd = DeviceFd(device);

    if (uri.scheme == "file") {
        struct stat info{};
        if (stat(uri.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            output->finalPath_ = FileIn(uri.path, uri, papplJobGetName(job));
            if (!output->OpenInFolder(uri.path, error)) return nullptr;
            struct stat opened{}, named{};
            if (fd >= 0 && fstat(fd, &opened) == 0 && stat(output->finalPath_.c_str(), &named) == 0 &&
                SameFile(opened, named)) {
                output->deviceFileDev_ = named.st_dev;
                output->deviceFileIno_ = named.st_ino;
            }
            return output;
        }
        struct stat opened{};
        const bool pappls = fd >= 0 && fstat(fd, &opened) == 0 && stat(uri.path.c_str(), &info) == 0 &&
                            SameFile(opened, info);
        if (pappls && S_ISREG(info.st_mode) && info.st_size == 0 && info.st_ctime >= papplJobGetTimeProcessed(job)) {
            // Missing when the job started: PAPPL's open just made this
            // file where the output folder was.
            unlink(uri.path.c_str());
            error = "the printer's output folder no longer exists";
            return nullptr;
        }
        if (pappls && (S_ISREG(info.st_mode) || S_ISCHR(info.st_mode)) && output->Adopt(fd)) {
            output->kind_ = Kind::File;
            output->waits_ = S_ISCHR(info.st_mode);
        }
        return output;
    }
    if ((uri.scheme == "socket" || uri.scheme == "dnssd" || uri.scheme == "snmp") && IsPeerOf(fd, uri) &&
        output->Adopt(fd)) {
        output->kind_ = Kind::Stream;
        output->isSocket_ = true;
        output->waits_ = true;
    }
    return output;
}

bool JobOutput::Adopt(int deviceFd) {
    // A descriptor of our own on PAPPL's connection: PAPPL's scheduler can
    // close the device while a job still writes, and the number could then
    // name another file.
    fd_ = fcntl(deviceFd, F_DUPFD_CLOEXEC, 0);
    return fd_ >= 0;
}

bool JobOutput::OpenInFolder(const std::string& folder, std::string& error) {
    // A hidden name of ours beside the final one, cut to fit a file name;
    // the job's id keeps two jobs of one name apart.
    const std::string base = "." + finalPath_.substr(folder.size() + 1, 200);
    partialPath_ = folder + "/" + base + "-" + std::to_string(papplJobGetID(job_)) + kPartialSuffix;
    fd_ = open(partialPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        error = std::string("the printer's output folder cannot be written: ") + std::strerror(errno);
        return false;
    }
    kind_ = Kind::Folder;
    folder_ = folder;
    struct stat info{};
    if (stat(folder.c_str(), &info) == 0) {
        folderDev_ = info.st_dev;
        folderIno_ = info.st_ino;
    }
    folderSeen_ = std::chrono::steady_clock::now();
    return true;
}

JobOutput::~JobOutput() {
    if (!done_) Discard();
}

bool JobOutput::Fail(const std::string& message) {
    if (error_.empty()) error_ = message;
    return false;
}

bool JobOutput::Write(const std::uint8_t* data, std::size_t length) {
    if (!error_.empty() || done_) return false;
    if (kind_ == Kind::Folder && FolderGone()) return Fail("the printer's output folder was removed during the job");
    if (kind_ == Kind::Device) {
        if (papplDeviceWrite(device_, data, length) < 0) return Fail("the device could not be written");
        return true;
    }
    return WriteFd(data, length);
}

bool JobOutput::FolderGone() {
    // Looked at once a second: a job whose folder went stops printing for
    // nothing rather than at its end.
    const auto now = std::chrono::steady_clock::now();
    if (now - folderSeen_ < std::chrono::seconds(1)) return false;
    folderSeen_ = now;
    struct stat info{};
    return stat(folder_.c_str(), &info) != 0 || info.st_dev != folderDev_ || info.st_ino != folderIno_;
}

bool JobOutput::WriteFd(const std::uint8_t* data, std::size_t length) {
    if (waits_ && savedFlags_ < 0) {
        savedFlags_ = fcntl(fd_, F_GETFL);
        if (savedFlags_ >= 0) fcntl(fd_, F_SETFL, savedFlags_ | O_NONBLOCK);
    }
    using Clock = std::chrono::steady_clock;
    const auto timeout = std::chrono::seconds(gDeviceTimeout.load());
    Clock::time_point lastProgress = Clock::now();
    std::size_t done = 0;
    // Each pass writes something or waits one slice; the waits end at the
    // timeout, a cancel or the shutdown.
    while (done < length) {
        const ssize_t written = isSocket_ ? send(fd_, data + done, length - done, MSG_NOSIGNAL)
                                          : write(fd_, data + done, length - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
            lastProgress = Clock::now();
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            return Fail(std::string("the device could not be written: ") + std::strerror(errno));
        }
        if (papplJobIsCanceled(job_)) return Fail("the job was cancelled while the printer took no data");
        if (papplSystemIsShutdown(papplPrinterGetSystem(papplJobGetPrinter(job_)))) {
            // PAPPL removes an ended job's document; a second name keeps it
            // for the next start, which prints the job again.
            KeepDocumentForRestart(job_);
            return Fail("the server shut down while the printer took no data");
        }
        if (Clock::now() - lastProgress >= timeout) {
            return Fail("the printer took no data for " + std::to_string(gDeviceTimeout.load()) + " seconds");
        }
        pollfd ready{fd_, POLLOUT, 0};
        poll(&ready, 1, kWaitSliceMs);
    }
    return true;
}

bool JobOutput::Commit() {
    if (done_) return error_.empty();
    if (!error_.empty()) {
        Discard();
        return false;
    }
    done_ = true;
    switch (kind_) {
        case Kind::Device: papplDeviceFlush(device_); break;
        case Kind::File:
            if (fdatasync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
                Fail(std::string("the device could not be written: ") + std::strerror(errno));
            }
            break;
        case Kind::Stream: break;
        case Kind::Folder: {
            const bool synced = fdatasync(fd_) == 0;
            const int syncError = errno;
            const bool closed = close(fd_) == 0;
            const int closeError = errno;
            fd_ = -1;
            if (!synced || !closed) {
                Fail(std::string("the job's output could not be written: ") +
                     std::strerror(!synced ? syncError : closeError));
            } else if (rename(partialPath_.c_str(), finalPath_.c_str()) != 0) {
                Fail(errno == ENOENT ? "the printer's output folder was removed during the job"
                                     : std::string("the job's output could not be put in place: ") +
                                           std::strerror(errno));
            } else if (const int folder = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
                fsync(folder);  // the rename itself survives a power cut
                close(folder);
            }
            if (!error_.empty()) {
                unlink(partialPath_.c_str());
                RemoveDeviceFile();
            }
            break;
        }
    }
    Release();
    return error_.empty();
}

void JobOutput::Discard() {
    if (done_) return;
    done_ = true;
    if (kind_ == Kind::Folder) {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        unlink(partialPath_.c_str());
        RemoveDeviceFile();
    } else {
        Release();
    }
}

void JobOutput::Release() {
    if (kind_ != Kind::File && kind_ != Kind::Stream) return;
    // The flags belong to PAPPL's connection too: it blocks again.
    if (savedFlags_ >= 0) fcntl(fd_, F_SETFL, savedFlags_);
    close(fd_);
    fd_ = -1;
}

void JobOutput::RemoveDeviceFile() {
    // The empty file PAPPL's open made under the final name holds nothing of
    // the job; another job's file under that name is left alone.
    struct stat info{};
    if (deviceFileIno_ != 0 && stat(finalPath_.c_str(), &info) == 0 && info.st_dev == deviceFileDev_ &&
        info.st_ino == deviceFileIno_ && info.st_size == 0) {
        unlink(finalPath_.c_str());
    }
}

}  // namespace inkband::printer_app
