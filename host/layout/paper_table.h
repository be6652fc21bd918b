// The papers the printer offers, in one table: the printer app's media list
// (media-supported, media-col-database, the ready and default media), the
// PPD's page sizes and the paper names `inkband print --paper` takes are all
// made from it, so that a paper cannot mean one size to the CLI and another
// to a print queue.
#pragma once

#include <span>
#include <string_view>

#include "layout/length_text.h"
#include "layout/margins.h"
#include "layout/paper_size.h"

namespace inkband::host {

struct Paper {
    std::string_view pwgName;    // PWG self-describing media name: "iso_a4_210x297mm"
    std::string_view shortName;  // what --paper takes, in lower case: "a4"
    std::string_view ppdName;    // the PPD's PageSize choice: "A4"
    std::string_view label;      // the PPD's text for it: "US Letter"
    PaperSize size;              // portrait
    Margins margins;             // the printer's default margins on it
    bool borderless = false;     // whether the printer also offers it without margins
};

// Every paper the printer offers, its default (A4) first, in the order the
// printer lists them.
std::span<const Paper> Papers();
const Paper& DefaultPaper();

// The paper whose short name is `name` (any letter case, blanks around it
// ignored), or null.
const Paper* FindPaper(std::string_view name);

// Custom sizes the printer app takes, whole millimetres. The largest is as
// wide as every preset prints at 600 dpi (343 mm: the module's widest row
// there, which host::LargestPaper works out from the modes; a test holds the
// two together) and 1200 mm long. It also bounds a raster page's size.
inline constexpr PaperSize kSmallestCustomPaper{50 * kMicrometresPerMillimetre, 50 * kMicrometresPerMillimetre};
inline constexpr PaperSize kLargestPaper{343 * kMicrometresPerMillimetre, 1200 * kMicrometresPerMillimetre};

}  // namespace inkband::host
