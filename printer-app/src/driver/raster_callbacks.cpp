#include "driver/raster_callbacks.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "driver/job_admission.h"
#include "driver/job_options.h"
#include "driver/job_output.h"
#include "driver/job_recovery.h"
#include "driver/printer_driver.h"
#include "inkband/host_error.h"
#include "inkband/print_modes.h"
#include "inkband/raster_page_check.h"
#include "inkband/read_error_codes.h"
#include "previews/preview_service.h"

namespace inkband::printer_app {
namespace {

// What a job keeps between callbacks; PAPPL runs one job's callbacks on one
// thread, and no printer-level callback touches it.
// One device write per segment of the stream.
void WriteToDevice(JobOutput& output, const std::uint8_t* data, std::size_t length) {
    if (!output.Write(data, length)) throw host::OutputWriteError("the device could not be written: " + output.error());
}

host::RasterJobSetup WithCopiesToDevice(host::RasterJobSetup setup, JobOutput* output) {
    // Copies sent again are the device's alone: the previews have their page.
    setup.copySink = [output](const std::uint8_t* data, std::size_t length) { WriteToDevice(*output, data, length); };
    return setup;
}

struct JobContext {
    JobContext(JobAdmission jobAdmission, const host::JobTicket& ticket, const host::RasterJobSetup& setup,
               std::unique_ptr<JobOutput> jobOutput, std::unique_ptr<JobPreviews> pagePreviews)
        : admission(std::move(jobAdmission)),
          output(std::move(jobOutput)),
          previews(std::move(pagePreviews)),
          raster(ticket,
                 [out = output.get(), capture = previews.get()](const std::uint8_t* data, std::size_t length) {
                     // The preview gets a copy of what the device took.
                     WriteToDevice(*out, data, length);
                     if (capture != nullptr) capture->Capture(data, length);
                 },
                 WithCopiesToDevice(setup, output.get())) {
        if (previews) {
            raster.SetPageEndedHook([capture = previews.get()](const host::EndedPage& page) { capture->PageEnded(page); });
        }
    }
    JobAdmission admission;                 // the job's turn on the printer, and its device: left last
    std::unique_ptr<JobOutput> output;      // outlives `raster`, whose sink writes to it
    std::unique_ptr<JobPreviews> previews;  // outlives `raster`, whose sink and hook use it
    host::RasterJob raster;
};

JobContext* ContextOf(pappl_job_t* job) { return static_cast<JobContext*>(papplJobGetData(job)); }

void LogMode(pappl_job_t* job, const host::PrintSettings& settings) {
    papplLogJob(job, PAPPL_LOGLEVEL_INFO, "inkband-mode %s: %s, %s dither", ModeNameOfJob(job).c_str(),
                host::DescribeCodes(settings.codes).c_str(),
                settings.dither == host::DitherKind::Diffusion ? "error diffusion" : "ordered");
}

// The job-state-reasons keyword as PAPPL's bit. PAPPL has no bit for
// document-access-error (a spool file the server cannot read is the system's
// fault to whoever printed), nor for any other keyword.
pappl_jreason_t ReasonBit(const char* keyword) {
    using namespace host::job_reason;
    const std::string_view reason = keyword != nullptr ? keyword : kAbortedBySystem;
    if (reason == kDocumentFormatError) return PAPPL_JREASON_DOCUMENT_FORMAT_ERROR;
    if (reason == kDocumentUnprintableError) return PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR;
    if (reason == kDocumentPasswordError) return PAPPL_JREASON_DOCUMENT_PASSWORD_ERROR;
    return PAPPL_JREASON_ABORTED_BY_SYSTEM;
}

// PAPPL copies the client's page header into options->header only when it
// has 8 bits a pixel or more. A raster of fewer (1-bit sGray) reaches
// rstartpage with PAPPL's own header for the job, an A4 page of 8-bit
// pixels, while the rows it then hands over are the client's bits. That
// header is byte for byte the one papplJobCreatePrintOptions makes for the
// job (PAPPL made it so for this page, with the job's impressions and "not
// colour", as a header of 8 bits or fewer asks).
bool HoldsPapplsOwnHeader(pappl_job_t* job, const cups_page_header2_t& header) {
    pappl_pr_options_t* own =
        papplJobCreatePrintOptions(job, static_cast<unsigned>(std::max(papplJobGetImpressions(job), 0)), false);
    if (own == nullptr) return false;
    const bool same = std::memcmp(&own->header, &header, sizeof header) == 0;
    papplJobDeletePrintOptions(own);
    return same;
}

// Why the page cannot be printed, or empty.
std::string PageRefusal(pappl_job_t* job, const cups_page_header2_t& header, unsigned page,
                        host::RasterPageVerdict& verdict) {
    if (HoldsPapplsOwnHeader(job, header)) {
        return "page " + std::to_string(page) + " has fewer than 8 bits a pixel; the printer takes 8 bits a colour";
    }
    verdict = host::CheckRasterPage(host::RasterHeaderOf(header), static_cast<int>(page), host::kPrinterAppSpaces);
    return verdict.refusal;
}

bool WriteLine(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* /*device*/, unsigned /*y*/,
               const unsigned char* line) {
    JobContext* context = ContextOf(job);
    if (context == nullptr) return false;
    return context->raster.WriteLine(std::span<const std::uint8_t>(line, options->header.cupsBytesPerLine));
}

bool EndPage(pappl_job_t* job, pappl_pr_options_t* /*options*/, pappl_device_t* /*device*/, unsigned page) {
    JobContext* context = ContextOf(job);
    if (context == nullptr) return false;
    // Said before the white is made, which can take seconds on a long page,
    // so that the log shows what the job is doing meanwhile.
    if (const int missing = context->raster.linesMissing(); missing > 0 && !context->raster.failure() && !context->raster.halted()) {
        papplLogJob(job, PAPPL_LOGLEVEL_WARN, "Page %u ended %d lines short; the rest of the page is printed white.",
                    page, missing);
    }
    // A cancelled job's page ends where the cancel stopped it. PAPPL marks a
    // job whose page callback fails aborted, over the canceled state its
    // Cancel-Job may already have set (a streamed raster not yet processing
    // when the cancel came), so a cancel is never a failure here.
    return context->raster.EndPage() || JobCancelled(job);
}

}  // namespace

host::RasterJob* RasterJobOf(pappl_job_t* job) {
    JobContext* context = ContextOf(job);
    return context != nullptr ? &context->raster : nullptr;
}

bool StartRasterJob(pappl_job_t* job, const host::JobTicket& ticket, const host::RasterJobSetup& setup,
                    pappl_device_t* device) {
    JobAdmission admission = JobAdmission::Admit(job, device);
    if (!admission.admitted()) return false;
    try {
        std::string outputError;
        std::unique_ptr<JobOutput> output = JobOutput::Open(job, admission.device(), outputError);
        if (!output) {
            ReportFailure(job, host::FailureKind::Output, outputError);
            return false;
        }
        if (setup.settings) LogMode(job, *setup.settings);
        auto* context = new JobContext(std::move(admission), ticket, setup, std::move(output), JobPreviews::Open(job));
        context->raster.SetStopCheck([job] { return JobStopped(job); });
        papplJobSetData(job, context);
        return true;
    } catch (const std::exception& error) {
        ReportFailure(job, host::FailureKind::Output, error.what());
    }
    return false;
}

bool StartRasterJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
    try {
        return StartRasterJob(job, TicketOfJob(job, *options, JobPaper::WhenAsked), host::RasterJobSetup{}, device);
    } catch (const host::HostError& error) {
        ReportFailure(job, host::FailureKind::Mode, error.what());
    }
    return false;
}

bool StartRasterPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* /*device*/, unsigned page) {
    JobContext* context = ContextOf(job);
    if (context == nullptr) return false;
    // Checked before PAPPL's row loops run: a refusal here ends the job at
    // once, where a page of 2 147 483 647 declared rows would otherwise be
    // read (and completed) row by row.
    host::RasterPageVerdict verdict;
    const std::string refusal = PageRefusal(job, options->header, page, verdict);
    if (!refusal.empty()) {
        context->raster.Fail(host::FailureKind::Document, refusal);
        return false;
    }
    const host::RasterPage& raster = verdict.format;
    if (raster.xDpi != raster.yDpi || (raster.xDpi != 300 && raster.xDpi != 600)) {
        papplLogJob(job, PAPPL_LOGLEVEL_INFO, "Page %u at %dx%d dpi is resampled to %d dpi.", page, raster.xDpi,
                    raster.yDpi, host::RasterPrinterDpi(raster.xDpi, raster.yDpi));
    }
    const bool started = context->raster.StartPage(raster);
    // A raster's mode is decided by its first page.
    if (started && page == 1 && context->raster.settings()) LogMode(job, *context->raster.settings());
    return started || JobCancelled(job);
}

bool EndRasterJob(pappl_job_t* job, pappl_pr_options_t* /*options*/, pappl_device_t* /*device*/) {
    return EndRasterJob(job, nullptr);
}

bool EndRasterJob(pappl_job_t* job, int* sheetsPrinted) {
    // PAPPL calls this again after an image job fails; the first call ended it.
    std::unique_ptr<JobContext> context(ContextOf(job));
    if (!context) return false;
    papplJobSetData(job, nullptr);
    const bool finished = context->raster.Finish();
    if (sheetsPrinted != nullptr) *sheetsPrinted = context->raster.sheetsPrinted();
    // The copies' ink counts in the ink levels too.
    if (context->previews) context->previews->SheetsSent(context->raster.pagesPrinted(), context->raster.sheetsPrinted());
    // A job the shutdown stopped prints again at the next start when its
    // document is kept: the stream it was cut to is not kept. What a reader
    // can take is kept otherwise, also after bad input or a cancel.
    const bool printsAgain =
        context->raster.halted() && !papplJobIsCanceled(job) && KeepDocumentForRestart(job);
    // A job that failed before its first page (a page the mode cannot
    // print, say) leaves no empty file behind.
    const bool nothingPrinted = context->raster.failure() && context->raster.pagesPrinted() == 0;
    const bool kept = context->raster.streamEnded() && !printsAgain && !nothingPrinted
                          ? context->output->Commit()
                          : (context->output->Discard(), false);
    // Cancelled: PAPPL ends the job canceled unless a callback fails.
    if (JobCancelled(job)) return true;
    if (const std::optional<host::JobFailure>& failure = context->raster.failure()) {
        ReportFailure(job, *failure);
        return false;
    }
    if (context->raster.halted()) return EndStoppedJob(job, true);
    if (!kept && !printsAgain) {
        ReportFailure(job, host::FailureKind::Output, context->output->error());
        return false;
    }
    return finished;
}

void ReportFailure(pappl_job_t* job, const host::JobFailure& failure) {
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", failure.message.c_str());
    // A cancelled job ends cancelled: the output its cancel stopped is no
    // fault of the system's.
    if (failure.kind == host::FailureKind::Output && papplJobIsCanceled(job)) return;
    papplJobSetReasons(job, ReasonBit(failure.reason), PAPPL_JREASON_NONE);
    papplJobSetMessage(job, "%s", failure.message.c_str());
}

void ReportFailure(pappl_job_t* job, host::FailureKind kind, const std::string& message) {
    ReportFailure(job, host::JobFailure{kind, message});
}

void SetRasterCallbacks(pappl_pr_driver_data_t& data) {
    data.rstartjob_cb = StartRasterJob;
    data.rstartpage_cb = StartRasterPage;
    data.rwriteline_cb = WriteLine;
    data.rendpage_cb = EndPage;
    data.rendjob_cb = EndRasterJob;
}

}  // namespace inkband::printer_app
