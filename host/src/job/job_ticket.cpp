/*
 * Turns the words and numbers of a print request into ticket values, and a ticket into the pages
 * and printer settings to use. The keyword parsers return false for an unknown word and leave
 * their output as it was, while page ranges are refused by throwing HostError with the usage exit
 * code. SettingsForTicket settles the choices in order: an explicit mode first, then black alone,
 * then the codes of the paper. Page numbers count from 1 in ranges and from 0 in the list
 * SelectPages returns.
 */
#include "inkband/job_ticket.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <string>

#include "inkband/host_error.h"
#include "inkband/print_modes.h"

namespace inkband::host {
namespace {

// Larger numbers are typing mistakes; the bound keeps the parsing in int.
constexpr int kMaxPageNumber = 1000000;

// Quotes the whole text as given, not just the faulty part. Being noreturn, it lets callers carry
// on below a check knowing that it held.
[[noreturn]] void RefuseRanges(std::string_view what, std::string_view text, const std::string& why) {
    throw HostError(kExitUsage, std::string(what) + " '" + std::string(text) + "': " + why);
}

int ParsePageNumber(std::string_view what, std::string_view all, std::string_view number) {
    // from_chars would accept a minus sign, so digits are checked first: in "2--3" the second
    // number is "-3" and is refused here. Empty items, as in "2," or "5-", end here too.
    if (number.empty() || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        RefuseRanges(what, all, "expected page numbers and ranges such as 2-5,8");
    }
    int value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // A number too big for int comes back as an error, with value left at 0, so this must be
    // tested before the check for zero. 1000001 fits an int but fails the bound.
    if (error != std::errc() || end != number.data() + number.size() || value > kMaxPageNumber) {
        RefuseRanges(what, all, "page " + std::string(number) + " is beyond any document");
    }
    if (value == 0) RefuseRanges(what, all, "pages count from 1");
    return value;
}

// Media codes: plain paper keeps the four-colour layouts; each photo paper
// selects a layout with light ink, the glossy and matte ones with more
// levels per pixel. The photo layouts carry no draft quality.
struct MediaCodes {
    const char* keyword;
    std::int16_t code;
    // When false, SettingsForTicket uses the normal quality code for a draft request.
    bool hasDraft;
};

// The first row doubles as the fallback of FindMedia, so it must stay plain paper.
constexpr MediaCodes kMediaCodes[] = {
    {kMediaTypes[0], 0, true},   // stationery: CMYK (the draft, normal and fine presets)
    {kMediaTypes[1], 7, false},  // photographic: CMYKk, black and light black
    {kMediaTypes[2], 27, false}, // photographic-matte: CMYk, multi-level (as preset fine-k)
    {kMediaTypes[3], 15, false}, // photographic-glossy: CMYkH, multi-level (as preset fine-h)
};
// Adding a media type without its codes fails to compile. Only the counts are compared, so each
// row must still name its own type.
static_assert(std::size(kMediaCodes) == std::size(kMediaTypes));

const MediaCodes& FindMedia(const std::string& keyword) {
    for (const MediaCodes& media : kMediaCodes) {
        if (keyword == media.keyword) return media;
    }
    return kMediaCodes[0];  // any other paper prints as plain paper
}

// The code falls as quality rises, from 15 for draft through 10 to 5 for high.
std::int16_t QualityCode(Quality quality) {
    switch (quality) {
    case Quality::Draft: return 15;
    case Quality::High: return 5;
    case Quality::Normal: break;
    }
    return 10;
}

// Used when the ticket names no dither itself. Content of unknown kind is treated as a photo.
DitherKind ContentDither(ContentKind kind) {
    switch (kind) {
    case ContentKind::Graphic:
    case ContentKind::Text:
    case ContentKind::TextAndGraphic: return DitherKind::Ordered;
    case ContentKind::Auto:
    case ContentKind::Photo: break;
    }
    return DitherKind::Diffusion;
}

}  // namespace

bool ParsePrintScaling(std::string_view keyword, PrintScaling& out) {
    if (keyword == "auto") out = PrintScaling::Auto;
    else if (keyword == "auto-fit") out = PrintScaling::AutoFit;
    else if (keyword == "fill") out = PrintScaling::Fill;
    else if (keyword == "fit") out = PrintScaling::Fit;
    else if (keyword == "none") out = PrintScaling::None;
    else return false;
    return true;
}

// The numbers are IPP's orientation-requested values. Any other number returns false without
// touching `out`.
bool ParseOrientation(int ippEnum, Orientation& out) {
    switch (ippEnum) {
    case 3: out = Orientation::Portrait; return true;
    case 4: out = Orientation::Landscape; return true;
    case 5: out = Orientation::ReverseLandscape; return true;
    case 6: out = Orientation::ReversePortrait; return true;
    case 7: out = Orientation::None; return true;
    default: return false;
    }
}

// Goes through the IPP numbers so that both forms share one mapping.
bool ParseOrientation(std::string_view keyword, Orientation& out) {
    if (keyword == "portrait") return ParseOrientation(3, out);
    if (keyword == "landscape") return ParseOrientation(4, out);
    if (keyword == "reverse-landscape") return ParseOrientation(5, out);
    if (keyword == "reverse-portrait") return ParseOrientation(6, out);
    if (keyword == "none") return ParseOrientation(7, out);
    return false;
}

bool ParseColorMode(std::string_view keyword, ColorMode& out) {
    if (keyword == "auto") out = ColorMode::Auto;
    else if (keyword == "color") out = ColorMode::Color;
    else if (keyword == "monochrome") out = ColorMode::Monochrome;
    else return false;
    return true;
}

bool ParseQuality(std::string_view keyword, Quality& out) {
    if (keyword == "draft") out = Quality::Draft;
    else if (keyword == "normal") out = Quality::Normal;
    else if (keyword == "high") out = Quality::High;
    else return false;
    return true;
}

bool ParseContentKind(std::string_view keyword, ContentKind& out) {
    if (keyword == "auto") out = ContentKind::Auto;
    else if (keyword == "photo") out = ContentKind::Photo;
    else if (keyword == "graphic" || keyword == "graphics") out = ContentKind::Graphic;
    else if (keyword == "text") out = ContentKind::Text;
    else if (keyword == "text-and-graphic" || keyword == "text-and-graphics") out = ContentKind::TextAndGraphic;
    else return false;
    return true;
}

// "auto" succeeds with `out` empty, which leaves the choice to RenderingIntentFor; an unknown word
// returns false and keeps what `out` held.
bool ParseRenderingIntent(std::string_view keyword, std::optional<RenderingIntent>& out) {
    if (keyword == "auto") {
        out.reset();
        return true;
    }
    for (std::size_t i = 0; i < std::size(kIntentNames); ++i) {
        if (keyword == kIntentNames[i]) {
            // The position in kIntentNames becomes the enum value, so the names must stand in the
            // enum's order.
            out = static_cast<RenderingIntent>(i);
            return true;
        }
    }
    return false;
}

// An intent named in the ticket wins; otherwise document pages get relative and images perceptual.
RenderingIntent RenderingIntentFor(const JobTicket& ticket, bool documentPage) {
    if (ticket.renderingIntent) return *ticket.renderingIntent;
    return documentPage ? RenderingIntent::Relative : RenderingIntent::Perceptual;
}

// Reads "2-5,8" as {2,5} and {8,8}. Ranges stay in the order typed, neither sorted nor merged, and
// overlaps are allowed. Empty text is refused, since its one item holds no number.
std::vector<PageRange> ParsePageRanges(std::string_view text, std::string_view what) {
    std::vector<PageRange> ranges;
    std::string_view rest = text;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        const std::size_t dash = item.find('-');
        const int first = ParsePageNumber(what, text, item.substr(0, dash));
        // Only the first dash splits an item, so "2-5-8" leaves "5-8" as the last number, which is
        // refused.
        const int last = dash == std::string_view::npos ? first : ParsePageNumber(what, text, item.substr(dash + 1));
        if (last < first) RefuseRanges(what, text, "the range " + std::string(item) + " runs backwards");
        ranges.push_back({first, last});
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return ranges;
}

std::string FormatPageRanges(const std::vector<PageRange>& ranges) {
    std::string text;
    for (const PageRange& range : ranges) {
        if (!text.empty()) text += ',';
        text += std::to_string(range.first);
        // A last page of INT_MAX means an open end and is written as "5-". ParsePageRanges does
        // not produce such a range, as it refuses both that form and numbers above kMaxPageNumber.
        if (range.last != range.first) text += "-" + (range.last == INT_MAX ? std::string() : std::to_string(range.last));
    }
    return text;
}

bool InPageRanges(const std::vector<PageRange>& ranges, int page) {
    // No ranges at all means the whole document.
    if (ranges.empty()) return true;
    return std::any_of(ranges.begin(), ranges.end(),
                       [page](const PageRange& range) { return page >= range.first && page <= range.last; });
}

// Walks the document rather than the ranges, so pages come in document order and once each:
// "3,1-3" gives indexes 0, 1, 2.
std::vector<int> SelectPages(const std::vector<PageRange>& ranges, int pageCount, const std::string& document) {
    std::vector<int> pages;
    for (int page = 1; page <= pageCount; ++page) {
        if (InPageRanges(ranges, page)) pages.push_back(page - 1);
    }
    for (const PageRange& range : ranges) {
        // Only a range that starts past the end is an error. With 5 pages, 4-9 quietly gives pages
        // 4 and 5, while 6-9 is refused, even beside ranges that do match.
        if (range.first > pageCount) {
            throw HostError(kExitUsage, "pages " + FormatPageRanges(ranges) + " ask for page " +
                                            std::to_string(range.first) + " of " + document + ", which has " +
                                            std::to_string(pageCount) + (pageCount == 1 ? " page" : " pages"));
        }
    }
    return pages;
}

int TicketResolution(const JobTicket& ticket) {
    // Zero stands for no resolution asked, and the quality then decides.
    if (ticket.resolution != 0) return ticket.resolution;
    return ticket.quality == Quality::Draft ? 300 : 600;
}


PrintSettings SettingsForTicket(const JobTicket& ticket, bool grey) {
    PrintSettings settings;
    settings.resolution = TicketResolution(ticket);
    settings.variant = ticket.variant;
    settings.threads = ticket.threads;
    settings.dither = ticket.dither.value_or(ContentDither(ticket.content));
    // An explicit mode replaces the codes whole, so colour mode, paper and `grey` no longer
    // matter. Resolution, variant, threads and dither are already set and still apply.
    if (ticket.mode) {
        settings.codes = *ticket.mode;
        return settings;
    }
    // `grey` counts only under Auto: a ticket asking for colour keeps the paper's codes even for
    // grey pages.
    if (ticket.colorMode == ColorMode::Monochrome || (ticket.colorMode == ColorMode::Auto && grey)) {
        // Black ink alone, whatever the paper: the mono layout takes plain media.
        settings.codes = PresetCodes("mono");
        // The preset brings its own quality, which the ticket's replaces.
        settings.codes.quality = QualityCode(ticket.quality);
        return settings;
    }
    const MediaCodes& media = FindMedia(ticket.mediaType);
    Quality quality = ticket.quality;
    if (quality == Quality::Draft && !media.hasDraft) quality = Quality::Normal;
    // Only quality and media are set here; the other codes keep the defaults of PrintSettings.
    settings.codes.quality = QualityCode(quality);
    settings.codes.media = media.code;
    return settings;
}

}  // namespace inkband::host
