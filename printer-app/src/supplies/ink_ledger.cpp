/*
 * Turns measured page coverage into ink amounts and keeps running totals per printer under one
 * mutex. PagePrinted adds a page to both the printer's total and the job's own sum, and JobEnded
 * uses that sum to charge repeats and then discards it. Format and Load write and read the totals
 * as text, and TakeChanged tells a caller whether they may have moved since it last asked.
 */
#include "supplies/ink_ledger.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <system_error>

namespace inkband::printer_app {
namespace {

constexpr std::string_view kVersionLine = "inkband-ink-levels 1";

// One printer's line: "printer ID KEYWORD USED ..." with every ink once.
bool ReadPrinter(std::istringstream& in, int& printer, InkAmounts& used) {
    std::string word;
    if (!(in >> word)) return false;
    const std::from_chars_result id = std::from_chars(word.data(), word.data() + word.size(), printer);
    // The whole word must be the number, so "3x" is refused along with 0 and negatives.
    if (id.ec != std::errc() || id.ptr != word.data() + word.size() || printer < 1) return false;
    std::array<bool, kInkCount> seen{};
    std::string keyword, value;
    while (in >> keyword >> value) {
        const std::optional<std::size_t> ink = InkOfKeyword(keyword);
        double amount = 0;
        const std::from_chars_result read = std::from_chars(value.data(), value.data() + value.size(), amount);
        // from_chars also accepts "inf" and "nan", which would spoil every later sum, so they are
        // refused like a negative amount or an ink named twice.
        if (!ink || seen[*ink] || read.ec != std::errc() || read.ptr != value.data() + value.size() ||
            !std::isfinite(amount) || amount < 0) {
            return false;
        }
        seen[*ink] = true;
        used[*ink] = amount;
    }
    return in.eof() && std::all_of(seen.begin(), seen.end(), [](bool found) { return found; });
}

}  // namespace

std::optional<std::size_t> InkOfLetter(std::uint8_t letter) {
    for (std::size_t i = 0; i < kInkCount; ++i) {
        // Case matters here: 'K' is black and 'k' light black.
        if (kInks[i].letter == letter) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> InkOfKeyword(std::string_view keyword) {
    for (std::size_t i = 0; i < kInkCount; ++i) {
        if (keyword == kInks[i].keyword) return i;
    }
    return std::nullopt;
}

InkAmounts PageInkUse(const host::PageCoverage& coverage, int dpi) {
    InkAmounts used{};
    if (dpi < 1 || coverage.width < 1 || coverage.height < 1) return used;
    const double scale = static_cast<double>(kFullPageDpi) / dpi;
    // 2480 x 3508 pixels at 300 dpi have scale 2 and so count four times: 34799360 of 34806376,
    // about 0.9998 of a page.
    const double fullPages = static_cast<double>(coverage.width) * coverage.height * scale * scale / kFullPagePixels;
    for (const host::PlaneCoverage& plane : coverage.planes) {
        if (const std::optional<std::size_t> ink = InkOfLetter(plane.letter)) used[*ink] += plane.inkShare * fullPages;
    }
    return used;
}

double RemainingShare(double used, int capacity) {
    // The clamp also keeps a capacity of 0 from being a divisor. Using 30 of 25 pages gives 0, not
    // a negative share.
    const int pages = std::clamp(capacity, 1, kMaxCapacity);
    return std::clamp(1.0 - used / pages, 0.0, 1.0);
}

// With 0.3 of 25 pages used, 98.8 per cent is left and 99 is returned.
int LevelPercent(double used, int capacity) {
    // A hair below a whole per cent is that per cent: 1 - 0.01 is not 0.99 in doubles.
    return std::max(0, static_cast<int>(std::ceil(RemainingShare(used, capacity) * 100.0 - 1e-9)));
}

void InkLedger::PagePrinted(int printer, int job, const InkAmounts& used) {
    std::lock_guard lock(mutex_);
    InkAmounts& total = used_[printer];
    InkAmounts& ofJob = jobs_[{printer, job}];
    for (std::size_t i = 0; i < kInkCount; ++i) {
        total[i] += used[i];
        ofJob[i] += used[i];
    }
    changed_ = true;
}

void InkLedger::JobEnded(int printer, int job, double repeats) {
    std::lock_guard lock(mutex_);
    const auto found = jobs_.find({printer, job});
    if (found == jobs_.end()) return;
    // PagePrinted has already charged the first pass, so only the repeats are added: a job sum of
    // 0.1 with repeats 3 adds 0.3 to the 0.1 already there.
    if (repeats > 0) {
        InkAmounts& total = used_[printer];
        for (std::size_t i = 0; i < kInkCount; ++i) total[i] += found->second[i] * repeats;
        changed_ = true;
    }
    jobs_.erase(found);
}

void InkLedger::Replaced(int printer, std::size_t ink) {
    std::lock_guard lock(mutex_);
    if (ink >= kInkCount) return;
    used_[printer][ink] = 0;
    changed_ = true;
}

InkAmounts InkLedger::Used(int printer) const {
    std::lock_guard lock(mutex_);
    const auto found = used_.find(printer);
    return found != used_.end() ? found->second : InkAmounts{};
}

void InkLedger::Retain(const std::function<bool(int printer)>& known) {
    std::lock_guard lock(mutex_);
    const std::size_t before = used_.size();
    // `known` runs with the mutex held, so it must not call back into the ledger.
    std::erase_if(used_, [&](const auto& entry) { return !known(entry.first); });
    std::erase_if(jobs_, [&](const auto& entry) { return !known(entry.first.first); });
    if (used_.size() != before) changed_ = true;
}

bool InkLedger::TakeChanged() {
    std::lock_guard lock(mutex_);
    return std::exchange(changed_, false);
}

std::string InkLedger::Format() const {
    std::lock_guard lock(mutex_);
    std::ostringstream out;
    out << kVersionLine << "\n";
    for (const auto& [printer, used] : used_) {
        out << "printer " << printer;
        for (std::size_t i = 0; i < kInkCount; ++i) {
            // The shortest form that reads back to the same double takes at most 24 characters,
            // and to_chars ignores the locale, as from_chars does in ReadPrinter.
            char buffer[32];
            const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof(buffer), used[i]);
            out << " " << kInks[i].keyword << " " << std::string_view(buffer, written.ptr);
        }
        out << "\n";
    }
    return out.str();
}

bool InkLedger::Load(std::string_view text) {
    std::istringstream lines{std::string(text)};
    std::string line;
    if (!std::getline(lines, line) || line != kVersionLine) return false;
    std::map<int, InkAmounts> loaded;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string kind;
        int printer = 0;
        InkAmounts used{};
        // A printer listed twice takes its last readable line.
        if (in >> kind && kind == "printer" && ReadPrinter(in, printer, used)) loaded[printer] = used;
    }
    // Parsing is done before the lock is taken, and a text without the version line has already
    // returned with the totals untouched.
    std::lock_guard lock(mutex_);
    used_ = std::move(loaded);
    changed_ = false;
    return true;
}

}  // namespace inkband::printer_app
