/*
 * Serves a printer's ink page for GET and POST, and registers it with PAPPL. A POST first records
 * the replacement in the running ledger and republishes the levels; the page is then built from
 * the ledger in the same response, so its table already shows the change. The printer pointer
 * given at registration comes back as the callback's data and selects both the ledger's amounts,
 * by printer id, and the capacities.
 */
#include "supplies/ink_page.h"

#include <optional>
#include <string>

#include "previews/preview_html.h"
#include "supplies/ink_ledger.h"
#include "supplies/ink_supplies.h"

namespace inkband::printer_app {
namespace {

// The ink the form says was replaced, once the form is known to be the
// page's own; the message for the page.
std::string TakeReplacement(pappl_client_t* client, pappl_printer_t* printer) {
    cups_option_t* form = nullptr;
    const int count = papplClientGetForm(client, &form);
    std::string status;
    const char* keyword = cupsGetOption("replaced", count, form);
    // A missing keyword and an unknown one both become kInkCount, one past the last index, so one
    // range test below covers the two.
    const std::size_t ink = keyword != nullptr ? InkOfKeyword(keyword).value_or(kInkCount) : kInkCount;
    // Tested before the ink is looked at: a form that fails changes nothing, whatever ink it
    // names.
    if (!papplClientIsValidForm(client, count, form)) {
        status = "Invalid form submission.";
    } else if (ink >= kInkCount) {
        status = "No such ink.";
    } else {
        RunningInkLedger().Replaced(papplPrinterGetID(printer), ink);
        // Published at once, so PAPPL's supplies and reasons do not wait for the timer's next
        // tick.
        PublishInkLevels(printer);
        papplLogPrinter(printer, PAPPL_LOGLEVEL_INFO, "%s ink replaced: its level is 100 %%.", kInks[ink].name);
        status = std::string(kInks[ink].name) + " ink replaced: full again.";
    }
    // keyword points into these options, so they are freed last; status is a string of its own and
    // outlives them.
    cupsFreeOptions(count, form);
    return status;
}

bool InkLevelsPage(pappl_client_t* client, void* data) {
    auto* printer = static_cast<pappl_printer_t*>(data);
    // When authorization fails PAPPL has already answered the client, so the request counts as
    // handled and nothing more may be written.
    if (!papplClientHTMLAuthorize(client)) return true;
    const http_state_t method = papplClientGetMethod(client);
    if (method != HTTP_STATE_GET && method != HTTP_STATE_POST) {
        return papplClientRespond(client, HTTP_STATUS_METHOD_NOT_ALLOWED, nullptr, nullptr, 0, 0);
    }
    const std::string status = method == HTTP_STATE_POST ? TakeReplacement(client, printer) : std::string();
    const InkAmounts used = RunningInkLedger().Used(papplPrinterGetID(printer));
    const InkCapacities capacities = CapacitiesOf(printer);

    papplClientHTMLPrinterHeader(client, printer, "Ink", 0, nullptr, nullptr);
    if (!status.empty()) papplClientHTMLPrintf(client, "          <div class=\"banner\">%s</div>\n", status.c_str());
    papplClientHTMLPuts(client,
                        "          <p>Each ink's level as the pages printed since it was replaced leave it, from the "
                        "ink measured on the stream each page sent. A full page is an A4 sheet at 600 dpi "
                        "covered by the ink at its top level; the capacities are printing defaults.</p>\n");
    papplClientHTMLStartForm(client, PrinterPath(printer, "ink").c_str(), false);
    papplClientHTMLPuts(client,
                        "          <table class=\"list\" summary=\"Ink levels\">\n            <thead><tr><th>Ink</th>"
                        "<th>Level</th><th>Used (full pages)</th><th>Capacity (full pages)</th><th></th></tr></thead>\n"
                        "            <tbody>\n");
    for (std::size_t i = 0; i < kInkCount; ++i) {
        const int level = LevelPercent(used[i], capacities[i]);
        // The rows share one form, and a browser sends only the pressed button's name and value,
        // so "replaced" arrives with one ink's keyword. data-used has 17 significant digits,
        // enough to read the same double back, where the visible cell rounds to three decimals.
        papplClientHTMLPrintf(client,
                              "              <tr data-ink=\"%s\" data-level=\"%d\" data-used=\"%.17g\" data-capacity=\"%d\">"
                              "<td>%s ink</td><td>%d %%</td><td>%.3f</td><td>%d</td><td><button type=\"submit\" "
                              "name=\"replaced\" value=\"%s\">Replaced</button></td></tr>\n",
                              kInks[i].keyword, level, used[i], capacities[i], kInks[i].name, level, used[i],
                              capacities[i], kInks[i].keyword);
    }
    papplClientHTMLPuts(client, "            </tbody>\n          </table>\n          </form>\n");
    papplClientHTMLPrinterFooter(client);
    return true;
}

}  // namespace

void AddInkPage(pappl_printer_t* printer) {
    const std::string path = PrinterPath(printer, "ink");
    papplSystemAddResourceCallback(papplPrinterGetSystem(printer), path.c_str(), "text/html", InkLevelsPage, printer);
    papplPrinterAddLink(printer, "Ink", path.c_str(), PAPPL_LOPTIONS_NAVIGATION | PAPPL_LOPTIONS_STATUS);
    PublishInkLevels(printer);
}

}  // namespace inkband::printer_app
