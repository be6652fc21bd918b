// A printer's ink levels on the web, PRINTER/ink in its navigation: per ink
// its level, the ink used since it was replaced and its capacity, in full
// pages (ink_ledger.h), and a "Replaced" button that makes it full again.
// PAPPL's own Supplies page shows the levels as bars but takes no
// additions. Asks what PAPPL's printer settings pages ask
// (papplClientHTMLAuthorize), and a change takes PAPPL's form token.
#pragma once

#include <pappl/pappl.h>

namespace inkband::printer_app {

// For the printer creation callback: adds the page and its link, and hands
// the printer's levels to PAPPL.
void AddInkPage(pappl_printer_t* printer);

}  // namespace inkband::printer_app
