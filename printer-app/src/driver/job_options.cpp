#include "driver/job_options.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <string>

#include "driver/printer_driver.h"

namespace inkband::printer_app {
namespace {

std::atomic<int> gJobThreads{0};

host::Quality QualityOf(ipp_quality_t quality) {
    switch (quality) {
    case IPP_QUALITY_DRAFT: return host::Quality::Draft;
    case IPP_QUALITY_HIGH: return host::Quality::High;
    default: return host::Quality::Normal;
    }
}

host::ContentKind ContentOf(pappl_content_t content) {
    switch (content) {
    case PAPPL_CONTENT_PHOTO: return host::ContentKind::Photo;
    case PAPPL_CONTENT_GRAPHIC: return host::ContentKind::Graphic;
    case PAPPL_CONTENT_TEXT: return host::ContentKind::Text;
    case PAPPL_CONTENT_TEXT_AND_GRAPHIC: return host::ContentKind::TextAndGraphic;
    default: return host::ContentKind::Auto;
    }
}

host::PrintScaling ScalingOf(pappl_scaling_t scaling) {
    if (scaling & PAPPL_SCALING_AUTO_FIT) return host::PrintScaling::AutoFit;
    if (scaling & PAPPL_SCALING_FILL) return host::PrintScaling::Fill;
    if (scaling & PAPPL_SCALING_FIT) return host::PrintScaling::Fit;
    if (scaling & PAPPL_SCALING_NONE) return host::PrintScaling::None;
    return host::PrintScaling::Auto;
}

host::ColorMode ColorModeOf(pappl_color_mode_t mode) {
    if (mode & (PAPPL_COLOR_MODE_MONOCHROME | PAPPL_COLOR_MODE_AUTO_MONOCHROME | PAPPL_COLOR_MODE_BI_LEVEL)) {
        return host::ColorMode::Monochrome;
    }
    if (mode & PAPPL_COLOR_MODE_COLOR) return host::ColorMode::Color;
    return host::ColorMode::Auto;
}

// PAPPL resolves "auto" from the document's kind before the driver sees
// it; the ticket decides it from the pages, so it takes what was asked.
host::ColorMode AskedColorMode(pappl_job_t* job, pappl_color_mode_t resolved, pappl_color_mode_t fallback) {
    ipp_attribute_t* attr = papplJobGetAttribute(job, "print-color-mode");
    const char* keyword = attr != nullptr ? ippGetString(attr, 0, nullptr) : nullptr;
    if (keyword == nullptr) return ColorModeOf(fallback);
    host::ColorMode mode = ColorModeOf(resolved);
    if (std::strcmp(keyword, "auto-monochrome") == 0) return host::ColorMode::Monochrome;
    host::ParseColorMode(keyword, mode);
    return mode;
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

void SetMode(host::JobTicket& ticket, const std::string& mode) {
    if (!mode.empty() && mode != kAutoMode) ticket.mode = host::PresetCodes(mode);
}

// The printer's orientation-requested-default is portrait, as clients expect
// to see; while it is, content the job turns no way itself is turned when
// that shows it larger, as photo and document printing does. A default set
// to another orientation, and an orientation the job names, are followed.
host::Orientation OrientationOf(ipp_orient_t orientation, bool named) {
    host::Orientation turn = host::Orientation::None;
    if (named || orientation != IPP_ORIENT_PORTRAIT) host::ParseOrientation(static_cast<int>(orientation), turn);
    return turn;
}

// Whether the job names a paper size: "media", or a media-col with its size
// (a media-col of only a media-type leaves the size to the printer).
bool NamesMediaSize(pappl_job_t* job) {
    if (papplJobGetAttribute(job, "media") != nullptr) return true;
    ipp_t* col = ippGetCollection(papplJobGetAttribute(job, "media-col"), 0);
    return col != nullptr && (ippFindAttribute(col, "media-size", IPP_TAG_BEGIN_COLLECTION) != nullptr ||
                              ippFindAttribute(col, "media-size-name", IPP_TAG_ZERO) != nullptr);
}

// PAPPL's lengths are hundredths of a millimetre.
host::Micrometres FromHundredths(int length) { return static_cast<host::Micrometres>(length) * 10; }

void SetMedia(host::JobTicket& ticket, const pappl_media_col_t& media) {
    ticket.paper = host::PaperSize{FromHundredths(media.size_width), FromHundredths(media.size_length)};
    ticket.margins = {FromHundredths(media.top_margin), FromHundredths(media.right_margin),
                      FromHundredths(media.bottom_margin), FromHundredths(media.left_margin)};
    ticket.mediaType = media.type;
}

// PAPPL prints draft at the first resolution (300 dpi) and the others at 600.
int ResolutionOf(const int resolution[2]) { return std::max(resolution[0], resolution[1]) <= 300 ? 300 : 600; }

}  // namespace

host::JobTicket TicketOfJob(pappl_job_t* job, const pappl_pr_options_t& options, JobPaper paper) {
    host::JobTicket ticket;
    ticket.threads = gJobThreads.load();
    SetMedia(ticket, options.media);
    if (paper == JobPaper::WhenAsked && !NamesMediaSize(job)) ticket.paper.reset();
    ticket.scaling = ScalingOf(options.print_scaling);
    ticket.orientation = OrientationOf(options.orientation_requested,
                                       papplJobGetAttribute(job, "orientation-requested") != nullptr);
    ticket.copies = std::max(options.copies, 1);
    if (ipp_attribute_t* handling = papplJobGetAttribute(job, "multiple-document-handling")) {
        const char* keyword = ippGetString(handling, 0, nullptr);
        ticket.collate = keyword == nullptr || std::strcmp(keyword, "separate-documents-uncollated-copies") != 0;
    }
    if (options.first_page > 1 || options.last_page < static_cast<unsigned>(INT_MAX)) {
        const int first = static_cast<int>(std::max(options.first_page, 1u));
        const int last = options.last_page >= static_cast<unsigned>(INT_MAX) ? INT_MAX : static_cast<int>(options.last_page);
        // PAPPL bounds a document's range by its page count; the ticket
        // selects within the pages itself, so only what was asked is kept.
        if (papplJobGetAttribute(job, "page-ranges") != nullptr) ticket.pageRanges = {{first, std::max(first, last)}};
    }
    pappl_pr_driver_data_t data;
    papplPrinterGetDriverData(papplJobGetPrinter(job), &data);
    ticket.colorMode = AskedColorMode(job, options.print_color_mode, data.color_default);
    ticket.quality = QualityOf(options.print_quality);
    ticket.content = ContentOf(options.print_content_optimize);
    ticket.resolution = ResolutionOf(options.printer_resolution);
    const char* mode = cupsGetOption(kModeAttribute, options.num_vendor, options.vendor);
    SetMode(ticket, mode != nullptr ? std::string(mode) : PrinterDefaultMode(papplJobGetPrinter(job)));
    // The job's, else the printer's default (PAPPL fills the vendor option from either).
    if (const char* intent = cupsGetOption(kIntentAttribute, options.num_vendor, options.vendor)) {
        host::ParseRenderingIntent(intent, ticket.renderingIntent);
    }
    return ticket;
}

std::string ModeNameOfJob(pappl_job_t* job) {
    if (const char* mode = ippGetString(papplJobGetAttribute(job, kModeAttribute), 0, nullptr)) return mode;
    return PrinterDefaultMode(papplJobGetPrinter(job));
}

host::JobTicket TicketOfPrinter(pappl_printer_t* printer) {
    pappl_pr_driver_data_t data;
    papplPrinterGetDriverData(printer, &data);
    host::JobTicket ticket;
    ticket.threads = gJobThreads.load();
    SetMedia(ticket, data.media_default);
    ticket.scaling = ScalingOf(data.scaling_default);
    ticket.orientation = OrientationOf(data.orient_default, false);
    ticket.colorMode = ColorModeOf(data.color_default);
    ticket.quality = QualityOf(data.quality_default);
    ticket.content = ContentOf(data.content_default);
    ticket.resolution = data.quality_default == IPP_QUALITY_DRAFT ? 300 : 600;
    SetMode(ticket, PrinterDefaultMode(printer));
    ipp_t* attrs = papplPrinterGetDriverAttributes(printer);
    if (const char* intent = ippGetString(ippFindAttribute(attrs, "print-rendering-intent-default", IPP_TAG_KEYWORD), 0,
                                          nullptr)) {
        host::ParseRenderingIntent(intent, ticket.renderingIntent);
    }
    ippDelete(attrs);
    return ticket;
}

void SetJobThreads(int threads) { gJobThreads = threads; }

}  // namespace inkband::printer_app
