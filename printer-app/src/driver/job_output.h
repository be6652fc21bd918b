// A job's stream on its way to the printer's device, in place of writing to
// the device PAPPL opened for the job, where PAPPL's own writes would pass
// faults for success:
// - A `file://` folder: PAPPL truncates FOLDER/NAME.EXT when the job starts.
//   The stream goes to FOLDER/.NAME.EXT.inkband-partial instead, is synced
//   and renamed to NAME.EXT once it ended where a reader can take it (also
//   after bad input or a cancel: the page is ended), and is removed
//   otherwise, so that no half-written stream is ever left under the final
//   name. A folder removed during the job fails the rename.
// - A `file://` path that is missing when the job starts is taken for an
//   output folder that was removed (PAPPL then creates an empty file at the
//   folder's path and appends every later job to it): the job fails and the
//   empty file is removed. A file:// URI that names a file or a character
//   device must therefore name one that exists; it is appended or written as
//   PAPPL does.
// - `socket://` (and PAPPL's dnssd:// and snmp://, the same device): written
//   without blocking, so that a peer that stops reading cannot hold the job:
//   a cancel or the server's shutdown ends the wait, and so does a stall
//   longer than the device timeout. (PAPPL waits up to a minute for its
//   jobs when it shuts down; a job stopped then is printed again at the
//   next start.) The connection is PAPPL's (many printers
//   take one at a time); its descriptor is used only once it is checked to
//   be a connected stream socket to the URI's address.
// - Other schemes (usb://): through PAPPL's device as before.
// Error messages are for job-state-message: they name no server path.
#pragma once

#include <cstddef>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

#include <pappl/pappl.h>

namespace inkband::printer_app {

// How long, in seconds, a device may take no data before its job is
// aborted: the server option device-timeout. Long enough for a printer to
// warm up or be given paper.
inline constexpr int kDefaultDeviceTimeout = 300;
void SetDeviceTimeout(int seconds);

// The end of the temporary names in output folders, for the clean-up after
// a crash.
inline constexpr const char* kPartialSuffix = ".inkband-partial";

// The end of a second name of a job's spooled document, kept when the
// server's shutdown stops the job (PAPPL then removes the document) so that
// the next start prints it again (job_recovery.h).
inline constexpr const char* kKeptSuffix = ".inkband-kept";

// The folder a `file://` device URI names, or "" when it names none (another
// scheme, or a path that is not a folder now).
std::string OutputFolderOf(const char* deviceUri);

// The name PAPPL's file device gives a job's output in a folder: the job's
// name with control, high-bit and '/' characters turned into '_', and the
// URI's ?ext= (prn by default). Empty when the URI names no folder.
std::string OutputFileOf(const char* deviceUri, const char* jobName);

class JobOutput {
public:
    // The output of `job`, for which PAPPL opened `device`; null, with
    // `error` set, when the job cannot be written (a removed output folder).
    static std::unique_ptr<JobOutput> Open(pappl_job_t* job, pappl_device_t* device, std::string& error);
    ~JobOutput();  // discards what is not committed
    JobOutput(const JobOutput&) = delete;
    JobOutput& operator=(const JobOutput&) = delete;

    // All of `data`, or false with error() set; nothing more is written then.
    bool Write(const std::uint8_t* data, std::size_t length);
    // The stream ended cleanly: synced and, in a folder, put in place under
    // its final name. False, with error() set, when that failed.
    bool Commit();
    // The stream stopped short: a folder keeps nothing of the job.
    void Discard();

    const std::string& error() const { return error_; }

private:
    enum class Kind { Folder, File, Stream, Device };

    JobOutput(pappl_job_t* job, pappl_device_t* device) : job_(job), device_(device) {}
    bool OpenInFolder(const std::string& folder, std::string& error);
    bool Adopt(int deviceFd);
    bool FolderGone();
    void Release();
    bool WriteFd(const std::uint8_t* data, std::size_t length);
    bool Fail(const std::string& message);
    void RemoveDeviceFile();

    pappl_job_t* job_;
    pappl_device_t* device_;
    Kind kind_ = Kind::Device;
    int fd_ = -1;            // ours: the temporary file, or a duplicate of PAPPL's descriptor
    int savedFlags_ = -1;    // PAPPL's descriptor's flags, restored at the end
    bool isSocket_ = false;
    bool waits_ = false;     // may take no data for a while: written without blocking
    bool done_ = false;      // committed or discarded
    std::string folder_;
    dev_t folderDev_ = 0;  // the folder as it was when the job began
    ino_t folderIno_ = 0;
    std::chrono::steady_clock::time_point folderSeen_;
    std::string partialPath_;
    std::string finalPath_;
    dev_t deviceFileDev_ = 0;  // the file PAPPL's open created under the final name
    ino_t deviceFileIno_ = 0;
    std::string error_;
};

}  // namespace inkband::printer_app
