#include "raster_callbacks.h"

#include <exception>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "inkband/host_error.h"
#include "job_admission.h"
#include "job_mode.h"
#include "job_options.h"
#include "modes/print_mode.h"
#include "preview_service.h"
#include "printer_driver.h"
#include "raster_job.h"

namespace inkband::printer_app {
namespace {

// What a job keeps between callbacks; PAPPL runs one job's callbacks on one
// thread, and no printer-level callback touches it.
struct JobContext {
    JobContext(JobAdmission jobAdmission, const host::PrintSettings& settings,
               std::unique_ptr<JobPreviews> pagePreviews)
        : admission(std::move(jobAdmission)),
          previews(std::move(pagePreviews)),
          raster(settings, [device = admission.device(), capture = previews.get()](const std::uint8_t* data,
                                                                                    std::size_t length) {
              // One device write per segment of the stream; the preview gets
              // a copy of what the device took.
              if (papplDeviceWrite(device, data, length) < 0) {
                  throw DeviceWriteError("papplDeviceWrite failed");
              }
              if (capture != nullptr) capture->Capture(data, length);
          }) {
        if (previews) {
            raster.SetPageEndedHook([capture = previews.get()](const EndedPage& page) { capture->PageEnded(page); });
        }
    }
    JobAdmission admission;                 // the job's turn on the printer, and its device: left last
    std::unique_ptr<JobPreviews> previews;  // outlives `raster`, whose sink and hook use it
    RasterJob raster;
};

JobContext* ContextOf(pappl_job_t* job) { return static_cast<JobContext*>(papplJobGetData(job)); }

pappl_jreason_t ReasonFor(FailureKind kind) {
    switch (kind) {
        case FailureKind::Document: return PAPPL_JREASON_DOCUMENT_FORMAT_ERROR;
        case FailureKind::Mode: return PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR;
        case FailureKind::Output: break;
    }
    return PAPPL_JREASON_ABORTED_BY_SYSTEM;
}

void ReportFailure(pappl_job_t* job, FailureKind kind, const std::string& message) {
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", message.c_str());
    papplJobSetReasons(job, ReasonFor(kind), PAPPL_JREASON_NONE);
    papplJobSetMessage(job, "%s", message.c_str());
}

bool RasterColourOf(const cups_page_header2_t& header, RasterColour& colour) {
    if (header.cupsBitsPerColor != 8) return false;
    switch (header.cupsColorSpace) {
        case CUPS_CSPACE_SRGB:
        case CUPS_CSPACE_RGB:
        case CUPS_CSPACE_ADOBERGB:
            colour = RasterColour::Rgb;
            return header.cupsBitsPerPixel == 24;
        case CUPS_CSPACE_SW:
        case CUPS_CSPACE_W:
            colour = RasterColour::Grey;
            return header.cupsBitsPerPixel == 8;
        case CUPS_CSPACE_K:
            colour = RasterColour::Black;
            return header.cupsBitsPerPixel == 8;
        default: return false;
    }
}

bool WriteLine(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* /*device*/, unsigned /*y*/,
               const unsigned char* line) {
    JobContext* context = ContextOf(job);
    if (context == nullptr) return false;
    return context->raster.WriteLine(std::span<const std::uint8_t>(line, options->header.cupsBytesPerLine));
}

bool EndPage(pappl_job_t* job, pappl_pr_options_t* /*options*/, pappl_device_t* /*device*/, unsigned /*page*/) {
    JobContext* context = ContextOf(job);
    if (context == nullptr) return false;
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
        auto* context = new JobContext(std::move(admission), settings, JobPreviews::Open(job, settings.codes));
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
    const cups_page_header2_t& header = options->header;
    RasterColour colour = RasterColour::Rgb;
    if (!RasterColourOf(header, colour)) {
        context->raster.Fail(FailureKind::Document,
                             "page " + std::to_string(page) + " is raster of " + std::to_string(header.cupsBitsPerPixel) +
                                 " bits a pixel in colour space " + std::to_string(header.cupsColorSpace) +
                                 "; the printer takes 8-bit grey, black and RGB");
        return false;
    }
    const RasterPage raster{static_cast<int>(header.cupsWidth), static_cast<int>(header.cupsHeight),
                            static_cast<int>(header.HWResolution[0]), static_cast<int>(header.HWResolution[1]),
                            colour};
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
    papplDeviceFlush(context->admission.device());
    if (const std::optional<JobFailure>& failure = context->raster.failure()) {
        ReportFailure(job, failure->kind, failure->message);
        return false;
    }
    if (context->raster.halted()) return EndStoppedJob(job, true);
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
