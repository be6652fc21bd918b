// What the printer's preview pages share: their style, the ink bars of a
// page or a job, and the printer's web paths.
#pragma once

#include <string>

#include <pappl/pappl.h>

#include "inkband/page_coverage.h"

namespace inkband::printer_app {

// A <style> element for the pages' thumbnails, larger views and bars.
extern const char* const kPreviewStyle;

// A table with a row a plane: its name and bars of the share of the page it
// inks and of the ink it lays down, with the figures as text and, to full
// precision, in data-inked and data-ink; `scope` names the table
// (data-scope) for scripts.
void InkBars(pappl_client_t* client, const host::PageCoverage& coverage, const char* scope);

// The printer's web path followed by /subpath, e.g. /office/previews.
std::string PrinterPath(pappl_printer_t* printer, const char* subpath);

}  // namespace inkband::printer_app
