// Where page previews and ink figures live: one folder per printer and per
// job under the store's root, named by their numbers only
// (printer-3/job-17/page-2.png, printer-3/job-17/ink.txt), never by a name
// a job or a user chose. Bounded per printer by a size (the oldest jobs,
// lowest ids, go first) and by an age, and swept of jobs and printers the
// server no longer has. Safe to use from several threads.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "previews/job_ink.h"

namespace inkband::printer_app {

struct StoreLimits {
    std::uintmax_t bytesPerPrinter = std::uintmax_t{100} << 20;
    std::chrono::seconds maxAge = std::chrono::hours(24 * 7);
};

class PreviewStore {
public:
    PreviewStore(std::filesystem::path root, StoreLimits limits);

    const std::filesystem::path& root() const { return root_; }

    // Creates the job's folder and returns where the page's PNG goes. Throws
    // std::filesystem::filesystem_error when the folder cannot be made.
    std::filesystem::path PreparePage(int printer, int job, int page);
    std::filesystem::path PagePath(int printer, int job, int page) const;

    // Adds the page's figures (or its absence) to the job's record, then
    // holds the printer to its size: whole jobs from the oldest, then this
    // job's PNGs from its last page, until it fits. Throws
    // host::HostError (kExitIo) when the record cannot be written.
    void Record(int printer, int job, const PageInk& page);
    void Record(int printer, int job, const MissingPage& page);

    // The jobs of the printer that have a record, newest first.
    std::vector<int> Jobs(int printer) const;
    // The job's record, with each page's `preview` set when its PNG is kept.
    std::optional<JobInk> Read(int printer, int job) const;

    // Removes jobs older than the age limit, jobs for which `jobKnown` is
    // false and printers for which `printerKnown` is false.
    void Sweep(std::filesystem::file_time_type now, const std::function<bool(int printer)>& printerKnown,
               const std::function<bool(int printer, int job)>& jobKnown);

    // Bytes the printer's previews and records take.
    std::uintmax_t PrinterBytes(int printer) const;

private:
    std::filesystem::path PrinterFolder(int printer) const;
    std::filesystem::path JobFolder(int printer, int job) const;
    template <typename Entry>
    void RecordEntry(int printer, int job, const Entry& entry);
    void HoldToSize(int printer, int job);

    std::filesystem::path root_;
    StoreLimits limits_;
    mutable std::mutex mutex_;
};

// The number in a store folder or file name: "job-17" with prefix "job-"
// gives 17; nullopt for any other name (no sign, no leading zeros, no
// suffix but `suffix`).
std::optional<int> NumberedName(const std::string& name, const std::string& prefix, const std::string& suffix = "");

}  // namespace inkband::printer_app
