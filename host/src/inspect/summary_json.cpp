// The report of `inkband inspect --json`; its keys are documented in
// docs/cli.md, where scripts look them up.
#include <map>
#include <numeric>

#include "inkband/json_writer.h"
#include "inkband/print_modes.h"
#include "inkband/stream_inspection.h"

namespace inkband::host {
namespace {

// Writes only the array, so the caller has to write its key first. Each letter goes out by name,
// not as a byte number.
void Letters(JsonWriter& json, const std::vector<std::uint8_t>& letters) {
    json.BeginArray();
    for (const std::uint8_t letter : letters) json.String(LetterName(letter));
    json.EndArray();
}

// Like Letters, writes a value without a key. A ratio without coded bytes is null, where the text
// report has a dash, and the number is passed on without rounding to two places.
void Ratio(JsonWriter& json, std::size_t decoded, std::size_t coded) {
    if (coded == 0) {
        json.Null();
    } else {
        json.Number(static_cast<double>(decoded) / static_cast<double>(coded));
    }
}

// The one place where the unsigned sizes of the decoder are converted to the signed integers of
// the writer.
void Count(JsonWriter& json, const char* key, std::size_t value) {
    json.IntegerMember(key, static_cast<long long>(value));
}

// Adds a "planes" member to an object the caller has already opened and will close, which lets
// pages and the job share it. Shares are fractions, so 0.125 is written as 12.5.
void Coverage(JsonWriter& json, const PageCoverage& coverage) {
    json.Key("planes");
    json.BeginArray();
    for (const PlaneCoverage& plane : coverage.planes) {
        json.BeginObject();
        json.StringMember("plane", LetterName(plane.letter));
        json.NumberMember("inked_percent", plane.inkedShare * 100.0);
        json.NumberMember("ink_percent", plane.inkShare * 100.0);
        json.EndObject();
    }
    json.EndArray();
}

// The index counts from 0 and has two uses: plus one it is the page number shown, and as it stands
// it selects the page's coverage.
void Page(JsonWriter& json, const decode::DecodedPage& page, std::size_t index, const StreamFindings& findings) {
    json.BeginObject();
    Count(json, "page", index + 1);
    Count(json, "header_offset", page.headerOffset);
    Count(json, "rows_per_band", page.rowsPerBand);
    Count(json, "bands_sent", page.bands.size());
    Count(json, "skips", page.skips.size());
    // The sum of the bands in all skips, whereas "skips" above is how many skips there were.
    json.IntegerMember("bands_skipped", std::accumulate(page.skips.begin(), page.skips.end(), 0LL));
    json.BoolMember("ended_by_form_feed", page.endedByFormFeed);

    // Counts equal lists together, as the text report does. The array is sorted by letters, so it
    // does not show the order in which the lists were sent.
    std::map<std::vector<std::uint8_t>, std::size_t> lists;
    for (const decode::PlaneListRecord& list : page.planeLists) ++lists[list.letters];
    json.Key("plane_lists");
    json.BeginArray();
    for (const auto& [letters, count] : lists) {
        json.BeginObject();
        json.Key("planes");
        Letters(json, letters);
        Count(json, "count", count);
        json.EndObject();
    }
    json.EndArray();

    json.Key("planes");
    json.BeginArray();
    for (const auto& [letter, rows] : page.planes) {
        // Adds up the decoded size of all the rows held for this plane.
        std::size_t bytes = 0;
        for (const auto& entry : rows) bytes += entry.second.size();
        json.BeginObject();
        json.StringMember("plane", LetterName(letter));
        Count(json, "rows_with_ink", rows.size());
        json.Key("first_row");
        // A plane without rows has no first or last row. Both keys are written even so, with null,
        // because begin() and rbegin() must not be read on an empty map.
        rows.empty() ? json.Null() : json.Integer(rows.begin()->first);
        json.Key("last_row");
        rows.empty() ? json.Null() : json.Integer(rows.rbegin()->first);
        Count(json, "decoded_bytes", bytes);
        json.EndObject();
    }
    json.EndArray();

    json.Key("coverage");
    // Coverage pages are matched to decoded pages by position. The bounds test guards against a
    // coverage with fewer pages, and the key is written with null when there is nothing to show.
    if (findings.coverage && index < findings.coverage->pages.size()) {
        const PageCoverage& coverage = findings.coverage->pages[index];
        json.BeginObject();
        json.IntegerMember("width", coverage.width);
        json.IntegerMember("height", coverage.height);
        Coverage(json, coverage);
        json.EndObject();
    } else {
        json.Null();
    }
    json.EndObject();
}

// Covers the whole stream from the decoder's statistics and does not add up the page objects, so
// the two views are counted independently.
void Totals(JsonWriter& json, const decode::StreamStats& stats) {
    json.BeginObject();
    Count(json, "bands_sent", stats.bandsWithData);
    Count(json, "skips", stats.skipCommands);
    json.IntegerMember("bands_skipped", stats.bandsSkipped);
    Count(json, "plane_lists", stats.planeLists);
    Count(json, "raster_blocks", stats.rasterBlocks);
    Count(json, "form_feeds", stats.formFeeds);
    Count(json, "payload_bytes", stats.payloadBytes);
    // Feeds both "decoded_bytes" and the overall ratio, so these two always agree.
    std::size_t decoded = 0;
    for (const auto& entry : stats.perLetter) decoded += entry.second.decodedBytes;
    Count(json, "decoded_bytes", decoded);
    json.Key("compression_ratio");
    Ratio(json, decoded, stats.payloadBytes);
    json.Key("planes");
    json.BeginArray();
    // Goes by the letters in the statistics, so the array is empty when no plane has any.
    for (const auto& [letter, plane] : stats.perLetter) {
        json.BeginObject();
        json.StringMember("plane", LetterName(letter));
        Count(json, "blocks", plane.blocks);
        Count(json, "empty_blocks", plane.emptyBlocks);
        Count(json, "payload_bytes", plane.payloadBytes);
        Count(json, "line_codes", plane.lineCodes);
        Count(json, "decoded_bytes", plane.decodedBytes);
        json.Key("compression_ratio");
        Ratio(json, plane.decodedBytes, plane.payloadBytes);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

// Describes one mode as an object value; the caller writes the key or has an array open. It serves
// the mode found and each candidate alike, so both have the same keys.
void Mode(JsonWriter& json, const ModeDescription& mode, const std::vector<const ModePreset*>& presets) {
    json.BeginObject();
    json.IntegerMember("layout", mode.layout);
    json.Key("planes");
    // These are the planes as sent to the printer. Several of them can share one input plane, so
    // this list can be longer than "inputs".
    std::vector<std::uint8_t> outputs;
    for (const OutputPlane& plane : mode.outputs) outputs.push_back(plane.letter);
    Letters(json, outputs);
    json.Key("inputs");
    json.BeginArray();
    for (const InputPlane& plane : mode.inputs) {
        json.BeginObject();
        json.StringMember("plane", LetterName(plane.letter));
        json.IntegerMember("depth", plane.depth);
        json.BoolMember("packed", plane.packed);
        json.IntegerMember("levels", plane.levels);
        json.EndObject();
    }
    json.EndArray();
    json.Key("codes");
    json.BeginObject();
    // Pairs each key with its code so that one loop writes them all; the order here is the order
    // in the output.
    const std::pair<const char*, int> codes[] = {{"quality", mode.codes.quality}, {"media", mode.codes.media},
                                                 {"ink_a", mode.codes.inkA},      {"ink_b", mode.codes.inkB},
                                                 {"ink_c", mode.codes.inkC}};
    for (const auto& [key, value] : codes) {
        json.IntegerMember(key, value);
    }
    json.EndObject();
    json.Key("presets");
    json.BeginArray();
    // The array is empty for given codes that no preset has.
    for (const ModePreset* preset : presets) json.String(preset->name);
    json.EndArray();
    json.EndObject();
}

// These words are output that scripts compare against, separate from the enumerator names, so an
// enumerator can be renamed without changing them. A new enumerator needs its own case, or it is
// written as an empty string.
const char* SourceName(ModeSource source) {
    switch (source) {
        case ModeSource::NotSought: return "not_sought";
        case ModeSource::Given: return "given";
        case ModeSource::FromStream: return "stream";
        case ModeSource::Ambiguous: return "ambiguous";
        case ModeSource::NoneFits: return "none";
    }
    return "";
}

// All four keys are written for every source, so a script can read them without testing for their
// presence first.
void ModeFinding(JsonWriter& json, const StreamFindings& findings) {
    json.BeginObject();
    json.StringMember("found", SourceName(findings.source));
    json.Key("mode");
    if (findings.source == ModeSource::Given) {
        // A given mode comes without a list of presets, so all that have its codes are gathered
        // here. The text report names just the first of them.
        std::vector<const ModePreset*> presets;
        for (const ModePreset& preset : ModePresets()) {
            if (preset.codes == findings.mode->codes) presets.push_back(&preset);
        }
        Mode(json, *findings.mode, presets);
    } else if (findings.source == ModeSource::FromStream) {
        // Read from the candidate and not from findings.mode, since the candidate also knows which
        // presets print the stream alike. There must be at least one.
        const ModeCandidate& found = findings.modes.candidates.front();
        Mode(json, found.mode, found.presets);
    } else {
        // With several candidates, or none, no single mode can be named; the arrays below then
        // tell what was tried.
        json.Null();
    }
    json.Key("candidates");
    json.BeginArray();
    // A mode found from the stream appears here a second time, as the only candidate.
    for (const ModeCandidate& candidate : findings.modes.candidates) Mode(json, candidate.mode, candidate.presets);
    json.EndArray();
    json.Key("misfits");
    json.BeginArray();
    // Each preset is held by pointer and reaches the output by name, next to the same reason text
    // that the plain report shows.
    for (const auto& [preset, reason] : findings.modes.misfits) {
        json.BeginObject();
        json.StringMember("preset", preset->name);
        json.StringMember("reason", reason);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

// Dereferences the coverage unchecked, so it may be called only after testing that there is one.
void JobCoverageObject(JsonWriter& json, const StreamFindings& findings) {
    const JobCoverage& coverage = *findings.coverage;
    json.BeginObject();
    json.StringMember("canvas", findings.canvas == CanvasKind::InkExtent ? "ink" : findings.canvas == CanvasKind::GivenSize ? "size" : "paper");
    json.Key("paper");
    // Only a paper canvas has a name to give; for the other kinds the key stays, with null.
    findings.canvas == CanvasKind::Paper ? json.String(findings.paper) : json.Null();
    Count(json, "pages", coverage.pages.size());
    long long pixels = 0;
    // Widened before multiplying, as the pixel count of a large page may not fit an int. An empty
    // canvas adds nothing.
    for (const PageCoverage& page : coverage.pages) pixels += static_cast<long long>(page.width) * page.height;
    json.IntegerMember("pixels", pixels);
    Coverage(json, coverage.job);
    json.EndObject();
}

}  // namespace

// Builds the object strictly in output order: each Key must be followed by exactly one value, and
// each Begin needs its End before the next member, so moving a call changes the document. Parts
// that are absent are written as null and not left out.
std::string FormatSummaryJson(const decode::StreamDecodeResult& result, const std::string& name,
                              const StreamFindings& findings) {
    JsonWriter json;
    json.BeginObject();
    json.StringMember("file", name);
    Count(json, "bytes", result.stats.streamBytes);
    json.BoolMember("valid", result.ok());
    json.Key("fault");
    if (result.fault) {
        json.BeginObject();
        Count(json, "offset", result.fault->offset);
        json.StringMember("kind", decode::FaultKindName(result.fault->kind));
        json.StringMember("message", result.fault->message);
        json.EndObject();
    } else {
        json.Null();
    }
    json.Key("pages");
    json.BeginArray();
    // Runs for a malformed stream too and writes whatever pages the result holds.
    for (std::size_t i = 0; i < result.pages.size(); ++i) Page(json, result.pages[i], i, findings);
    json.EndArray();
    json.Key("totals");
    Totals(json, result.stats);
    json.Key("mode");
    ModeFinding(json, findings);
    // This is the coverage of the whole job; each page object has a "coverage" key of its own.
    json.Key("coverage");
    if (findings.coverage) {
        JobCoverageObject(json, findings);
    } else {
        json.Null();
    }
    json.EndObject();
    return json.Text();
}

}  // namespace inkband::host
