#include "driver/document_filter.h"

#include <memory>
#include <optional>
#include <string>
#include <fcntl.h>
#include <unistd.h>

#include "driver/job_admission.h"
#include "driver/job_options.h"
#include "driver/job_output.h"
#include "driver/page_memory.h"
#include "driver/raster_callbacks.h"
#include "inkband/readers/format_sniffing.h"
#include "inkband/document_job.h"
#include "inkband/raster_job.h"
#include "inkband/read_error_codes.h"

namespace inkband::printer_app {
namespace {

// The document's plan (its pages, colour and mode) is made before the
// output is opened, so that a document that cannot be read leaves no file.
bool PrintDocument(pappl_job_t* job, const pappl_pr_options_t& options, pappl_device_t* device) {
    // PAPPL's scheduler may start a job whose document it has already let go
    // (a job cancelled or ended as the start is made): nothing to print.
    const char* filename = papplJobGetFilename(job);
    if (filename == nullptr) {
        papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "The job has no document to print.");
        papplJobSetReasons(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, PAPPL_JREASON_NONE);
        papplJobSetMessage(job, "%s", "the job has no document to print");
        return false;
    }
    std::optional<host::DocumentJobPlan> plan;
    try {
        // The job's message is read by whoever printed: it names the
        // document, not the spool file's path.
        plan = host::PlanDocumentJob(TicketOfJob(job, options, JobPaper::Always), {filename},
                                     {"the document"});
    } catch (const host::HostError& error) {
        const host::FailureKind kind =
            error.code() == host::kExitBadMode ? host::FailureKind::Mode : host::FailureKind::Document;
        ReportFailure(job, host::JobFailure{kind, error.what(), error.code(),
                                            host::JobReasonForExitCode(error.code(), host::JobStateReason(kind))});
        // Nor the empty file PAPPL's device open made for the job.
        std::string ignored;
        if (std::unique_ptr<JobOutput> output = JobOutput::Open(job, device, ignored)) output->Discard();
        return false;
    }
    // A colour profile the page cannot use is the job log's to tell.
    plan->warn = [job](const std::string& message) { papplLogJob(job, PAPPL_LOGLEVEL_WARN, "%s", message.c_str()); };
    if (!StartRasterJob(job, plan->ticket, plan->rasterSetup(), device)) return false;
    host::RasterJob& raster = *RasterJobOf(job);
    host::PrintDocumentPages(*plan, &raster, PageMemoryFromBudget(kJobMemoryPatience, [job] { return JobStopped(job); }));
    papplJobSetImpressions(job, raster.pagesPrinted() * plan->ticket.copies);
    int sheets = 0;
    const bool printed = EndRasterJob(job, &sheets);
    papplJobSetImpressionsCompleted(job, sheets);
    return printed;
}

bool DocumentFilter(pappl_job_t* job, pappl_device_t* device, void* /*data*/) {
    const JobAdmission admission = JobAdmission::Admit(job, device);
    if (!admission.admitted()) return false;
    pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 0, true);
    if (options == nullptr) return false;
    const bool printed = PrintDocument(job, *options, admission.device());
    papplJobDeletePrintOptions(options);
    return printed;
}

// PAPPL streams PWG and Apple raster from the client's request; its
// scheduler may start such a job from the spool as well, on a thread of its
// own, while the request prints it. That start comes here (without a filter
// PAPPL would abort the job the request is printing) and is parked.
bool SpooledRaster(pappl_job_t* job, pappl_device_t* /*device*/, void* /*data*/) {
    if (papplJobGetFilename(job) == nullptr) ParkForGood(job);
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "A raster is printed as it arrives, not from a file.");
    papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR, PAPPL_JREASON_NONE);
    papplJobSetMessage(job, "%s", "a raster is printed as it arrives, not from a file");
    return false;
}

// PAPPL's own auto-typing of application/octet-stream knows PDF, PNG, JPEG
// (not every JPEG marker), PWG and Apple raster; this is asked for what it
// does not know, while the request is read. A format the printer lists
// comes back as its type; PNM, which it does not list, as
// application/octet-stream, whose filter prints it. Content of no known
// format comes back as no type at all: PAPPL then refuses the request
// before it makes a job (document_format_refusal.cpp gives the refusal its
// status), so nothing is spooled, aborted or written for it.
const char* SniffedType(const unsigned char* header, std::size_t size, void* /*data*/) {
    const std::optional<host::DocumentFormat> format = host::SniffFormat(header, size);
    if (!format) return nullptr;
    if (*format == host::DocumentFormat::Pnm) return "application/octet-stream";
    return host::MediaType(*format);
}

}  // namespace

void AddDocumentFilters(pappl_system_t* system) {
    // application/octet-stream: a document whose client did not know its
    // type, read by its content (PNM among them).
    for (const char* format :
         {"application/pdf", "image/png", "image/jpeg", "image/tiff", "application/octet-stream"}) {
        papplSystemAddMIMEFilter(system, format, kStreamFormat, DocumentFilter, nullptr);
    }
    // Formats PAPPL lists anyway: what the printer offers stays the same.
    for (const char* format : {"image/pwg-raster", "image/urf"}) {
        papplSystemAddMIMEFilter(system, format, kStreamFormat, SpooledRaster, nullptr);
    }
    papplSystemSetMIMECallback(system, SniffedType, nullptr);
}

bool PrintStreamFile(pappl_job_t* job, pappl_pr_options_t* /*options*/, pappl_device_t* handed) {
    const JobAdmission admission = JobAdmission::Admit(job, handed);
    if (!admission.admitted()) return false;
    std::string outputError;
    std::unique_ptr<JobOutput> output = JobOutput::Open(job, admission.device(), outputError);
    const int fd = output ? open(papplJobGetFilename(job), O_RDONLY | O_CLOEXEC) : -1;
    if (output && fd < 0) {
        papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "Unable to open the job file.");
        return false;
    }
    unsigned char buffer[65536];
    ssize_t bytes = 0;
    bool written = output != nullptr;
    // A stream made elsewhere cannot be ended cleanly part-way: a cancel
    // cuts it, as the user asked; a shutdown lets the copy, a file's length
    // at disk speed, finish.
    while (written && !papplJobIsCanceled(job) && (bytes = read(fd, buffer, sizeof(buffer))) > 0) {
        written = output->Write(buffer, static_cast<std::size_t>(bytes));
    }
    if (fd >= 0) close(fd);
    // A stream cut short is not kept: it holds no complete page.
    const bool complete = written && bytes == 0 && !papplJobIsCanceled(job);
    if (output && !complete) output->Discard();
    if (complete && output->Commit()) return true;
    if (papplJobIsCanceled(job)) return false;
    papplJobSetReasons(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, PAPPL_JREASON_NONE);
    const std::string message = !output ? outputError : bytes < 0 ? "the job file could not be read" : output->error();
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", message.c_str());
    papplJobSetMessage(job, "%s", message.c_str());
    return false;
}

}  // namespace inkband::printer_app
