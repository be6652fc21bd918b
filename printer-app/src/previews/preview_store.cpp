/*
 * Keeps each job's page pictures and ink record on disk in numbered folders, and finds them again
 * by parsing those names, with no index in memory. One mutex covers the public calls that touch
 * the disk; HoldToSize takes no lock itself and relies on RecordEntry holding it. A page's folder
 * is prepared first, and recording the page then rewrites the job's record and trims the printer's
 * folder to its size. Sweeping by age and by what the server still knows is a separate call.
 */
#include "previews/preview_store.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "inkband/output_file.h"

namespace inkband::printer_app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRecordName = "ink.txt";

// Directory order is unspecified, so the numbers are sorted for callers that work from the lowest
// id up. A missing folder gives an empty list, not an exception.
std::vector<int> NumberedEntries(const fs::path& folder, const std::string& prefix, const std::string& suffix = "") {
    std::vector<int> numbers;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (const std::optional<int> number = NumberedName(it->path().filename().string(), prefix, suffix)) {
            numbers.push_back(*number);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::uintmax_t FolderBytes(const fs::path& folder) {
    std::uintmax_t bytes = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // A separate error code, so that a file that cannot be measured is left out of the sum
        // without ending the walk.
        std::error_code sizeError;
        if (it->is_regular_file(sizeError)) {
            const std::uintmax_t size = it->file_size(sizeError);
            if (!sizeError) bytes += size;
        }
    }
    return bytes;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::optional<int> NumberedName(const std::string& name, const std::string& prefix, const std::string& suffix) {
    // At least one character must be left for the number, which also makes front() below valid:
    // "page-.png" has 9 characters, 5 + 4, and is refused.
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return std::nullopt;
    }
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Nine digits at most fit a 32-bit int, so std::stoi cannot overflow. Without leading zeros
    // each number has one spelling, so a path rebuilt from it names the entry that was found.
    if (digits.size() > 9 || digits.front() == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stoi(digits);
}

PreviewStore::PreviewStore(std::filesystem::path root, StoreLimits limits) : root_(std::move(root)), limits_(limits) {}

fs::path PreviewStore::PrinterFolder(int printer) const { return root_ / ("printer-" + std::to_string(printer)); }

fs::path PreviewStore::JobFolder(int printer, int job) const {
    return PrinterFolder(printer) / ("job-" + std::to_string(job));
}

fs::path PreviewStore::PagePath(int printer, int job, int page) const {
    return JobFolder(printer, job) / ("page-" + std::to_string(page) + ".png");
}

fs::path PreviewStore::PreparePage(int printer, int job, int page) {
    std::lock_guard lock(mutex_);
    fs::create_directories(JobFolder(printer, job));
    return PagePath(printer, job, page);
}

template <typename Entry>
void PreviewStore::RecordEntry(int printer, int job, const Entry& entry) {
    std::lock_guard lock(mutex_);
    const fs::path folder = JobFolder(printer, job);
    fs::create_directories(folder);
    // A job's first entry finds no file and starts from empty text. Reading, adding and writing
    // back share one lock, or two threads could lose each other's entries.
    JobInk ink = ParseJobInk(ReadText(folder / kRecordName));
    ink.Add(entry);
    const std::string text = FormatJobInk(ink);
    host::AtomicOutputFile out((folder / kRecordName).string());
    out.Write(text.data(), text.size());
    out.Commit();
    HoldToSize(printer, job);
}

void PreviewStore::Record(int printer, int job, const PageInk& page) { RecordEntry(printer, job, page); }
void PreviewStore::Record(int printer, int job, const MissingPage& page) { RecordEntry(printer, job, page); }

void PreviewStore::HoldToSize(int printer, int job) {
    const fs::path folder = PrinterFolder(printer);
    std::uintmax_t bytes = FolderBytes(folder);
    std::error_code error;
    for (const int old : NumberedEntries(folder, "job-")) {
        // With a limit of 100 MB and jobs 4, 5 and 6 at 40, 50 and 40 MB, recording job 6 removes
        // job 4, and the 90 MB left end the loop here.
        if (bytes <= limits_.bytesPerPrinter) return;
        if (old == job) continue;
        fs::remove_all(JobFolder(printer, old), error);
        // Measured again rather than subtracted, since a removal may fail and its error is
        // ignored.
        bytes = FolderBytes(folder);
    }
    // This job alone is over the size: its last pages' PNGs go, its figures stay.
    const std::vector<int> pages = NumberedEntries(JobFolder(printer, job), "page-", ".png");
    for (auto page = pages.rbegin(); page != pages.rend() && bytes > limits_.bytesPerPrinter; ++page) {
        fs::remove(PagePath(printer, job, *page), error);
        bytes = FolderBytes(folder);
    }
    // Still over without the PNGs: the record goes with the folder, and Read then finds no such
    // job.
    if (bytes > limits_.bytesPerPrinter) fs::remove_all(JobFolder(printer, job), error);
}

std::vector<int> PreviewStore::Jobs(int printer) const {
    std::lock_guard lock(mutex_);
    std::vector<int> jobs;
    std::error_code error;
    for (const int job : NumberedEntries(PrinterFolder(printer), "job-")) {
        // A folder made by PreparePage has no record until its first entry is written, and is not
        // listed before that.
        if (fs::exists(JobFolder(printer, job) / kRecordName, error)) jobs.push_back(job);
    }
    std::reverse(jobs.begin(), jobs.end());
    return jobs;
}

std::optional<JobInk> PreviewStore::Read(int printer, int job) const {
    std::lock_guard lock(mutex_);
    const fs::path record = JobFolder(printer, job) / kRecordName;
    std::error_code error;
    if (!fs::exists(record, error)) return std::nullopt;
    JobInk ink = ParseJobInk(ReadText(record));
    // Looked up on disk each time, because HoldToSize removes PNGs without rewriting the record.
    for (PageInk& page : ink.pages) page.preview = fs::exists(PagePath(printer, job, page.page), error);
    return ink;
}

void PreviewStore::Sweep(fs::file_time_type now, const std::function<bool(int)>& printerKnown,
                         const std::function<bool(int, int)>& jobKnown) {
    // Held while both callbacks run, so they must not call back into this store's locking methods:
    // the mutex is not recursive.
    std::lock_guard lock(mutex_);
    std::error_code error;
    for (const int printer : NumberedEntries(root_, "printer-")) {
        if (!printerKnown(printer)) {
            fs::remove_all(PrinterFolder(printer), error);
            continue;
        }
        for (const int job : NumberedEntries(PrinterFolder(printer), "job-")) {
            const fs::path folder = JobFolder(printer, job);
            fs::file_time_type written = fs::last_write_time(folder / kRecordName, error);
            // A job without a record is aged by its folder instead. If that fails too, its age is
            // unknown and only jobKnown decides.
            if (error) written = fs::last_write_time(folder, error);
            const bool old = !error && now - written > limits_.maxAge;
            if (old || !jobKnown(printer, job)) fs::remove_all(folder, error);
        }
    }
}

std::uintmax_t PreviewStore::PrinterBytes(int printer) const {
    std::lock_guard lock(mutex_);
    return FolderBytes(PrinterFolder(printer));
}

}  // namespace inkband::printer_app
