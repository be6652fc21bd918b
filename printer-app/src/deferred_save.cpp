#include "deferred_save.h"

#include <chrono>
#include <cstring>
#include <optional>

#include "driver/raster_arrivals.h"

namespace inkband::printer_app {
namespace {

// PAPPL's own number, set again to re-arm a put-off save: nothing else sets
// it and it is not part of the saved state.
constexpr std::size_t kMaxSubscriptions = 100;

// Outlive the system: PAPPL's callbacks get their addresses.
std::string gStateFile;
RasterArrivals gArrivals;
// Since when the save is put off (touched by the main loop only). Rasters
// refused one after another keep a record unresolved; the save waits for
// them no longer than this, then takes its chance as PAPPL's own would.
std::optional<RasterArrivals::Clock::time_point> gPutOffSince;
constexpr auto kLongestPutOff = std::chrono::seconds(120);

bool StreamedRaster(const char* format) {
    return format != nullptr && (std::strcmp(format, "image/pwg-raster") == 0 || std::strcmp(format, "image/urf") == 0);
}

// Called with the system's read lock held and often a printer's or job's
// write lock too: it takes none of PAPPL's locks (papplJobGetFormat, GetID
// and the printer's GetID read fields in 1.3.1), only the record's mutex.
void NoteEvent(pappl_system_t* /*system*/, pappl_printer_t* printer, pappl_job_t* job, pappl_event_t event,
               void* /*data*/) {
    if (event != PAPPL_EVENT_JOB_CREATED || job == nullptr || printer == nullptr) return;
    if (!StreamedRaster(papplJobGetFormat(job))) return;
    gArrivals.Arrived(papplPrinterGetID(printer), papplJobGetID(job), RasterArrivals::Clock::now());
}

JobSeen SeenAs(ipp_jstate_t state) {
    switch (state) {
    case IPP_JSTATE_PENDING:
    case IPP_JSTATE_HELD:
        return JobSeen::Waiting;
    case IPP_JSTATE_PROCESSING:
    case IPP_JSTATE_STOPPED:
        return JobSeen::Processing;
    case IPP_JSTATE_COMPLETED:
        return JobSeen::Completed;
    case IPP_JSTATE_CANCELED:
    case IPP_JSTATE_ABORTED:
        break;
    }
    return JobSeen::Ended;
}

void LookAtJob(pappl_job_t* job, void* data) {
    auto& jobs = *static_cast<std::map<int, JobSeen>*>(data);
    if (const auto found = jobs.find(papplJobGetID(job)); found != jobs.end()) found->second = SeenAs(papplJobGetState(job));
}

// Must run holding no lock of PAPPL's: it takes the system's read lock and,
// after letting it go, the printer's, never one inside the other (that is
// the order that hangs against a busy refusal). The jobs are read inside the
// printer's lock, so none is freed under us.
void LookUp(pappl_system_t* system, int printerId, std::map<int, JobSeen>& jobs) {
    pappl_printer_t* printer = papplSystemFindPrinter(system, nullptr, printerId, nullptr);
    if (printer != nullptr) papplPrinterIterateAllJobs(printer, LookAtJob, &jobs, 1, 0);
}

// PAPPL's main loop calls this, holding no lock, at its next wake after a
// change. While a raster may still be refused busy the save is put off: the
// setting changed again makes the loop call back at its next wake (a second
// at most, KeepAwake), until the refusals are over or kLongestPutOff passed.
// Once the loop has stopped, the last call saves whatever is pending.
bool SaveState(pappl_system_t* system, void* path) {
    const auto now = RasterArrivals::Clock::now();
    gArrivals.Resolve(now, [system](int printer, std::map<int, JobSeen>& jobs) { LookUp(system, printer, jobs); });
    const bool force = !papplSystemIsRunning(system) || (gPutOffSince && now - *gPutOffSince >= kLongestPutOff);
    if (!gArrivals.BeginWalk(force)) {
        if (!gPutOffSince) {
            papplLog(system, PAPPL_LOGLEVEL_DEBUG, "Saving the state later: a raster may be refused busy.");
            gPutOffSince = now;
        }
        papplSystemSetMaxSubscriptions(system, kMaxSubscriptions);
        return true;
    }
    gPutOffSince.reset();
    const bool saved = papplSystemSaveState(system, static_cast<const char*>(path));
    gArrivals.EndWalk();
    return saved;
}

// Runs on the main loop with the system's read lock held; takes nothing.
bool KeepAwake(pappl_system_t* /*system*/, void* /*data*/) { return true; }

}  // namespace

void StartStateSaving(pappl_system_t* system, const std::string& stateFile) {
    gStateFile = stateFile;
    papplSystemSetEventCallback(system, NoteEvent, nullptr);
    papplSystemAddTimerCallback(system, 0, 1, KeepAwake, nullptr);
    papplSystemSetSaveCallback(system, SaveState, gStateFile.data());
}

PrinterWalk::PrinterWalk() : began_(gArrivals.BeginWalk()) {}
PrinterWalk::~PrinterWalk() {
    if (began_) gArrivals.EndWalk();
}

}  // namespace inkband::printer_app
