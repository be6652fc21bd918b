// What a print job asks for, in the terms of IPP's job attributes: one record
// that every front end fills from its own input (the tool's flags, a printer
// application's job attributes and printer defaults, a print filter's
// options) and that the host library's job pipeline (inkband/document_job.h,
// inkband/raster_job.h) alone turns into pages, placements and print modes.
#pragma once

#include <climits>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inkband/print_settings.h"
#include "inkband/readers/page_colour.h"
#include "layout/margins.h"
#include "layout/paper_size.h"

namespace inkband::host {

// print-scaling: how content meets the paper's printable area.
enum class PrintScaling {
    Auto,     // borderless media: Fill; otherwise AutoFit for document pages, Fit for images
    AutoFit,  // its own size when that fits, otherwise Fit
    Fill,     // covers the printable area, aspect kept, cropped centred
    Fit,      // the largest size inside the printable area, aspect kept, centred
    None,     // its own size, centred, cropped where larger
};

// orientation-requested: which way the content is turned on the paper.
enum class Orientation {
    None,              // turned a quarter when that shows it larger (or less cropped)
    Portrait,          // upright
    Landscape,         // a quarter counter-clockwise: its top along the paper's left edge
    ReverseLandscape,  // a quarter clockwise: its top along the paper's right edge
    ReversePortrait,   // upside down
};

// print-color-mode.
enum class ColorMode {
    Auto,        // black ink only when every page of the job is grey
    Color,       // the colour layouts
    Monochrome,  // black ink only
};

// print-quality.
enum class Quality { Draft, Normal, High };

// print-content-optimize: the halftoning when the ticket names none. Photos
// and content of no known kind take error diffusion; text and graphics the
// ordered matrix, whose dots keep edges crisp. Whatever the pixels arrive in
// (a file, a raster), so that the same pixels print alike from every front
// end.
enum class ContentKind {
    Auto,
    Photo,
    Graphic,
    Text,
    TextAndGraphic,
};

// page-ranges: pages from 1, both ends included.
struct PageRange {
    int first = 1;
    int last = INT_MAX;
    friend bool operator==(const PageRange&, const PageRange&) = default;
};

// The media-type keywords the printer offers, plain paper first. Any other
// keyword prints as plain paper.
inline constexpr const char* kMediaTypes[] = {"stationery", "photographic", "photographic-matte",
                                              "photographic-glossy"};

struct JobTicket {
    // media-col: the paper and its margins. Without a paper, images whose
    // format allows it (PNG, PNM) print one pixel to one printer pixel, each
    // page its own size; documents and photos of other formats, and rasters,
    // go on the paper table's default (layout/paper_table.h).
    std::optional<PaperSize> paper;
    Margins margins;  // all zero: borderless
    PrintScaling scaling = PrintScaling::Auto;
    Orientation orientation = Orientation::None;
    // copies and multiple-document-handling: collated copies repeat the
    // whole job, uncollated ones each page.
    int copies = 1;
    bool collate = true;
    // Empty: every page. Within each document of the job (a raster job is one
    // document). Ascending, as IPP requires; overlaps print once.
    std::vector<PageRange> pageRanges;
    ColorMode colorMode = ColorMode::Auto;
    Quality quality = Quality::Normal;
    std::string mediaType = kMediaTypes[0];
    ContentKind content = ContentKind::Auto;
    // printer-resolution in dpi; 0: the quality's (300 for draft, 600
    // otherwise). Rasters take 300 or 600 from their own resolution.
    int resolution = 0;
    // The mode override (the tool's --mode and codes, the printer's
    // inkband-mode preset): replaces what colour, quality and media type
    // select. Monochrome is then the preset's business.
    std::optional<ModeCodes> mode;
    // Unset: from the content kind (ContentKind).
    std::optional<DitherKind> dither;
    // Pixels per inch of images that do not say; unset: their own.
    std::optional<double> imageDpi;
    // print-rendering-intent: how an image's embedded colour profile meets
    // sRGB. Unset (auto): perceptual for images, relative colorimetric for
    // document pages.
    std::optional<RenderingIntent> renderingIntent;
    bool variant = false;  // the setup block's variant flag
    // Threads that build rows (PrintSettings::threads): 0, one per core, is
    // what every front end prints with unless told otherwise.
    int threads = 0;
};


// IPP's keywords and values, as clients send them. Each returns false for a
// value it does not know and leaves `out` alone.
// auto, auto-fit, fill, fit, none.
bool ParsePrintScaling(std::string_view keyword, PrintScaling& out);
// The enum's values 3 to 7, or portrait, landscape, reverse-landscape,
// reverse-portrait, none.
bool ParseOrientation(int ippEnum, Orientation& out);
bool ParseOrientation(std::string_view keyword, Orientation& out);
// auto, color, monochrome.
bool ParseColorMode(std::string_view keyword, ColorMode& out);
// draft, normal, high.
bool ParseQuality(std::string_view keyword, Quality& out);
// auto, photo, graphic(s), text, text-and-graphic(s).
bool ParseContentKind(std::string_view keyword, ContentKind& out);
// auto (unset), perceptual, relative, relative-bpc, saturation, absolute.
bool ParseRenderingIntent(std::string_view keyword, std::optional<RenderingIntent>& out);
// The keywords ParseRenderingIntent takes, auto first.
inline constexpr const char* kRenderingIntents[] = {"auto",          kIntentNames[0], kIntentNames[1],
                                                    kIntentNames[2], kIntentNames[3], kIntentNames[4]};
static_assert(std::size(kRenderingIntents) == std::size(kIntentNames) + 1);
// "2-5,8": numbers and ranges FIRST-LAST separated by commas, nothing else
// (no spaces, no open ranges), counted from 1. Throws HostError (kExitUsage)
// for anything else, for page 0 and for a range that runs backwards; the
// message begins with `what` (the front end's name for the choice) and the
// text.
std::vector<PageRange> ParsePageRanges(std::string_view text, std::string_view what);
// "2-5,8" again.
std::string FormatPageRanges(const std::vector<PageRange>& ranges);

// Whether a page (from 1) is among the ranges (every page when empty).
bool InPageRanges(const std::vector<PageRange>& ranges, int page);

// The pages of a document of `pageCount` pages the ranges select, 0-based,
// in the document's order, each once however often it is named. Ranges
// that run past the document's end stop there; one that begins past it is
// refused: HostError (kExitUsage), naming `document` and its page count.
std::vector<int> SelectPages(const std::vector<PageRange>& ranges, int pageCount, const std::string& document);

// The intent a page's colours are converted with: the ticket's, or for
// auto perceptual for images and relative colorimetric for documents.
RenderingIntent RenderingIntentFor(const JobTicket& ticket, bool documentPage);

// The resolution the job prints at when it names none: the quality's.
int TicketResolution(const JobTicket& ticket);

// The print mode and halftoning of a job with this ticket whose pages are
// all grey (`grey`) or not; the resolution is the ticket's. The one place
// where colour mode, quality, media type and content become mode codes and
// a dither.
PrintSettings SettingsForTicket(const JobTicket& ticket, bool grey);

}  // namespace inkband::host
