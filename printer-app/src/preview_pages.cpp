/*
 * Serves a printer's previews over the web: an HTML page of thumbnails and ink tables, the page
 * pictures as PNG and the ink figures as JSON. AddPreviewPages registers the three callbacks with
 * the printer as their data; each authorizes the client, finds the running preview store and
 * answers from what it holds. A document posted to the HTML page takes another path: RunProof
 * renders it and ProofSection shows the result. A request that ends in an error status has to be
 * settled before the HTML header goes out.
 */
#include "preview_pages.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "document_proof.h"
#include "job_ink.h"
#include "job_mode.h"
#include "job_options.h"
#include "modes/print_mode.h"
#include "preview_service.h"
#include "preview_store.h"

namespace inkband::printer_app {
namespace {

// Written after PAPPL's page header; the .previews prefix keeps the rules off the rest of PAPPL's
// page.
constexpr const char* kPreviewStyle =
    "<style>\n"
    ".previews .thumbs { display: flex; flex-wrap: wrap; gap: 8px; margin: 8px 0; }\n"
    ".previews .thumbs img { height: 160px; width: auto; border: 1px solid #aaa; background: #fff; }\n"
    ".previews .large img { max-width: 100%; height: auto; border: 1px solid #aaa; background: #fff; }\n"
    ".previews .missing { display: inline-block; padding: 8px; border: 1px dashed #aaa; }\n"
    ".previews .bar { display: inline-block; width: 160px; height: 10px; background: #eee; "
    "vertical-align: middle; margin-right: 6px; }\n"
    ".previews .bar span { display: block; height: 100%; }\n"
    "</style>\n";

struct Query {
    std::optional<int> job;
    std::optional<int> page;
};

// The zeroed buffer makes a file that is missing or shorter than five bytes compare unequal, so
// the read needs no check of its own.
bool IsPdf(const char* path) {
    char start[5] = {};
    std::ifstream(path, std::ios::binary).read(start, sizeof(start));
    return std::memcmp(start, "%PDF-", sizeof(start)) == 0;
}

Query ReadQuery(pappl_client_t* client) {
    cups_option_t* form = nullptr;
    const int count = papplClientGetForm(client, &form);
    Query query;
    // The option values belong to form, so they are turned into numbers before cupsFreeOptions.
    if (const char* job = cupsGetOption("job", count, form)) query.job = NumberedName(job, "");
    if (const char* page = cupsGetOption("page", count, form)) query.page = NumberedName(page, "");
    cupsFreeOptions(count, form);
    return query;
}

std::string PrinterPath(pappl_printer_t* printer, const char* subpath) {
    char path[1024];
    papplPrinterGetPath(printer, subpath, path, sizeof(path));
    return path;
}

bool NotFound(pappl_client_t* client) {
    return papplClientRespond(client, HTTP_STATUS_NOT_FOUND, nullptr, nullptr, 0, 0);
}

// The client may see the printer's jobs (it has answered when not), and
// asks in a way the resource takes.
bool Authorized(pappl_client_t* client, bool takesPost = false) {
    if (!papplClientHTMLAuthorize(client)) return false;
    const http_state_t method = papplClientGetMethod(client);
    // GET is taken everywhere, POST only where the caller says so. After false the response is
    // already sent, so callers just return true.
    if (method != HTTP_STATE_GET && !(takesPost && method == HTTP_STATE_POST)) {
        papplClientRespond(client, HTTP_STATUS_METHOD_NOT_ALLOWED, nullptr, nullptr, 0, 0);
        return false;
    }
    return true;
}

bool Send(pappl_client_t* client, const char* type, const std::string& body) {
    if (!papplClientRespond(client, HTTP_STATUS_OK, nullptr, type, 0, body.size())) return false;
    http_t* http = papplClientGetHTTP(client);
    // The length comes from the string, not from a terminator, so a PNG's zero bytes go out whole.
    httpWrite2(http, body.data(), body.size());
    httpFlushWrite(http);
    return true;
}

// A share of 0.1234 becomes "12.3", which serves as the bar's width and as the figure beside it.
std::string Percent(double share) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", share * 100.0);
    return text;
}

// Seventeen significant digits read back as the same double, so the data attributes keep what
// Percent rounds away: 0.1 gives "0.10000000000000001".
std::string Exact(double value) {
    char text[40];
    std::snprintf(text, sizeof(text), "%.17g", value);
    return text;
}

const char* PlaneColour(std::uint8_t letter) {
    // The top bit is masked off, so 0xC3 gets the colour of 'C' (0x43); upper and lower case stay
    // distinct.
    switch (letter & 0x7F) {
        case 'C': return "#00a0e0";
        case 'c': return "#80d0f0";
        case 'M': return "#e0007a";
        case 'm': return "#f080bd";
        case 'Y': return "#f0d000";
        case 'K': return "#000000";
        case 'k': return "#808080";
        default: return "#606060";
    }
}

// Writes one row for each plane, or no table at all when there are none; scope ("job", "page" or
// "proof") marks what the figures cover.
void InkBars(pappl_client_t* client, const host::PageCoverage& coverage, const char* scope) {
    if (coverage.planes.empty()) return;
    papplClientHTMLPrintf(client,
                          "          <table class=\"list ink\" data-scope=\"%s\">\n"
                          "            <thead><tr><th>Ink</th><th>Share of the page inked</th>"
                          "<th>Ink laid down (share of the page fully covered)</th></tr></thead>\n"
                          "            <tbody>\n",
                          scope);
    for (const host::PlaneCoverage& plane : coverage.planes) {
        const std::string name = host::LetterName(plane.letter);
        const std::string inked = Percent(plane.inkedShare);
        const std::string ink = Percent(plane.inkShare);
        papplClientHTMLPrintf(client,
                              "              <tr data-plane=\"%s\" data-inked=\"%s\" data-ink=\"%s\"><th>%s</th>"
                              "<td><span class=\"bar\"><span style=\"width: %s%%; background: %s;\"></span></span>%s %%</td>"
                              "<td><span class=\"bar\"><span style=\"width: %s%%; background: %s;\"></span></span>%s %%</td></tr>\n",
                              name.c_str(), Exact(plane.inkedShare).c_str(), Exact(plane.inkShare).c_str(), name.c_str(),
                              inked.c_str(), PlaneColour(plane.letter), inked.c_str(), ink.c_str(),
                              PlaneColour(plane.letter), ink.c_str());
    }
    papplClientHTMLPuts(client, "            </tbody>\n          </table>\n");
}

// When the printer no longer finds the job, the title is just "Job 12"; otherwise it reads like
// "Job 12: letter.pdf (completed)". A null name becomes an empty one, as std::string cannot be
// built from null.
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
    // The title holds a job name that came from a client, so it goes through
    // papplClientHTMLPrintf, which escapes its %s arguments; papplClientHTMLPuts sends text as it
    // is.
    papplClientHTMLPrintf(client, "          <div class=\"job\" id=\"job-%d\" data-job=\"%d\">\n            <h2>%s</h2>\n",
                          id, id, JobTitle(printer, id).c_str());
    papplClientHTMLPuts(client, "            <div class=\"thumbs\">\n");
    for (const PageInk& page : ByPage(ink.pages)) {
        // A page whose picture was dropped keeps its place in the row as a note, with no link to a
        // picture.
        if (!page.preview) {
            papplClientHTMLPrintf(client, "              <span class=\"missing\">Page %d: preview dropped (store full)</span>\n",
                                  page.page);
            continue;
        }
        // Only the arguments are escaped, not the format's own text, which is why the ampersands
        // in the links are written as entities.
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
    if (page.preview) {
        papplClientHTMLPrintf(client,
                              "            <div class=\"large\"><img src=\"%s/page.png?job=%d&amp;page=%d\" width=\"%d\" "
                              "height=\"%d\" alt=\"Page %d\"></div>\n",
                              base.c_str(), id, page.page, page.previewWidth, page.previewHeight, page.page);
    }
    // The size is the measured page's, not the scaled picture's, which previewWidth and
    // previewHeight give.
    papplClientHTMLPrintf(client, "            <p>%d x %d pixels at %d dpi.</p>\n", page.coverage.width,
                          page.coverage.height, page.dpi);
    InkBars(client, page.coverage, "page");
    papplClientHTMLPuts(client, "          </div>\n");
}

std::string DataUrl(const std::vector<std::uint8_t>& png) {
    // Base64 makes four characters of each three bytes, a short last group being padded, and the
    // encoder adds a terminator: 10 bytes need 4 * 4 + 1 = 17.
    std::string text(4 * ((png.size() + 2) / 3) + 1, '\0');
    httpEncode64_2(text.data(), static_cast<int>(text.size()), reinterpret_cast<const char*>(png.data()),
                   static_cast<int>(png.size()));
    text.resize(std::strlen(text.c_str()));
    return "data:image/png;base64," + text;
}

// ProofSection tests status and pages separately, so a failure's message and any pages that came
// with it appear together.
struct ProofResult {
    std::string status;
    host::PrintSettings settings;
    DocumentProof proof;
};

// The print preview of a document sent with the form: run through the
// pipeline with the printer's defaults, never sent. Reads the form, so it
// comes before any of the response.
ProofResult RunProof(pappl_client_t* client, pappl_printer_t* printer) {
    cups_option_t* form = nullptr;
    const int count = papplClientGetForm(client, &form);
    // The value is the path of the uploaded document's temporary file. It points into form, so
    // form is freed only at the end.
    const char* file = cupsGetOption("document", count, form);
    ProofResult result;
    // This checks the session token that papplClientHTMLStartForm put in the form; without it the
    // document is not opened.
    if (!papplClientIsValidForm(client, count, form)) {
        result.status = "Invalid form submission.";
    } else if (file == nullptr || *file == '\0') {
        result.status = "Choose a document to preview.";
    } else {
        // An exception becomes the banner's text: the form still gets freed, and nothing is thrown
        // into PAPPL's C code, which called the handler.
        try {
            result.settings = SettingsForJob(ChoicesOfPrinter(printer));
            result.proof = ProofDocument(file, PaperOfPrinter(printer, IsPdf(file)), result.settings, papplGetTempDir());
            if (result.proof.failure) result.status = result.proof.failure->message;
        } catch (const std::exception& error) {
            result.status = error.what();
        }
    }
    cupsFreeOptions(count, form);
    return result;
}

void ProofSection(pappl_client_t* client, const ProofResult& result) {
    papplClientHTMLPuts(client, "          <div class=\"proof\">\n            <h2>Print preview: nothing was printed</h2>\n");
    if (!result.status.empty()) {
        papplClientHTMLPrintf(client, "            <div class=\"banner\">%s</div>\n", result.status.c_str());
    }
    // Pages exist only if settings was filled in first, so the codes described here are the ones
    // the proof used.
    if (!result.proof.pages.empty()) {
        papplClientHTMLPrintf(client, "            <p>%d page(s) as the printer's defaults would print them (%s).</p>\n",
                              static_cast<int>(result.proof.pages.size()),
                              host::DescribeCodes(result.settings.codes).c_str());
    }
    papplClientHTMLPuts(client, "            <div class=\"thumbs\">\n");
    // Collects the pages' ink as they are shown, so that Total() can fill the table as it does for
    // a stored job.
    JobInk ink;
    for (const ProofPage& page : result.proof.pages) {
        ink.Add(page.ink);
        // The pictures travel inside the HTML as data URLs, because page.png serves files of the
        // store and these pages are not taken from it.
        papplClientHTMLPrintf(client,
                              "              <img src=\"%s\" width=\"%d\" height=\"%d\" alt=\"Page %d\" title=\"Page %d\" "
                              "data-page=\"%d\">\n",
                              DataUrl(page.png).c_str(), page.ink.previewWidth, page.ink.previewHeight, page.ink.page,
                              page.ink.page, page.ink.page);
    }
    papplClientHTMLPuts(client, "            </div>\n");
    InkBars(client, ink.Total(), "proof");
    papplClientHTMLPuts(client, "          </div>\n");
}

void ProofForm(pappl_client_t* client, pappl_printer_t* printer) {
    papplClientHTMLPuts(client, "          <h2>Print preview</h2>\n");
    // The last argument makes the form multipart, which a file upload needs. It posts to the path
    // of the page itself, where PreviewsPage takes the POST branch.
    papplClientHTMLStartForm(client, PrinterPath(printer, "previews").c_str(), true);
    papplClientHTMLPuts(client,
                        "          <p>A PDF, PNG, JPEG or TIFF document as this printer's defaults would print it "
                        "(its first pages), with the ink it would take, without printing it: "
                        "<input type=\"file\" name=\"document\" required> "
                        "<input type=\"submit\" value=\"Preview\"></p>\n          </form>\n");
}

bool PreviewsPage(pappl_client_t* client, void* data) {
    auto* printer = static_cast<pappl_printer_t*>(data);
    if (!Authorized(client, /*takesPost=*/true)) return true;
    PreviewStore* store = RunningPreviewStore();
    if (store == nullptr) return NotFound(client);
    if (papplClientGetMethod(client) == HTTP_STATE_POST) {
        const ProofResult result = RunProof(client, printer);
        // The 0 means no automatic reload; the list and page views below reload every 10 seconds
        // while the printer is processing.
        papplClientHTMLPrinterHeader(client, printer, "Previews", 0, nullptr, nullptr);
        papplClientHTMLPuts(client, kPreviewStyle);
        papplClientHTMLPuts(client, "          <div class=\"previews\">\n");
        ProofSection(client, result);
        ProofForm(client, printer);
        papplClientHTMLPuts(client, "          </div>\n");
        papplClientHTMLPrinterFooter(client);
        return true;
    }
    const int id = papplPrinterGetID(printer);
    const Query query = ReadQuery(client);
    // page points into single, so single has to live until PageView has written the page.
    std::optional<JobInk> single;
    const PageInk* page = nullptr;
    // A page view needs both numbers; a job or a page alone falls through to the full list.
    if (query.job && query.page) {
        single = store->Read(id, *query.job);
        if (single) {
            const auto found = std::find_if(single->pages.begin(), single->pages.end(),
                                            [&](const PageInk& candidate) { return candidate.page == *query.page; });
            if (found != single->pages.end()) page = &*found;
        }
        // This has to come before the header, which already sends a success status.
        if (page == nullptr) return NotFound(client);
    }

    // The printer header sends the response's own header too.
    papplClientHTMLPrinterHeader(client, printer, "Previews", papplPrinterGetState(printer) == IPP_PSTATE_PROCESSING ? 10 : 0,
                                 nullptr, nullptr);
    papplClientHTMLPuts(client, kPreviewStyle);
    papplClientHTMLPuts(client, "          <div class=\"previews\">\n");
    if (page != nullptr) {
        PageView(client, printer, *query.job, *page);
    } else {
        papplClientHTMLPuts(client,
                            "          <p>Each page as the printer lays it down, rendered from the stream it was sent, "
                            "and the ink each plane takes. Click a page for a larger view.</p>\n");
        ProofForm(client, printer);
        const std::vector<int> jobs = store->Jobs(id);
        if (jobs.empty()) papplClientHTMLPuts(client, "          <p>No previews yet.</p>\n");
        for (const int job : jobs) {
            // A listed job whose ink cannot be read any more is left out, and the rest still
            // appear.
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
    // The path is built from the printer's id and two parsed numbers, not from the request's text;
    // whether the file opens decides between the picture and 404.
    std::ifstream in(store->PagePath(papplPrinterGetID(printer), *query.job, *query.page), std::ios::binary);
    if (!in) return NotFound(client);
    // The whole file is read first because Send announces its length. The braces keep the line
    // from being parsed as a function declaration, and these iterators skip no whitespace bytes.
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
    // Ends in "page=" so that a page number can follow: for job 12 it is the previews path plus
    // "/page.png?job=12&page=". The ampersand stays plain, as this is JSON and not HTML.
    const std::string prefix = PrinterPath(printer, "previews") + "/page.png?job=" + std::to_string(*query.job) + "&page=";
    return Send(client, "application/json", JobInkJson(*query.job, *ink, prefix));
}

}  // namespace

void AddPreviewPages(pappl_printer_t* printer, void* /*data*/) {
    // Without a running store nothing is registered and no link appears, so the previews have to
    // be started before this is called.
    if (RunningPreviewStore() == nullptr) return;
    pappl_system_t* system = papplPrinterGetSystem(printer);
    const std::string base = PrinterPath(printer, "previews");
    // The printer travels as the callbacks' data, which each casts back. The paths below must
    // match the links that JobSection and PageView write.
    papplSystemAddResourceCallback(system, base.c_str(), "text/html", PreviewsPage, printer);
    papplSystemAddResourceCallback(system, (base + "/page.png").c_str(), "image/png", PreviewPng, printer);
    papplSystemAddResourceCallback(system, (base + "/ink.json").c_str(), "application/json", InkJson, printer);
    papplPrinterAddLink(printer, "Previews", base.c_str(), PAPPL_LOPTIONS_NAVIGATION | PAPPL_LOPTIONS_STATUS);
}

}  // namespace inkband::printer_app
