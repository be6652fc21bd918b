/*
 * Serves a printer's previews over HTTP: an HTML page, a page's PNG and a job's figures as JSON.
 * AddPreviewPages registers the three handlers with the printer as their data; each checks
 * Authorized first and needs a running store before it looks anything up. The figures and images
 * come from the store, while PAPPL supplies a job's name and state. A handler settles on a 404
 * before it sends any of a successful response, since the status cannot change afterwards.
 */
#include "previews/preview_pages.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "driver/identify_display.h"
#include "inkband/print_modes.h"
#include "previews/job_content_access.h"
#include "previews/job_ink.h"
#include "previews/preview_html.h"
#include "previews/preview_service.h"
#include "previews/preview_store.h"
#include "previews/print_preview_page.h"

namespace inkband::printer_app {
namespace {

// Either field stays empty when the request lacks it; the handlers decide which they need.
struct Query {
    std::optional<int> job;
    std::optional<int> page;
};

Query ReadQuery(pappl_client_t* client) {
    cups_option_t* form = nullptr;
    const int count = papplClientGetForm(client, &form);
    Query query;
    // The values point into the form's options, so they are turned into numbers before
    // cupsFreeOptions releases them.
    if (const char* job = cupsGetOption("job", count, form)) query.job = NumberedName(job, "");
    if (const char* page = cupsGetOption("page", count, form)) query.page = NumberedName(page, "");
    cupsFreeOptions(count, form);
    return query;
}

bool NotFound(pappl_client_t* client) {
    return papplClientRespond(client, HTTP_STATUS_NOT_FOUND, nullptr, nullptr, 0, 0);
}

// The client may see what the printer's jobs printed (it has had its answer
// when not), and asks in a way the resource takes.
bool Authorized(pappl_client_t* client, bool takesPost = false) {
    if (!AuthorizeJobContent(client)) return false;
    const http_state_t method = papplClientGetMethod(client);
    // GET is taken by every handler, POST only where the caller asks for it, as PreviewsPage does
    // for its form.
    if (method != HTTP_STATE_GET && !(takesPost && method == HTTP_STATE_POST)) {
        papplClientRespond(client, HTTP_STATUS_METHOD_NOT_ALLOWED, nullptr, nullptr, 0, 0);
        return false;
    }
    return true;
}

// The whole body is in memory first, so its length can go in the header. httpWrite2 may leave
// bytes in the connection's buffer, and the flush sends them.
bool Send(pappl_client_t* client, const char* type, const std::string& body) {
    if (!papplClientRespond(client, HTTP_STATUS_OK, nullptr, type, 0, body.size())) return false;
    http_t* http = papplClientGetHTTP(client);
    httpWrite2(http, body.data(), body.size());
    httpFlushWrite(http);
    return true;
}

// Gives "Job 12: report (completed)" while PAPPL still finds the job, and plain "Job 12" when it
// does not. The name is not escaped here: the callers pass the title through a %s of
// papplClientHTMLPrintf, which does that.
std::string JobTitle(pappl_printer_t* printer, int id) {
    std::string title = "Job " + std::to_string(id);
    if (pappl_job_t* job = papplPrinterFindJob(printer, id)) {
        const char* state = ippEnumString("job-state", static_cast<int>(papplJobGetState(job)));
        title += ": " + std::string(papplJobGetName(job) != nullptr ? papplJobGetName(job) : "") + " (" + state + ")";
    }
    return title;
}

std::vector<PageInk> ByPage(std::vector<PageInk> pages) {
    std::sort(pages.begin(), pages.end(), [](const PageInk& a, const PageInk& b) { return a.page < b.page; });
    return pages;
}

void JobSection(pappl_client_t* client, pappl_printer_t* printer, int id, const JobInk& ink) {
    const std::string base = PrinterPath(printer, "previews");
    papplClientHTMLPrintf(client, "          <div class=\"job\" id=\"job-%d\" data-job=\"%d\">\n            <h2>%s</h2>\n",
                          id, id, JobTitle(printer, id).c_str());
    papplClientHTMLPuts(client, "            <div class=\"thumbs\">\n");
    for (const PageInk& page : ByPage(ink.pages)) {
        // A page whose image was dropped still has its entry in ink.pages, so it gets a
        // placeholder in its place in the order; the pages in ink.missing follow after the loop,
        // with their reasons.
        if (!page.preview) {
            papplClientHTMLPrintf(client, "              <span class=\"missing\">Page %d: preview dropped (store full)</span>\n",
                                  page.page);
            continue;
        }
        // The &amp; is spelled out in the format because only the arguments are escaped. Width and
        // height let the browser reserve each image's room before it loads.
        papplClientHTMLPrintf(client,
                              "              <a href=\"%s?job=%d&amp;page=%d\"><img src=\"%s/page.png?job=%d&amp;page=%d\" "
                              "width=\"%d\" height=\"%d\" alt=\"Page %d\" title=\"Page %d\" data-page=\"%d\"></a>\n",
                              base.c_str(), id, page.page, base.c_str(), id, page.page, page.previewWidth,
                              page.previewHeight, page.page, page.page, page.page);
    }
    for (const MissingPage& page : ink.missing) {
        papplClientHTMLPrintf(client, "              <span class=\"missing\">Page %d: no preview (%s)</span>\n", page.page,
                              MissingReasonName(page.reason));
    }
    papplClientHTMLPuts(client, "            </div>\n");
    InkBars(client, ink.Total(), "job");
    papplClientHTMLPrintf(client, "            <p><a href=\"%s/ink.json?job=%d\">Ink figures (JSON)</a></p>\n          </div>\n",
                          base.c_str(), id);
}

void PageView(pappl_client_t* client, pappl_printer_t* printer, int id, const PageInk& page) {
    const std::string base = PrinterPath(printer, "previews");
    papplClientHTMLPrintf(client, "          <div class=\"page\" data-job=\"%d\" data-page=\"%d\">\n"
                                  "            <h2>%s, page %d</h2>\n            <p><a href=\"%s\">All previews</a></p>\n",
                          id, page.page, JobTitle(printer, id).c_str(), page.page, base.c_str());
    // Without a stored image the view still gives the page's size and ink.
    if (page.preview) {
        papplClientHTMLPrintf(client,
                              "            <div class=\"large\"><img src=\"%s/page.png?job=%d&amp;page=%d\" width=\"%d\" "
                              "height=\"%d\" alt=\"Page %d\"></div>\n",
                              base.c_str(), id, page.page, page.previewWidth, page.previewHeight, page.page);
    }
    papplClientHTMLPrintf(client, "            <p>%d x %d pixels at %d dpi.</p>\n", page.coverage.width,
                          page.coverage.height, page.dpi);
    InkBars(client, page.coverage, "page");
    papplClientHTMLPuts(client, "          </div>\n");
}

bool PreviewsPage(pappl_client_t* client, void* data) {
    auto* printer = static_cast<pappl_printer_t*>(data);
    if (!Authorized(client, /*takesPost=*/true)) return true;
    PreviewStore* store = RunningPreviewStore();
    if (store == nullptr) return NotFound(client);
    // Handled before ReadQuery, whose papplClientGetForm would read a POST's body. The refresh of
    // 0 keeps the result page from reloading itself.
    if (papplClientGetMethod(client) == HTTP_STATE_POST) {
        const PrintPreview result = RunPrintPreview(client, printer);
        papplClientHTMLPrinterHeader(client, printer, "Previews", 0, nullptr, nullptr);
        papplClientHTMLPuts(client, kPreviewStyle);
        papplClientHTMLPuts(client, "          <div class=\"previews\">\n");
        ShowPrintPreview(client, result);
        PrintPreviewForm(client, printer);
        papplClientHTMLPuts(client, "          </div>\n");
        papplClientHTMLPrinterFooter(client);
        return true;
    }
    const int id = papplPrinterGetID(printer);
    const Query query = ReadQuery(client);
    // Owns the figures that `page` points into, so it must live until PageView has run.
    std::optional<JobInk> single;
    const PageInk* page = nullptr;
    // The single view needs both numbers; with just one of them the full list is shown. An unknown
    // job or page ends in a 404 here, before the header below commits the response to success.
    if (query.job && query.page) {
        single = store->Read(id, *query.job);
        if (single) {
            const auto found = std::find_if(single->pages.begin(), single->pages.end(),
                                            [&](const PageInk& candidate) { return candidate.page == *query.page; });
            if (found != single->pages.end()) page = &*found;
        }
        if (page == nullptr) return NotFound(client);
    }

    // The printer header sends the response's own header too.
    papplClientHTMLPrinterHeader(client, printer, "Previews", papplPrinterGetState(printer) == IPP_PSTATE_PROCESSING ? 10 : 0,
                                 nullptr, nullptr);
    papplClientHTMLPuts(client, kPreviewStyle);
    if (const std::optional<std::string> banner = IdentifyBanner(id, std::time(nullptr))) {
        papplClientHTMLPrintf(client, "          <div class=\"banner\" id=\"identify\">%s</div>\n", banner->c_str());
    }
    papplClientHTMLPuts(client, "          <div class=\"previews\">\n");
    if (page != nullptr) {
        PageView(client, printer, *query.job, *page);
    } else {
        papplClientHTMLPuts(client,
                            "          <p>Each page as the printer lays it down, rendered from the stream it was sent, "
                            "and the ink each plane takes. Click a page for a larger view.</p>\n");
        PrintPreviewForm(client, printer);
        const std::vector<int> jobs = store->Jobs(id);
        if (jobs.empty()) papplClientHTMLPuts(client, "          <p>No previews yet.</p>\n");
        for (const int job : jobs) {
            // The store may be swept between Jobs and Read, so a job that gives no figures is
            // passed over.
            if (const std::optional<JobInk> ink = store->Read(id, job)) JobSection(client, printer, job, *ink);
        }
    }
    papplClientHTMLPuts(client, "          </div>\n");
    papplClientHTMLPrinterFooter(client);
    return true;
}

bool PreviewPng(pappl_client_t* client, void* data) {
    auto* printer = static_cast<pappl_printer_t*>(data);
    if (!Authorized(client)) return true;
    PreviewStore* store = RunningPreviewStore();
    const Query query = ReadQuery(client);
    if (store == nullptr || !query.job || !query.page) return NotFound(client);
    // The path is built from the parsed numbers, not from the request's text. A file that is not
    // there, such as a dropped preview, fails to open and gives a 404.
    std::ifstream in(store->PagePath(papplPrinterGetID(printer), *query.job, *query.page), std::ios::binary);
    if (!in) return NotFound(client);
    const std::string png(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
    return Send(client, "image/png", png);
}

bool InkJson(pappl_client_t* client, void* data) {
    auto* printer = static_cast<pappl_printer_t*>(data);
    if (!Authorized(client)) return true;
    PreviewStore* store = RunningPreviewStore();
    const Query query = ReadQuery(client);
    if (store == nullptr || !query.job) return NotFound(client);
    const std::optional<JobInk> ink = store->Read(papplPrinterGetID(printer), *query.job);
    if (!ink) return NotFound(client);
    // For job 12 of a printer at /office this is /office/previews/page.png?job=12&page= with the
    // page number left open. The & stays plain, as this goes into JSON rather than HTML.
    const std::string prefix = PrinterPath(printer, "previews") + "/page.png?job=" + std::to_string(*query.job) + "&page=";
    return Send(client, "application/json", JobInkJson(*query.job, *ink, prefix));
}

}  // namespace

// The store must be running by the time a printer is created: the check is made once, and without
// a store the printer gets neither resources nor link. The printer pointer is kept as callback
// data, so it must stay valid as long as the resources can be requested.
void AddPreviewPages(pappl_printer_t* printer, void* /*data*/) {
    if (RunningPreviewStore() == nullptr) return;
    pappl_system_t* system = papplPrinterGetSystem(printer);
    const std::string base = PrinterPath(printer, "previews");
    papplSystemAddResourceCallback(system, base.c_str(), "text/html", PreviewsPage, printer);
    papplSystemAddResourceCallback(system, (base + "/page.png").c_str(), "image/png", PreviewPng, printer);
    papplSystemAddResourceCallback(system, (base + "/ink.json").c_str(), "application/json", InkJson, printer);
    papplPrinterAddLink(printer, "Previews", base.c_str(), PAPPL_LOPTIONS_NAVIGATION | PAPPL_LOPTIONS_STATUS);
}

}  // namespace inkband::printer_app
