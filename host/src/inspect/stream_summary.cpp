/*
 * Writes the text report of a decoded stream and the one-line description of a fault.
 * FormatSummary appends to a single text stream from top to bottom: the file line, each page, the
 * totals with a table per plane, then the mode and the coverage if the findings hold them. The
 * helpers either append to that stream or return a piece of text. Pages of a malformed stream are
 * reported too, as far as the result holds them.
 */
#include "inkband/stream_inspection.h"

#include <cstdio>
#include <map>
#include <numeric>
#include <sstream>

#include "inkband/print_modes.h"

namespace inkband::host {
namespace {

std::string Ratio(std::size_t decoded, std::size_t coded) {
    // With no coded bytes there is no ratio, and the division would not give a finite number.
    // Otherwise 3000 bytes from 400 print as "7.50:1".
    if (coded == 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f:1", static_cast<double>(decoded) / static_cast<double>(coded));
    return text;
}

std::string Hex(std::size_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%zX", value);
    return text;
}

void DescribePage(std::ostringstream& out, const decode::DecodedPage& page, std::size_t number) {
    // Each skip entry is a number of bands, so entries of 3 and 5 read "2 skips over 8 bands". The
    // 0LL start makes the sum a long long.
    const long long skipped = std::accumulate(page.skips.begin(), page.skips.end(), 0LL);
    out << "page " << number << " (header at byte " << page.headerOffset << "): " << int{page.rowsPerBand}
        << " rows per band, " << page.bands.size() << " bands sent, " << page.skips.size() << " skips over "
        << skipped << " bands, " << page.planeLists.size() << " plane lists"
        << (page.endedByFormFeed ? ", ended by a form feed" : "") << "\n";

    // Equal lists are merged into one line with a count. The order of letters within a list
    // matters, so C M and M C count separately, and the lines come out sorted by letters, not in
    // stream order.
    std::map<std::vector<std::uint8_t>, std::size_t> lists;
    for (const decode::PlaneListRecord& list : page.planeLists) ++lists[list.letters];
    for (const auto& [letters, count] : lists) out << "  plane list " << LetterNames(letters) << ": " << count << "\n";

    for (const auto& [letter, rows] : page.planes) {
        std::size_t bytes = 0;
        for (const auto& entry : rows) bytes += entry.second.size();
        // The rows are ordered by number, so the first and last entries bound the ink. The -1 only
        // fills the variable for a plane without rows, where the range is not printed.
        const long long lastRow = rows.empty() ? -1 : rows.rbegin()->first;
        out << "  plane " << LetterName(letter) << ": " << rows.size() << " rows with ink";
        if (!rows.empty()) out << " (" << rows.begin()->first << " to " << lastRow << ")";
        out << ", " << bytes << " decoded bytes\n";
    }
}

// Takes a fraction: 0.1234 becomes "12.34". The percent sign stands once in the heading of the
// coverage section.
std::string Percent(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", share * 100.0);
    return text;
}

// Gives two figures per plane, the share of pixels inked and then the share of ink, in the order
// the heading names them. Used for single pages and for the job.
std::string PlaneFigures(const PageCoverage& coverage) {
    std::string text;
    for (const PlaneCoverage& plane : coverage.planes) {
        text += (text.empty() ? "" : ", ") + LetterName(plane.letter) + " " + Percent(plane.inkedShare) + " / " +
                Percent(plane.inkShare);
    }
    return text;
}

std::string CanvasText(const StreamFindings& findings) {
    switch (findings.canvas) {
        case CanvasKind::InkExtent: return "each page as far as its ink reaches";
        case CanvasKind::GivenSize: return "each page on the canvas given";
        case CanvasKind::Paper: return "the whole " + findings.paper + " sheet";
    }
    return "";
}

void DescribeCoverage(std::ostringstream& out, const StreamFindings& findings) {
    // The caller must have checked that there is coverage.
    const JobCoverage& coverage = *findings.coverage;
    out << "ink coverage, % of " << CanvasText(findings) << " (pixels inked / ink):\n";
    long long pixels = 0;
    for (std::size_t i = 0; i < coverage.pages.size(); ++i) {
        const PageCoverage& page = coverage.pages[i];
        // The cast comes before the multiplication, so the product is formed in long long and a
        // large page cannot overflow an int.
        pixels += static_cast<long long>(page.width) * page.height;
        // A canvas taken from the ink extent is empty for a blank page, and shares of no pixels
        // would mean nothing, so words replace the figures.
        out << "  page " << i + 1 << ", " << page.width << " x " << page.height << ": "
            << (page.width == 0 || page.height == 0 ? "no canvas (no ink)" : PlaneFigures(page)) << "\n";
    }
    out << "  job, " << coverage.pages.size() << " page" << (coverage.pages.size() == 1 ? "" : "s") << ", " << pixels
        << " pixels: " << PlaneFigures(coverage.job) << "\n";
}

}  // namespace

std::string FormatSummary(const decode::StreamDecodeResult& result, const std::string& name,
                          const StreamFindings& findings) {
    const decode::StreamStats& stats = result.stats;
    std::ostringstream out;
    out << name << ": " << stats.streamBytes << " bytes, " << result.pages.size() << " page"
        << (result.pages.size() == 1 ? "" : "s") << ", " << (result.ok() ? "valid" : "MALFORMED") << "\n";
    for (std::size_t i = 0; i < result.pages.size(); ++i) DescribePage(out, result.pages[i], i + 1);

    out << "totals: " << stats.bandsWithData << " bands sent, " << stats.skipCommands << " skips over "
        << stats.bandsSkipped << " bands, " << stats.planeLists << " plane lists, " << stats.rasterBlocks
        << " raster blocks, " << stats.formFeeds << " form feeds\n";
    if (!stats.perLetter.empty()) {
        out << "plane  blocks  empty  payload bytes  line codes  decoded bytes  ratio\n";
        char line[160];
        for (const auto& [letter, plane] : stats.perLetter) {
            // The field widths match the titles in the heading above, so a change to one needs the
            // same change in the other. The temporary strings behind c_str() live until the call
            // ends.
            std::snprintf(line, sizeof line, "%-5s  %6zu  %5zu  %13zu  %10zu  %13zu  %s\n", LetterName(letter).c_str(),
                          plane.blocks, plane.emptyBlocks, plane.payloadBytes, plane.lineCodes, plane.decodedBytes,
                          Ratio(plane.decodedBytes, plane.payloadBytes).c_str());
            out << line;
        }
    }
    // Summed over the planes here, while the payload total is taken from the statistics as it
    // stands.
    std::size_t decoded = 0;
    for (const auto& entry : stats.perLetter) decoded += entry.second.decodedBytes;
    out << "raster payload " << stats.payloadBytes << " bytes for " << decoded
        << " decoded bytes: compression ratio " << Ratio(decoded, stats.payloadBytes) << "\n";
    if (findings.source != ModeSource::NotSought) {
        // The text can span several lines when candidates or misfits are listed, and it brings no
        // final line break of its own.
        out << "mode: " << DescribeModeFinding(findings, "give --mode for the ink coverage and the preview") << "\n";
    }
    if (findings.coverage) DescribeCoverage(out, findings);
    return out.str();
}

// Also serves as the message of the error that MeasureStreamCoverage throws for a malformed
// stream.
std::string FormatFault(const decode::Fault& fault) {
    return "malformed stream at byte " + std::to_string(fault.offset) + " (" + Hex(fault.offset) +
           "): " + decode::FaultKindName(fault.kind) + ": " + fault.message;
}

}  // namespace inkband::host
