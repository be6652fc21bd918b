#include "document_filter.h"

#include <memory>
#include <optional>
#include <string>
#include <fcntl.h>
#include <unistd.h>

#include "document_pages.h"
#include "inkband/readers/format_sniffing.h"
#include "job_admission.h"
#include "job_options.h"
#include "job_output.h"
#include "raster_callbacks.h"
#include "raster_job.h"

namespace inkband::printer_app {
namespace {

bool DocumentFilter(pappl_job_t* job, pappl_device_t* device, void* /*data*/) {
    const JobAdmission admission = JobAdmission::Admit(job, device);
    if (!admission.admitted()) return false;
    // The file's own format decides, whatever the client declared: a document
    // sent as application/octet-stream prints as what it is.
    const bool pdf = host::SniffFileFormat(papplJobGetFilename(job)) == host::DocumentFormat::Pdf;
    pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 0, true);
    if (options == nullptr) return false;
    bool printed = false;
    if (StartRasterJob(job, options, admission.device())) {
        const int pages = PrintDocumentPages(papplJobGetFilename(job), PaperOfJob(*options, pdf), *RasterJobOf(job),
                                             [job] { return JobStopped(job); });
        papplJobSetImpressions(job, pages);
        papplJobSetImpressionsCompleted(job, pages);
        printed = EndRasterJob(job, options, admission.device());
    }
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
// does not know. A format the printer lists comes back as its type; PNM,
// which it does not list, and content of no known format stay
// application/octet-stream, whose filter prints the one and ends the other
// with document-format-error (PAPPL would refuse the request without a
// type, and the client would learn less).
const char* SniffedType(const unsigned char* header, std::size_t size, void* /*data*/) {
    const std::optional<host::DocumentFormat> format = host::SniffFormat(header, size);
    if (!format || *format == host::DocumentFormat::Pnm) return "application/octet-stream";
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
