#include "driver/job_recovery.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <cerrno>
#include <dirent.h>
#include <map>
#include <utility>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "deferred_save.h"
#include "driver/job_output.h"

namespace inkband::printer_app {
namespace {

// The state file's job states, as PAPPL saves them (ipp_jstate_t).
constexpr int kPending = IPP_JSTATE_PENDING;
constexpr int kProcessing = IPP_JSTATE_PROCESSING;
constexpr int kAborted = IPP_JSTATE_ABORTED;

struct Options {
    int count = 0;
    cups_option_t* list = nullptr;
    explicit Options(const std::string& text) { count = cupsParseOptions(text.c_str(), 0, &list); }
    ~Options() { cupsFreeOptions(count, list); }
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;
    const char* Get(const char* name) const { return cupsGetOption(name, count, list); }
    void Set(const char* name, const std::string& value) { count = cupsAddOption(name, value.c_str(), count, &list); }
    void Remove(const char* name) { count = cupsRemoveOption(name, count, &list); }
    int Number(const char* name) const {
        const char* value = Get(name);
        return value != nullptr ? std::atoi(value) : 0;
    }
};

// A Job line as PAPPL writes one: each value quoted, '\' and '"' escaped.
std::string JobLine(const Options& options) {
    std::string line = "Job";
    for (int i = 0; i < options.count; ++i) {
        line += std::string(" ") + options.list[i].name + "=\"";
        for (const char* c = options.list[i].value; *c != '\0'; ++c) {
            if (*c == '\\' || *c == '"') line += '\\';
            line += *c;
        }
        line += '"';
    }
    return line;
}

bool IsFile(const char* path) {
    struct stat info{};
    return path != nullptr && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// The job's spooled document is there, or its second name that the job's
// output kept when a shutdown stopped it (job_output.h) is back in place.
bool HasDocument(const char* path) {
    if (path == nullptr) return false;
    const std::string kept = std::string(path) + kKeptSuffix;
    if (!IsFile(path) && IsFile(kept.c_str())) std::rename(kept.c_str(), path);
    unlink(kept.c_str());
    return IsFile(path);
}

// PAPPL keeps a pending job's options in SPOOL/pPPPPPjJJJJJJJJJ-NAME.ipp and
// drops the job at loading without them.
bool HasSavedOptions(const std::string& spool, int printerId, int jobId) {
    char prefix[32];
    std::snprintf(prefix, sizeof(prefix), "p%05dj%09d-", printerId, jobId);
    DIR* folder = opendir(spool.c_str());
    if (folder == nullptr) return false;
    bool found = false;
    while (const dirent* entry = readdir(folder)) {
        const std::size_t length = std::strlen(entry->d_name);
        if (std::strncmp(entry->d_name, prefix, std::strlen(prefix)) == 0 && length > 4 &&
            std::strcmp(entry->d_name + length - 4, ".ipp") == 0) {
            found = true;
            break;
        }
    }
    closedir(folder);
    return found;
}

// The documents kept for jobs a shutdown stopped, by (printer, job), from
// the spooled names SPOOL/pPPPPPjJJJJJJJJJ-NAME.EXT + kKeptSuffix.
std::map<std::pair<int, int>, std::string> KeptDocuments(const std::string& spool) {
    std::map<std::pair<int, int>, std::string> kept;
    DIR* folder = opendir(spool.c_str());
    if (folder == nullptr) return kept;
    const std::size_t suffixLength = std::strlen(kKeptSuffix);
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        int printerId = 0;
        int jobId = 0;
        if (name.size() <= suffixLength || name.compare(name.size() - suffixLength, suffixLength, kKeptSuffix) != 0 ||
            std::sscanf(name.c_str(), "p%5dj%9d-", &printerId, &jobId) != 2) {
            continue;
        }
        const std::string original = spool + "/" + name.substr(0, name.size() - suffixLength);
        if (original.size() > 4 && original.compare(original.size() - 4, 4, ".ipp") == 0) {
            // The job's options go back under their own name, for PAPPL to load.
            if (!IsFile(original.c_str())) std::rename((spool + "/" + name).c_str(), original.c_str());
        } else {
            kept[{printerId, jobId}] = original;
        }
    }
    closedir(folder);
    return kept;
}

void RemoveFilesEndingIn(const std::string& folder, const char* suffix) {
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return;
    const std::size_t suffixLength = std::strlen(suffix);
    while (const dirent* entry = readdir(listing)) {
        const std::size_t length = std::strlen(entry->d_name);
        if (length > suffixLength && std::strcmp(entry->d_name + length - suffixLength, suffix) == 0) {
            unlink((folder + "/" + entry->d_name).c_str());
        }
    }
    closedir(listing);
}

void CleanOutputs(pappl_printer_t* printer, void* data) {
    const auto& jobs = *static_cast<const std::vector<InterruptedJob>*>(data);
    const char* uriText = papplPrinterGetDeviceURI(printer);
    const std::string uri = uriText != nullptr ? uriText : "";
    const std::string folder = OutputFolderOf(uri.c_str());
    if (folder.empty()) return;
    RemoveFilesEndingIn(folder, kPartialSuffix);
    for (const InterruptedJob& job : jobs) {
        if (job.printerId != papplPrinterGetID(printer)) continue;
        // PAPPL's open truncated it when the job started; it holds nothing.
        const std::string file = OutputFileOf(uri.c_str(), job.name.c_str());
        struct stat info{};
        if (!file.empty() && stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) {
            unlink(file.c_str());
        }
    }
}

void NoteInterrupted(pappl_system_t* system, const InterruptedJob& interrupted) {
    pappl_printer_t* printer = papplSystemFindPrinter(system, nullptr, interrupted.printerId, nullptr);
    pappl_job_t* job = printer != nullptr ? papplPrinterFindJob(printer, interrupted.jobId) : nullptr;
    if (job == nullptr) return;
    papplJobSetMessage(job, "%s",
                       interrupted.printsAgain
                           ? "the server stopped while this job printed; it prints again from the start"
                           : "the server stopped while this job printed, and its document was not kept");
}

void FirstActiveJob(pappl_job_t* job, void* data) {
    int& id = *static_cast<int*>(data);
    if (id == 0) id = papplJobGetID(job);
}

// What PAPPL does when a job arrives: papplJobRelease looks at the printer's
// queue (a job that is not held is left as it is), and a stopped printer
// stays stopped.
void LookAtQueue(pappl_printer_t* printer, void* /*data*/) {
    int id = 0;
    papplPrinterIterateActiveJobs(printer, FirstActiveJob, &id, 1, 1);
    if (pappl_job_t* job = id != 0 ? papplPrinterFindJob(printer, id) : nullptr) papplJobRelease(job, nullptr);
}

bool WakeSystem(pappl_system_t* system, void* data) {
    bool& queuesSeen = *static_cast<bool*>(data);
    // Not while a streamed raster may be refused busy (raster_arrivals.h):
    // the walk takes printers' locks under the system's.
    if (queuesSeen) return true;
    if (const PrinterWalk walk; walk) {
        queuesSeen = true;
        papplSystemIteratePrinters(system, LookAtQueue, nullptr);
    }
    return true;
}

}  // namespace

bool KeepDocumentForRestart(pappl_job_t* job) {
    const char* document = papplJobGetFilename(job);
    if (!IsFile(document)) return false;
    // PAPPL names the job's options file as its document, with .ipp for the
    // extension, and removes it once the job has ended; the job is loaded
    // pending only with it. It is there once PAPPL has saved its state since
    // the job came (the system's loop wakes every second, RecoverJobs).
    const std::string path = document;
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const std::string options = path.substr(0, dot) + ".ipp";
    if (!IsFile(options.c_str())) return false;
    const auto keep = [](const std::string& file) {
        return link(file.c_str(), (file + kKeptSuffix).c_str()) == 0 || errno == EEXIST;
    };
    return keep(options) && keep(path);
}

std::vector<InterruptedJob> RecoverStateFile(const std::string& stateFile, const std::string& spoolDirectory) {
    std::vector<InterruptedJob> interrupted;
    std::ifstream in(stateFile);
    if (!in) return interrupted;
    std::ostringstream rewritten;
    std::string line;
    int printerId = 0;
    const std::map<std::pair<int, int>, std::string> kept = KeptDocuments(spoolDirectory);
    while (std::getline(in, line)) {
        if (line.rfind("<Printer ", 0) == 0) {
            const std::size_t end = line.rfind('>');
            const Options printer(line.substr(9, end == std::string::npos ? std::string::npos : end - 9));
            printerId = printer.Number("id");
        } else if (line.rfind("Job ", 0) == 0) {
            Options job(line.substr(4));
            const auto stopped = kept.find({printerId, job.Number("id")});
            if (job.Number("state") == kAborted && stopped != kept.end() && !job.Get("filename")) {
                // Stopped by the shutdown: its kept document is put back.
                job.Set("filename", stopped->second);
                job.Set("state", std::to_string(kProcessing));
            }
            if (job.Number("state") == kProcessing && job.Number("id") > 0) {
                InterruptedJob entry{printerId, job.Number("id"), job.Get("name") != nullptr ? job.Get("name") : "",
                                     false};
                entry.printsAgain = HasDocument(job.Get("filename")) &&
                                    HasSavedOptions(spoolDirectory, entry.printerId, entry.jobId);
                if (entry.printsAgain) {
                    job.Set("state", std::to_string(kPending));
                    job.Remove("processing");
                    job.Remove("completed");
                    job.Remove("imcompleted");
                    job.Set("state_reasons", "0");
                } else {
                    job.Set("state", std::to_string(kAborted));
                    job.Set("state_reasons", std::to_string(job.Number("state_reasons") | PAPPL_JREASON_ABORTED_BY_SYSTEM));
                    job.Set("completed", std::to_string(static_cast<long>(std::time(nullptr))));
                }
                line = JobLine(job);
                interrupted.push_back(entry);
            }
        }
        rewritten << line << '\n';
    }
    in.close();
    // Documents kept for jobs that are not pending again are not needed.
    RemoveFilesEndingIn(spoolDirectory, kKeptSuffix);
    if (interrupted.empty()) return interrupted;
    // The old state stays whole until the new one is.
    const std::string temporary = stateFile + kPartialSuffix;
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << rewritten.str();
        out.flush();
        if (!out) {
            unlink(temporary.c_str());
            return {};
        }
    }
    if (std::rename(temporary.c_str(), stateFile.c_str()) != 0) {
        unlink(temporary.c_str());
        return {};
    }
    return interrupted;
}

void RecoverJobs(pappl_system_t* system, const std::vector<InterruptedJob>& jobs) {
    for (const InterruptedJob& job : jobs) {
        papplLog(system, PAPPL_LOGLEVEL_WARN, "Job %d was printing when the server stopped: %s.", job.jobId,
                 job.printsAgain ? "printing it again" : "aborted, its document was not kept");
        NoteInterrupted(system, job);
    }
    std::vector<InterruptedJob> copy = jobs;
    papplSystemIteratePrinters(system, CleanOutputs, &copy);
    static bool queuesSeen = false;
    papplSystemAddTimerCallback(system, 0, 1, WakeSystem, &queuesSeen);
}

}  // namespace inkband::printer_app
