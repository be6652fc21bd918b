#include "driver/job_options.h"

#include <climits>
#include <string>

#include "driver/printer_driver.h"
#include "driver/raster_job.h"

namespace inkband::printer_app {
namespace {

JobQuality QualityOf(ipp_quality_t quality) {
    switch (quality) {
        case IPP_QUALITY_DRAFT: return JobQuality::Draft;
        case IPP_QUALITY_HIGH: return JobQuality::High;
        default: return JobQuality::Normal;
    }
}

std::string PrinterDefaultMode(pappl_printer_t* printer) {
    ipp_t* attrs = papplPrinterGetDriverAttributes(printer);
    std::string mode(kAutoMode);
    if (const char* value = ippGetString(ippFindAttribute(attrs, "inkband-mode-default", IPP_TAG_KEYWORD), 0, nullptr)) {
        mode = value;
    }
    ippDelete(attrs);
    return mode;
}

JobChoices Choices(bool monochrome, ipp_quality_t quality, const char* mediaType, pappl_content_t content,
                   std::string mode) {
    JobChoices choices;
    choices.monochrome = monochrome;
    choices.quality = QualityOf(quality);
    choices.mediaType = mediaType;
    choices.photo = content == PAPPL_CONTENT_PHOTO;
    choices.mode = std::move(mode);
    return choices;
}

// PAPPL's lengths are hundredths of a millimetre.
host::Micrometres FromHundredths(int length) { return static_cast<host::Micrometres>(length) * 10; }

PaperRequest Paper(const pappl_media_col_t& media, int dpi, bool document) {
    PaperRequest request;
    request.paper = {FromHundredths(media.size_width), FromHundredths(media.size_length)};
    request.margins = {FromHundredths(media.top_margin), FromHundredths(media.right_margin),
                       FromHundredths(media.bottom_margin), FromHundredths(media.left_margin)};
    request.dpi = dpi;
    request.fitting = document ? host::Fitting::ShrinkToFit : host::Fitting::Fit;
    return request;
}

}  // namespace

JobChoices ChoicesOfJob(pappl_job_t* job, const pappl_pr_options_t& options) {
    const char* mode = cupsGetOption(kModeAttribute, options.num_vendor, options.vendor);
    return Choices(options.print_color_mode != PAPPL_COLOR_MODE_COLOR, options.print_quality, options.media.type,
                   options.print_content_optimize,
                   mode != nullptr ? std::string(mode) : PrinterDefaultMode(papplJobGetPrinter(job)));
}

JobChoices ChoicesOfPrinter(pappl_printer_t* printer) {
    pappl_pr_driver_data_t data;
    papplPrinterGetDriverData(printer, &data);
    return Choices(data.color_default == PAPPL_COLOR_MODE_MONOCHROME, data.quality_default, data.media_default.type,
                   data.content_default, PrinterDefaultMode(printer));
}

PaperRequest PaperOfJob(const pappl_pr_options_t& options, bool document) {
    PaperRequest request =
        Paper(options.media, PrinterDpi(options.printer_resolution[0], options.printer_resolution[1]), document);
    request.copies = options.copies;
    request.firstPage = static_cast<int>(options.first_page);
    request.lastPage = options.last_page > static_cast<unsigned>(INT_MAX) ? INT_MAX : static_cast<int>(options.last_page);
    return request;
}

PaperRequest PaperOfPrinter(pappl_printer_t* printer, bool document) {
    pappl_pr_driver_data_t data;
    papplPrinterGetDriverData(printer, &data);
    // PAPPL prints draft at the first resolution (300 dpi) and the others at 600.
    return Paper(data.media_default, data.quality_default == IPP_QUALITY_DRAFT ? 300 : 600, document);
}

}  // namespace inkband::printer_app
