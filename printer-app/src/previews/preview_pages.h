// A printer's previews on the web, behind the jobs page's authorization on
// every listener, the local socket included (job_content_access.h; PAPPL's
// own jobs page takes no additions, so they have a page of their own in the
// printer's navigation):
//   PRINTER/previews                       every job's page thumbnails and ink bars, newest first
//   PRINTER/previews?job=ID&page=N         one page, larger, with its own ink bars
//   PRINTER/previews/page.png?job=ID&page=N  the page's preview (PNG)
//   PRINTER/previews/ink.json?job=ID       the job's ink figures, per page and in total
// PRINTER is the printer's web path, e.g. /office.
#pragma once

#include <pappl/pappl.h>

namespace inkband::printer_app {

// The printer creation callback (papplSystemSetPrinterDrivers): adds the
// printer's preview resources and the "Previews" link. Does nothing when
// previews are off.
void AddPreviewPages(pappl_printer_t* printer, void* data);

}  // namespace inkband::printer_app
