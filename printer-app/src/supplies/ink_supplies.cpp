/*
 * Holds the ink ledger of the running server, carries its levels to PAPPL and keeps them on disk.
 * StartInkSupplies loads the file and starts a one-second timer; a tick that may walk the printers
 * publishes their levels and drops the ledger's entries for printers that are gone, and any tick
 * saves a changed ledger. StopInkSupplies saves once more and releases the state. Everything
 * reaches that state through gSupplies, so the ledger's reference from RunningInkLedger must not
 * be kept past the stop.
 */
#include "supplies/ink_supplies.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "deferred_save.h"

namespace inkband::printer_app {
namespace {

// In the order of kInks: PublishInkLevels pairs kColours[i] with kInks[i].name, so reordering one
// without the other would give inks the wrong colour.
constexpr pappl_supply_color_t kColours[kInkCount] = {
    PAPPL_SUPPLY_COLOR_CYAN,  PAPPL_SUPPLY_COLOR_MAGENTA, PAPPL_SUPPLY_COLOR_YELLOW,
    PAPPL_SUPPLY_COLOR_BLACK, PAPPL_SUPPLY_COLOR_GRAY,    PAPPL_SUPPLY_COLOR_LIGHT_GRAY,
};

// "inkband-ink-capacity-cyan", ...: PAPPL keeps the pointers.
const std::array<std::string, kInkCount>& CapacityNames() {
    // Built once, on first use, and never changed afterwards, so the c_str() pointers put into the
    // driver data stay valid while the server runs.
    static const std::array<std::string, kInkCount> names = [] {
        std::array<std::string, kInkCount> made;
        for (std::size_t i = 0; i < kInkCount; ++i) made[i] = std::string("inkband-ink-capacity-") + kInks[i].keyword;
        return made;
    }();
    return names;
}

struct Supplies {
    pappl_system_t* system = nullptr;
    std::string file;
    InkLedger ledger;
};

// Set before the server runs and reset after the previews' thread ended;
// read by the job, renderer, client and timer threads in between.
std::unique_ptr<Supplies> gSupplies;

// Written whole under a temporary name, synced and renamed: a crash leaves
// the old file or the new one.
bool WriteWhole(const std::string& path, const std::string& text) {
    // Beside the target, so that the rename stays within one file system, where it replaces the
    // old file in one step.
    const std::string partial = path + ".partial";
    const int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        // A signal that interrupts the call before a byte is written is no failure. A short write
        // only advances done, and the loop writes the rest.
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) break;
        done += static_cast<std::size_t>(wrote);
    }
    // The sync comes before the rename; otherwise a crash could leave the final name on a file
    // whose data never reached the disk.
    const bool written = done == text.size() && fsync(fd) == 0;
    // close comes first in the condition, so the descriptor is closed whether or not the writing
    // succeeded, and the rename is tried only when all before it did.
    if (close(fd) != 0 || !written || std::rename(partial.c_str(), path.c_str()) != 0) {
        unlink(partial.c_str());
        return false;
    }
    return true;
}

void Save(Supplies& supplies) {
    // Without this test the timer would rewrite and sync the file every second on an idle server.
    if (!supplies.ledger.TakeChanged()) return;
    if (!WriteWhole(supplies.file, supplies.ledger.Format())) {
        papplLog(supplies.system, PAPPL_LOGLEVEL_ERROR, "Ink levels: cannot write '%s': %s", supplies.file.c_str(),
                 std::strerror(errno));
    }
}

bool SuppliesTimer(pappl_system_t* system, void* /*data*/) {
    Supplies* supplies = gSupplies.get();
    // Returning false removes the timer; true keeps it for the next second.
    if (supplies == nullptr) return false;
    // The walk object lives as long as this if statement, so it covers both the iteration and
    // Retain. When no walk is allowed, publishing and pruning wait for a later tick and only the
    // save is done.
    if (const PrinterWalk walk; walk) {
        std::vector<int> known;
        papplSystemIteratePrinters(
            system,
            [](pappl_printer_t* printer, void* data) {
                static_cast<std::vector<int>*>(data)->push_back(papplPrinterGetID(printer));
                // Capacities changed with the defaults are taken up here too.
                PublishInkLevels(printer);
            },
            &known);
        // Must stay behind a completed walk: with a list left empty because the walk was skipped,
        // the ink of all printers would be dropped.
        supplies->ledger.Retain([&known](int printer) {
            return std::find(known.begin(), known.end(), printer) != known.end();
        });
    }
    Save(*supplies);
    return true;
}

}  // namespace

void StartInkSupplies(pappl_system_t* system, const std::string& stateFile) {
    auto supplies = std::make_unique<Supplies>();
    supplies->system = system;
    supplies->file = stateFile + ".ink";
    std::ifstream in(supplies->file, std::ios::binary);
    if (in) {
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{}};
        if (!supplies->ledger.Load(text)) {
            papplLog(system, PAPPL_LOGLEVEL_WARN, "Ink levels: '%s' is not a record of them; every ink counts as full.",
                     supplies->file.c_str());
        }
    }
    // Set once loading is over and before the timer is added, because a tick that finds gSupplies
    // null ends the timer for good.
    gSupplies = std::move(supplies);
    papplSystemAddTimerCallback(system, std::time(nullptr) + 1, 1, SuppliesTimer, nullptr);
}

void StopInkSupplies() {
    if (gSupplies) Save(*gSupplies);
    gSupplies.reset();
}

InkLedger& RunningInkLedger() {
    // Lets callers use the ledger without a null test when no supplies are running; nothing saves
    // what is recorded here.
    static InkLedger unused;
    return gSupplies ? gSupplies->ledger : unused;
}

void AddInkCapacityAttributes(pappl_pr_driver_data_t& data, ipp_t* attrs) {
    data.has_supplies = true;
    for (const std::string& name : CapacityNames()) {
        // PAPPL's vendor array is of fixed size. An ink that finds no room gets no attributes, and
        // CapacitiesOf then gives its default.
        if (data.num_vendor >= PAPPL_MAX_VENDOR) break;
        data.vendor[data.num_vendor++] = name.c_str();
        ippAddRange(attrs, IPP_TAG_PRINTER, (name + "-supported").c_str(), 1, kMaxCapacity);
        ippAddInteger(attrs, IPP_TAG_PRINTER, IPP_TAG_INTEGER, (name + "-default").c_str(), kDefaultCapacity);
    }
}

InkCapacities CapacitiesOf(pappl_printer_t* printer) {
    InkCapacities capacities = kDefaultCapacities;
    ipp_t* attrs = papplPrinterGetDriverAttributes(printer);
    for (std::size_t i = 0; i < kInkCount; ++i) {
        const std::string name = CapacityNames()[i] + "-default";
        if (ipp_attribute_t* attr = ippFindAttribute(attrs, name.c_str(), IPP_TAG_INTEGER)) {
            // An ink whose attribute is absent keeps its default from above. A stored value is
            // forced into range: 0 counts as 1, and one above kMaxCapacity counts as kMaxCapacity.
            capacities[i] = std::clamp(ippGetInteger(attr, 0), 1, kMaxCapacity);
        }
    }
    ippDelete(attrs);
    return capacities;
}

void PublishInkLevels(pappl_printer_t* printer) {
    const InkAmounts used = RunningInkLedger().Used(papplPrinterGetID(printer));
    const InkCapacities capacities = CapacitiesOf(printer);
    pappl_supply_t supplies[kInkCount] = {};
    bool low = false, empty = false;
    for (std::size_t i = 0; i < kInkCount; ++i) {
        supplies[i].color = kColours[i];
        std::snprintf(supplies[i].description, sizeof(supplies[i].description), "%s ink", kInks[i].name);
        supplies[i].is_consumed = true;
        supplies[i].level = LevelPercent(used[i], capacities[i]);
        supplies[i].type = PAPPL_SUPPLY_TYPE_INK;
        empty = empty || supplies[i].level == 0;
        // One ink is either empty or low, never both: of the levels 0, 8, 10 and 11, the 0 counts
        // as empty, 8 and 10 as low, 11 as neither. Different inks can still raise both reasons
        // together.
        low = low || (supplies[i].level > 0 && supplies[i].level <= kLowLevelPercent);
    }
    pappl_supply_t current[kInkCount] = {};
    const int count = papplPrinterGetSupplies(printer, static_cast<int>(kInkCount), current);
    // A printer with another number of supplies, such as one that has none yet, differs without
    // its entries being compared. The comparison matters because the timer comes here every second
    // for each printer it walks.
    bool same = count == static_cast<int>(kInkCount);
    for (std::size_t i = 0; same && i < kInkCount; ++i) {
        same = current[i].level == supplies[i].level && current[i].color == supplies[i].color &&
               std::strcmp(current[i].description, supplies[i].description) == 0;
    }
    if (!same) papplPrinterSetSupplies(printer, static_cast<int>(kInkCount), supplies);
    const pappl_preason_t reasons = papplPrinterGetReasons(printer);
    const pappl_preason_t wanted = (low ? PAPPL_PREASON_MARKER_SUPPLY_LOW : PAPPL_PREASON_NONE) |
                                   (empty ? PAPPL_PREASON_MARKER_SUPPLY_EMPTY : PAPPL_PREASON_NONE);
    const pappl_preason_t mine = PAPPL_PREASON_MARKER_SUPPLY_LOW | PAPPL_PREASON_MARKER_SUPPLY_EMPTY;
    // Only the two supply bits are compared and changed, so reasons set elsewhere stay as they
    // are. If empty was set and only low is wanted, wanted is low and mine & ~wanted is empty: one
    // call raises the first and clears the second.
    if ((reasons & mine) != wanted) papplPrinterSetReasons(printer, wanted, mine & ~wanted);
}

}  // namespace inkband::printer_app
