#include "previews/preview_service.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <system_error>
#include <utility>
#include <vector>

#include "deferred_save.h"
#include "previews/preview_worker.h"
#include "size_option.h"

namespace inkband::printer_app {
namespace {

constexpr const char* kAppName = "inkband-printer-app";
// The store is swept of removed jobs and printers and of old previews this often.
constexpr int kSweepSeconds = 30;
// A job copies a page's stream up to pageStreamBytes; the queue takes what fits.
constexpr QueueLimits kQueueLimits{};

struct Previews {
    std::unique_ptr<PreviewStore> store;  // null when previews are off
    std::unique_ptr<PreviewWorker> worker;
    int ticks = 0;
};

// Set before the server runs and reset after it stopped; read by the job,
// client and timer threads in between.
std::unique_ptr<Previews> gPreviews;

bool PrinterKnown(pappl_system_t* system, int printer) {
    return papplSystemFindPrinter(system, nullptr, printer, nullptr) != nullptr;
}

bool JobKnown(pappl_system_t* system, int printer, int job) {
    pappl_printer_t* found = papplSystemFindPrinter(system, nullptr, printer, nullptr);
    return found != nullptr && papplPrinterFindJob(found, job) != nullptr;
}

// Runs on the server's main loop: what the renderer did goes to the log,
// and every kSweepSeconds the store drops what the server no longer has.
bool PreviewTimer(pappl_system_t* system, void* /*data*/) {
    Previews* previews = gPreviews.get();
    if (previews == nullptr) return false;
    for (const PreviewMessage& message : previews->worker->TakeMessages()) {
        papplLog(system, message.problem ? PAPPL_LOGLEVEL_WARN : PAPPL_LOGLEVEL_INFO, "Preview: %s", message.text.c_str());
    }
    // The walk takes each printer's lock under the system's read lock, which
    // timers run with: not while a streamed raster may be refused busy
    // (driver/raster_arrivals.h); it is made up for at the first tick after.
    if (previews->store && ++previews->ticks >= kSweepSeconds) {
        if (const PrinterWalk walk; walk) {
            previews->ticks = 0;
            previews->store->Sweep(
                std::filesystem::file_time_type::clock::now(),
                [system](int printer) { return PrinterKnown(system, printer); },
                [system](int printer, int job) { return JobKnown(system, printer, job); });
        }
    }
    return true;
}

}  // namespace

std::optional<PreviewSettings> PreviewSettingsFrom(int num_options, cups_option_t* options, const std::string& spool) {
    PreviewSettings settings;
    const char* directory = cupsGetOption("preview-directory", num_options, options);
    settings.directory = directory != nullptr ? std::filesystem::path(directory) : std::filesystem::path(spool) / "previews";
    if (const char* space = cupsGetOption("preview-space", num_options, options)) {
        const std::optional<std::uintmax_t> bytes = ParseSizeOption(space);
        if (!bytes) {
            std::fprintf(stderr, "%s: bad preview-space '%s': a size in MB, or with K, M or G (0: no previews)\n",
                         kAppName, space);
            return std::nullopt;
        }
        settings.limits.bytesPerPrinter = *bytes;
        settings.enabled = *bytes > 0;
    }
    if (const char* days = cupsGetOption("preview-days", num_options, options)) {
        char* end = nullptr;
        const long value = std::strtol(days, &end, 10);
        if (end == days || *end != '\0' || value < 1 || value > 3650) {
            std::fprintf(stderr, "%s: bad preview-days '%s': 1 to 3650\n", kAppName, days);
            return std::nullopt;
        }
        settings.limits.maxAge = std::chrono::hours(24 * value);
    }
    return settings;
}

void StartPreviews(pappl_system_t* system, const PreviewSettings& settings, InkLedger& ledger) {
    auto previews = std::make_unique<Previews>();
    if (settings.enabled) {
        std::error_code error;
        std::filesystem::create_directories(settings.directory, error);
        if (error) {
            // Every page will say so in the log too; printing is not held up.
            papplLog(system, PAPPL_LOGLEVEL_WARN, "Preview: cannot create '%s': %s", settings.directory.c_str(),
                     error.message().c_str());
        }
        previews->store = std::make_unique<PreviewStore>(settings.directory, settings.limits);
    }
    previews->worker = std::make_unique<PreviewWorker>(previews->store.get(), ledger, kQueueLimits);
    gPreviews = std::move(previews);
    papplSystemAddTimerCallback(system, std::time(nullptr) + 1, 1, PreviewTimer, nullptr);
}

void StopPreviews() {
    if (gPreviews) gPreviews->worker->Stop();
    gPreviews.reset();
}

PreviewStore* RunningPreviewStore() { return gPreviews ? gPreviews->store.get() : nullptr; }

std::unique_ptr<JobPreviews> JobPreviews::Open(pappl_job_t* job) {
    if (!gPreviews) return nullptr;
    return std::make_unique<JobPreviews>(job);
}

JobPreviews::JobPreviews(pappl_job_t* job)
    : job_(job),
      printer_(papplPrinterGetID(papplJobGetPrinter(job))),
      jobId_(papplJobGetID(job)),
      capture_(kQueueLimits.pageStreamBytes) {}

JobPreviews::~JobPreviews() {
    if (!gPreviews) return;
    SentPage ended;
    ended.printer = printer_;
    ended.job = jobId_;
    ended.jobEnded = true;
    ended.repeats = repeats_;
    try {
        gPreviews->worker->Submit(std::move(ended));
    } catch (const std::exception&) {
        // Out of memory for a note: the job's copies go uncounted.
    }
}

void JobPreviews::SheetsSent(int pages, int sheets) noexcept {
    repeats_ = pages > 0 && sheets > pages ? static_cast<double>(sheets - pages) / pages : 0;
}

void JobPreviews::PageEnded(const host::EndedPage& page) noexcept {
    try {
        std::optional<std::vector<std::uint8_t>> stream = capture_.TakePage();
        SentPage sent;
        sent.printer = printer_;
        sent.job = jobId_;
        sent.page = page.number;
        sent.width = page.width;
        sent.height = page.height;
        sent.dpi = page.dpi;
        sent.codes = page.codes;
        const bool previews = gPreviews->store != nullptr;
        if (!stream) {
            papplLogJob(job_, PAPPL_LOGLEVEL_WARN, "Page %d: %s its stream is larger than a preview takes.",
                        page.number, previews ? "no preview and its ink is not counted in the ink levels:"
                                              : "its ink is not counted in the ink levels:");
            if (!previews) return;
            sent.missing = MissingReason::TooLarge;
        } else {
            sent.stream = std::move(*stream);
        }
        if (!gPreviews->worker->Submit(std::move(sent)) && previews) {
            papplLogJob(job_, PAPPL_LOGLEVEL_WARN, "Page %d: no preview, the preview queue is full.", page.number);
        }
    } catch (const std::exception& error) {
        papplLogJob(job_, PAPPL_LOGLEVEL_WARN, "Page %d: no preview: %s", page.number, error.what());
    }
}

}  // namespace inkband::printer_app
