// The server's page previews: its options, the store and the rendering
// thread, each job's capture of the pages it sends, and a timer that logs
// what the renderer did and sweeps the store. The web pages that show them
// are preview_pages.h.
//
// Nothing here may hold a print up: a page's stream is copied as it goes to
// the device and handed to the renderer once the page has ended; when the
// renderer's queue is full the page gets no preview, and that is logged.
// Every page's ink is counted in the ink levels all the same, previews on
// or off (preview_worker.h says how).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <pappl/pappl.h>

#include "inkband/raster_job.h"
#include "inkband/print_settings.h"
#include "previews/page_stream_capture.h"
#include "previews/preview_store.h"
#include "supplies/ink_ledger.h"

namespace inkband::printer_app {

struct PreviewSettings {
    bool enabled = true;
    std::filesystem::path directory;
    StoreLimits limits;
};

// Options (-o NAME=VALUE):
//   preview-directory=DIR  where previews are kept (default: previews in the spool directory)
//   preview-space=SIZE     per printer, in MB or with a K, M or G suffix (default 100M); 0: no previews
//   preview-days=N         days a job's previews are kept at most (default 7)
// Returns nullopt, after a message on stderr, for a bad value.
std::optional<PreviewSettings> PreviewSettingsFrom(int num_options, cups_option_t* options, const std::string& spool);

// For the server, before its printers are loaded: the store (unless
// previews are off), the renderer's thread, which counts every page's ink in
// `ledger`, and the timer.
void StartPreviews(pappl_system_t* system, const PreviewSettings& settings, InkLedger& ledger);
// Once the server has stopped: ends the renderer's thread, once the pages
// still waiting are counted.
void StopPreviews();

// The running store, or null when previews are off.
PreviewStore* RunningPreviewStore();

// One job's previews and ink: the stream of each page as it is sent, handed
// to the renderer when the page ends; at the end, the copies it sent again.
// Used on the job's thread only.
class JobPreviews {
public:
    // Null before StartPreviews and after StopPreviews.
    static std::unique_ptr<JobPreviews> Open(pappl_job_t* job);

    explicit JobPreviews(pappl_job_t* job);
    // Tells the renderer that the job has ended, with its copies.
    ~JobPreviews();
    JobPreviews(const JobPreviews&) = delete;
    JobPreviews& operator=(const JobPreviews&) = delete;

    void Capture(const std::uint8_t* data, std::size_t length) { capture_.Append(data, length); }
    void PageEnded(const host::EndedPage& page) noexcept;
    // What the job sent in all, copies included (RasterJob's pagesPrinted and
    // sheetsPrinted): the copies' ink is their pages' again, the pages taken
    // alike when a job stopped part-way through its copies.
    void SheetsSent(int pages, int sheets) noexcept;

private:
    pappl_job_t* job_;
    int printer_;
    int jobId_;
    double repeats_ = 0;
    PageStreamCapture capture_;
};

}  // namespace inkband::printer_app
