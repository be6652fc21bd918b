/*
 * Keeps the ink figures of a job's pages and converts them to and from a line-based text record,
 * and to JSON. FormatJobInk and ParseJobInk mirror each other word for word, so a change to the
 * order of values in one must be made in the other. Parsing feeds each accepted line through
 * JobInk::Add, which keeps a page number from appearing twice. JobInkJson reads the same
 * structure, adding a total over the pages that have figures.
 */
#include "previews/job_ink.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <sstream>
#include <string>
#include <system_error>

#include "inkband/json_writer.h"
#include "inkband/print_modes.h"

namespace inkband::printer_app {
namespace {

// ParseJobInk compares the whole first line with this, so changing the text makes records already
// written read as empty.
constexpr std::string_view kVersionLine = "inkband-job-ink 1";

// to_chars without a precision gives the shortest text that reads back to the same double,
// whatever the locale: 0.1 stays "0.1". The longest such text is 24 characters, so the buffer is
// large enough.
std::string Number(double value) {
    char buffer[32];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

// Takes one word and succeeds only if all of it converts: "12" passes, "12x" stops at the x and
// fails, and so does a number too large for the type.
template <typename T>
bool Read(std::istringstream& in, T& value) {
    std::string word;
    if (!(in >> word)) return false;
    const std::from_chars_result result = std::from_chars(word.data(), word.data() + word.size(), value);
    return result.ec == std::errc() && result.ptr == word.data() + word.size();
}

// The reasons ReadMissing can recognise. A new reason has to be added here as well as in
// MissingReasonName, or its lines are dropped on reading.
constexpr MissingReason kReasons[] = {MissingReason::QueueFull, MissingReason::TooLarge, MissingReason::Failed};

// Reads what follows the word "page". In "page 2 600 4960 7016 620 877 1 75 0.25 0.1", page 2 at
// 600 dpi has 4960 x 7016 pixels, a 620 x 877 preview and one plane, 75, with its two shares.
bool ReadPage(std::istringstream& in, PageInk& page) {
    int planes = 0;
    // The values are read in the order FormatJobInk writes them. The plane count is bounded before
    // it drives the loop below.
    if (!Read(in, page.page) || !Read(in, page.dpi) || !Read(in, page.coverage.width) ||
        !Read(in, page.coverage.height) || !Read(in, page.previewWidth) || !Read(in, page.previewHeight) ||
        !Read(in, planes) || page.page < 1 || planes < 0 || planes > 255) {
        return false;
    }
    for (int i = 0; i < planes; ++i) {
        host::PlaneCoverage plane;
        unsigned letter = 0;
        // The letter is checked before it is narrowed to a byte, since 256 would otherwise turn
        // into 0.
        if (!Read(in, letter) || letter > 255 || !Read(in, plane.inkedShare) || !Read(in, plane.inkShare)) return false;
        plane.letter = static_cast<std::uint8_t>(letter);
        page.coverage.planes.push_back(plane);
    }
    std::string rest;
    // A word left over means the plane count and the line disagree, so the whole line is refused.
    return !(in >> rest);
}

bool ReadMissing(std::istringstream& in, MissingPage& page) {
    std::string reason, rest;
    if (!Read(in, page.page) || page.page < 1 || !(in >> reason) || (in >> rest)) return false;
    for (const MissingReason candidate : kReasons) {
        if (reason == MissingReasonName(candidate)) {
            page.reason = candidate;
            return true;
        }
    }
    return false;
}

void PlanesJson(host::JsonWriter& json, const std::vector<host::PlaneCoverage>& planes) {
    json.Key("planes");
    json.BeginArray();
    for (const host::PlaneCoverage& plane : planes) {
        json.BeginObject();
        json.StringMember("plane", host::LetterName(plane.letter));
        json.NumberMember("inked", plane.inkedShare);
        json.NumberMember("ink", plane.inkShare);
        json.EndObject();
    }
    json.EndArray();
}

}  // namespace

// These words are written to the record as well as to the JSON, and ReadMissing matches against
// them, so renaming one makes older lines unreadable.
const char* MissingReasonName(MissingReason reason) {
    switch (reason) {
        case MissingReason::QueueFull: return "queue-full";
        case MissingReason::TooLarge: return "too-large";
        case MissingReason::Failed: break;
    }
    return "failed";
}

// The page number is erased from both lists first, so a page that was missing and is then rendered
// leaves the missing list. A replaced page moves to the end.
void JobInk::Add(const PageInk& page) {
    std::erase_if(pages, [&](const PageInk& old) { return old.page == page.page; });
    std::erase_if(missing, [&](const MissingPage& old) { return old.page == page.page; });
    pages.push_back(page);
}

void JobInk::Add(const MissingPage& page) {
    std::erase_if(pages, [&](const PageInk& old) { return old.page == page.page; });
    std::erase_if(missing, [&](const MissingPage& old) { return old.page == page.page; });
    missing.push_back(page);
}

host::PageCoverage JobInk::Total() const {
    std::vector<host::PageCoverage> coverages;
    for (const PageInk& page : pages) coverages.push_back(page.coverage);
    // With no figures the result is a default coverage, and CombineCoverage is not called with an
    // empty list.
    if (coverages.empty()) return {};
    return host::CombineCoverage(coverages);
}

std::string FormatJobInk(const JobInk& ink) {
    std::ostringstream out;
    out << kVersionLine << "\n";
    for (const PageInk& page : ink.pages) {
        out << "page " << page.page << " " << page.dpi << " " << page.coverage.width << " " << page.coverage.height
            << " " << page.previewWidth << " " << page.previewHeight << " " << page.coverage.planes.size();
        for (const host::PlaneCoverage& plane : page.coverage.planes) {
            // Without the cast the stream would write the byte as a character, "K" instead of
            // "75", and the reader expects a number.
            out << " " << static_cast<unsigned>(plane.letter) << " " << Number(plane.inkedShare) << " "
                << Number(plane.inkShare);
        }
        out << "\n";
    }
    for (const MissingPage& page : ink.missing) out << "missing " << page.page << " " << MissingReasonName(page.reason) << "\n";
    return out.str();
}

// A wrong or absent version line gives an empty result. When two lines name the same page, the
// later one wins, because both go through Add.
JobInk ParseJobInk(std::string_view text) {
    JobInk ink;
    std::istringstream lines{std::string(text)};
    std::string line;
    if (!std::getline(lines, line) || line != kVersionLine) return ink;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        // Each line fills a fresh page, so values from a line that fails halfway never reach the
        // result.
        if (PageInk page; kind == "page" && ReadPage(in, page)) ink.Add(page);
        if (MissingPage page; kind == "missing" && ReadMissing(in, page)) ink.Add(page);
    }
    return ink;
}

std::string JobInkJson(int job, const JobInk& ink, const std::string& pageUrlPrefix) {
    std::vector<PageInk> pages = ink.pages;
    // A copy is sorted by page number, so the caller's pages keep their rendering order.
    std::sort(pages.begin(), pages.end(), [](const PageInk& a, const PageInk& b) { return a.page < b.page; });
    host::JsonWriter json;
    json.BeginObject();
    json.IntegerMember("job", job);
    json.Key("pages");
    json.BeginArray();
    for (const PageInk& page : pages) {
        json.BeginObject();
        json.IntegerMember("page", page.page);
        json.IntegerMember("dpi", page.dpi);
        json.IntegerMember("width", page.coverage.width);
        json.IntegerMember("height", page.coverage.height);
        json.Key("preview");
        if (page.preview) {
            json.BeginObject();
            json.StringMember("url", pageUrlPrefix + std::to_string(page.page));
            json.IntegerMember("width", page.previewWidth);
            json.IntegerMember("height", page.previewHeight);
            json.EndObject();
        } else {
            json.Null();
        }
        PlanesJson(json, page.coverage.planes);
        json.EndObject();
    }
    json.EndArray();
    json.Key("missing");
    json.BeginArray();
    for (const MissingPage& page : ink.missing) {
        json.BeginObject();
        json.IntegerMember("page", page.page);
        json.StringMember("reason", MissingReasonName(page.reason));
        json.EndObject();
    }
    json.EndArray();
    json.Key("total");
    json.BeginObject();
    // Counts only pages with figures; the missing ones are not part of the total.
    json.IntegerMember("pages", static_cast<long long>(pages.size()));
    PlanesJson(json, ink.Total().planes);
    json.EndObject();
    json.EndObject();
    return json.Text();
}

}  // namespace inkband::printer_app
