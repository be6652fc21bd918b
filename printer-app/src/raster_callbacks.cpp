#include "raster_callbacks.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "inkband/host_error.h"
#include "inkband/print_modes.h"
#include "inkband/raster_page_check.h"
#include "job_admission.h"
#include "job_mode.h"
#include "job_options.h"
#include "job_output.h"
#include "job_recovery.h"
#include "preview_service.h"
#include "printer_driver.h"
#include "raster_job.h"

namespace inkband::printer_app {
namespace {

// What a job keeps between callbacks; PAPPL runs one job's callbacks on one
// thread, and no printer-level callback touches it.
struct JobContext {
    JobContext(JobAdmission jobAdmission, const host::PrintSettings& settings, std::unique_ptr<JobOutput> jobOutput,
               std::unique_ptr<JobPreviews> pagePreviews)
        : admission(std::move(jobAdmission)),
          output(std::move(jobOutput)),
          previews(std::move(pagePreviews)),
          raster(settings, [out = output.get(), capture = previews.get()](const std::uint8_t* data, std::size_t length) {
              // One device write per segment of the stream; the preview gets
              // a copy of what the device took.
              if (!out->Write(data, length)) throw DeviceWriteError(out->error());
              if (capture != nullptr) capture->Capture(data, length);
          }) {
        if (previews) {
            raster.SetPageEndedHook([capture = previews.get()](const EndedPage& page) { capture->PageEnded(page); });
        }
    }
    JobAdmission admission;                 // the job's turn on the printer, and its device: left last
    std::unique_ptr<JobOutput> output;      // outlives `raster`, whose sink writes to it
    std::unique_ptr<JobPreviews> previews;  // outlives `raster`, whose sink and hook use it
    RasterJob raster;
};

// Null until StartRasterJob has succeeded and again once EndRasterJob has taken the context, so
// each caller checks it.
JobContext* ContextOf(pappl_job_t* job) { return static_cast<JobContext*>(papplJobGetData(job)); }

pappl_jreason_t ReasonFor(FailureKind kind) {
    switch (kind) {
        case FailureKind::Document: return PAPPL_JREASON_DOCUMENT_FORMAT_ERROR;
        case FailureKind::Mode:
        case FailureKind::Memory: return PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR;
        case FailureKind::Output: break;
    }
    return PAPPL_JREASON_ABORTED_BY_SYSTEM;
}

void ReportFailure(pappl_job_t* job, FailureKind kind, const std::string& message) {
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", message.c_str());
    // A cancelled job ends cancelled: the output its cancel stopped is no
    // fault of the system's.
    if (kind == FailureKind::Output && papplJobIsCanceled(job)) return;
    papplJobSetReasons(job, ReasonFor(kind), PAPPL_JREASON_NONE);
    papplJobSetMessage(job, "%s", message.c_str());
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
    // The header's line length may include padding; RasterJob uses the first width * channels
    // bytes and fails the page if there are fewer.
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
    return context->raster.EndPage();
}

}  // namespace

RasterJob* RasterJobOf(pappl_job_t* job) {
    JobContext* context = ContextOf(job);
    return context != nullptr ? &context->raster : nullptr;
}

bool StartRasterJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
    JobAdmission admission = JobAdmission::Admit(job, device);
    if (!admission.admitted()) return false;
    try {
        const JobChoices choices = ChoicesOfJob(job, *options);
        const host::PrintSettings settings = SettingsForJob(choices);
        papplLogJob(job, PAPPL_LOGLEVEL_INFO, "inkband-mode %s: %s, %s dither", choices.mode.c_str(),
                    host::DescribeCodes(settings.codes).c_str(),
                    settings.dither == host::DitherKind::Diffusion ? "error diffusion" : "ordered");
        std::string outputError;
        std::unique_ptr<JobOutput> output = JobOutput::Open(job, admission.device(), outputError);
        if (!output) {
            ReportFailure(job, FailureKind::Output, outputError);
            return false;
        }
        auto* context = new JobContext(std::move(admission), settings, std::move(output),
                                       JobPreviews::Open(job, settings.codes));
        context->raster.SetStopCheck([job] { return JobStopped(job); });
        papplJobSetData(job, context);
        return true;
    } catch (const host::HostError& error) {
        ReportFailure(job, FailureKind::Mode, error.what());
    } catch (const std::exception& error) {
        ReportFailure(job, FailureKind::Output, error.what());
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
        context->raster.Fail(FailureKind::Document, refusal);
        return false;
    }
    const RasterPage& raster = verdict.format;
    if (raster.xDpi != raster.yDpi || (raster.xDpi != 300 && raster.xDpi != 600)) {
        papplLogJob(job, PAPPL_LOGLEVEL_INFO, "Page %u at %dx%d dpi is resampled to %d dpi.", page, raster.xDpi,
                    raster.yDpi, PrinterDpi(raster.xDpi, raster.yDpi));
    }
    return context->raster.StartPage(raster);
}

bool EndRasterJob(pappl_job_t* job, pappl_pr_options_t* /*options*/, pappl_device_t* /*device*/) {
    // PAPPL calls this again after an image job fails; the first call ended it.
    std::unique_ptr<JobContext> context(ContextOf(job));
    if (!context) return false;
    papplJobSetData(job, nullptr);
    const bool finished = context->raster.Finish();
    // A job the shutdown stopped prints again at the next start when its
    // document is kept: the stream it was cut to is not kept. What a reader
    // can take is kept otherwise, also after bad input or a cancel.
    const bool printsAgain =
        context->raster.halted() && !papplJobIsCanceled(job) && KeepDocumentForRestart(job);
    const bool kept = context->raster.streamEnded() && !printsAgain ? context->output->Commit()
                                                                    : (context->output->Discard(), false);
    if (const std::optional<JobFailure>& failure = context->raster.failure()) {
        ReportFailure(job, failure->kind, failure->message);
        return false;
    }
    if (context->raster.halted()) return EndStoppedJob(job, true);
    if (!kept && !printsAgain) {
        ReportFailure(job, FailureKind::Output, context->output->error());
        return false;
    }
    return finished;
}

void SetRasterCallbacks(pappl_pr_driver_data_t& data) {
    data.rstartjob_cb = StartRasterJob;
    data.rstartpage_cb = StartRasterPage;
    data.rwriteline_cb = WriteLine;
    data.rendpage_cb = EndPage;
    data.rendjob_cb = EndRasterJob;
}

}  // namespace inkband::printer_app
