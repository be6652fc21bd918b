// How much of each of the printer's inks the printed pages have used since
// it was last replaced, from the figures measured on each page's stream
// (previews/job_ink.h), and what that leaves of each ink's capacity. Kept
// per printer, by the printer's number; saved as a small text record.
//
// The printer's inks are the input planes the module's layouts draw on: C,
// M and Y, black K, and the two lighter black inks k and H (the separation
// ranks them K, k, H from dark to light; a layout with k as its only black
// still draws on the k ink). The ten planes of layouts 7 and 10 are measured
// as their five input planes, so they draw on the same inks.
//
// A unit of ink is a full page: an A4 sheet at 600 dpi as the app lays it out
// (4961 x 7016 pixels) with every pixel at the plane's top level. A page at
// another resolution counts by its area (a pixel at 300 dpi covers four at
// 600 dpi): the ink an area takes does not depend on how finely it is dotted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "inkband/ink_coverage.h"

namespace inkband::printer_app {

struct Ink {
    std::uint8_t letter;    // the input plane's letter
    const char* keyword;    // in the capacity attribute's name and the web form: "cyan", "gray", ...
    const char* name;       // "Cyan", "Light black", ...
};

inline constexpr std::array<Ink, 6> kInks{{
    {'C', "cyan", "Cyan"},
    {'M', "magenta", "Magenta"},
    {'Y', "yellow", "Yellow"},
    {'K', "black", "Black"},
    {'k', "gray", "Light black"},
    {'H', "light-gray", "Light light black"},
}};
inline constexpr std::size_t kInkCount = kInks.size();

// The index in kInks of the ink of that letter or keyword, or nullopt.
std::optional<std::size_t> InkOfLetter(std::uint8_t letter);
std::optional<std::size_t> InkOfKeyword(std::string_view keyword);

// Ink in full pages, per ink of kInks.
using InkAmounts = std::array<double, kInkCount>;

// The pixels of a full page: A4 at 600 dpi.
inline constexpr double kFullPagePixels = 4961.0 * 7016.0;
inline constexpr int kFullPageDpi = 600;

// The ink a page took, in full pages: each plane's ink share times the
// page's area in full pages. Planes of no ink of kInks are left out.
InkAmounts PageInkUse(const host::PageCoverage& coverage, int dpi);

// Capacities in full pages, from 1 to kMaxCapacity; the default is about
// what a cartridge rated for 500 pages at 5 % coverage holds.
inline constexpr int kDefaultCapacity = 25;
inline constexpr int kMaxCapacity = 100000;
using InkCapacities = std::array<int, kInkCount>;
inline constexpr InkCapacities kDefaultCapacities{kDefaultCapacity, kDefaultCapacity, kDefaultCapacity,
                                                  kDefaultCapacity, kDefaultCapacity, kDefaultCapacity};

// The share left of an ink (0 to 1) with `used` of `capacity` full pages
// taken; a capacity out of range counts as the nearest in range.
double RemainingShare(double used, int capacity);
// In whole per cent, rounded up: 0 only once the ink is used up, 100 until
// a full per cent is used.
int LevelPercent(double used, int capacity);

// Every printer's use, for the job threads, the renderer and the web page
// at once.
class InkLedger {
public:
    // A page printed by a job: lowers the printer's inks at once, and is
    // kept with the job until JobEnded so that its copies can be counted.
    void PagePrinted(int printer, int job, const InkAmounts& used);
    // The job sent its pages `repeats` times more in all (copies): its pages'
    // ink so many times again. Forgets the job.
    void JobEnded(int printer, int job, double repeats);
    // The ink was replaced: nothing of it used.
    void Replaced(int printer, std::size_t ink);
    InkAmounts Used(int printer) const;
    // Drops the printers `known` says the server no longer has.
    void Retain(const std::function<bool(int printer)>& known);
    // Whether anything changed since the last call.
    bool TakeChanged();

    // The record: a version line, then "printer ID" and the use of each ink
    // by keyword, shortest-exact. Jobs in progress are not in it.
    std::string Format() const;
    // Replaces the use with a record's; lines it cannot read are left out,
    // so a damaged record loses printers, never gives wrong figures. False
    // when the text is no record at all.
    bool Load(std::string_view text);

private:
    mutable std::mutex mutex_;
    std::map<int, InkAmounts> used_;
    std::map<std::pair<int, int>, InkAmounts> jobs_;  // by printer and job: their pages' ink so far
    bool changed_ = false;
};

}  // namespace inkband::printer_app
