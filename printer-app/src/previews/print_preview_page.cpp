/*
 * Runs an uploaded document through the proof pipeline and writes the outcome as HTML. The work is
 * split in two because the form has to be read before the response starts: the first step gathers
 * pages, settings and a status text into one result, and the second only prints that result.
 * Pictures travel inside the page as data URLs, so no file has to be served afterwards. The upload
 * form ties in through its field name, which the first step looks up.
 */
#include "previews/print_preview_page.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#include "driver/job_options.h"
#include "inkband/print_modes.h"
#include "previews/job_ink.h"
#include "previews/preview_html.h"

namespace inkband::printer_app {
namespace {

std::string DataUrl(const std::vector<std::uint8_t>& png) {
    // Base64 turns every 3 bytes, rounded up, into 4 characters, and one more is kept for the
    // terminating null: 4 bytes need 4 * 2 + 1 = 9. The resize below drops that null from the
    // string.
    std::string text(4 * ((png.size() + 2) / 3) + 1, '\0');
    httpEncode64_2(text.data(), static_cast<int>(text.size()), reinterpret_cast<const char*>(png.data()),
                   static_cast<int>(png.size()));
    text.resize(std::strlen(text.c_str()));
    return "data:image/png;base64," + text;
}

}  // namespace

PrintPreview RunPrintPreview(pappl_client_t* client, pappl_printer_t* printer) {
    cups_option_t* form = nullptr;
    const int count = papplClientGetForm(client, &form);
    const char* file = cupsGetOption("document", count, form);
    PrintPreview result;
    // Checked before the document is touched, so a form that fails validation never reaches the
    // pipeline.
    if (!papplClientIsValidForm(client, count, form)) {
        result.status = "Invalid form submission.";
    } else if (file == nullptr || *file == '\0') {
        result.status = "Choose a document to preview.";
    } else {
        try {
            result.proof = ProofDocument(file, TicketOfPrinter(printer), papplGetTempDir());
            result.settings = result.proof.settings;
            // A failure does not clear the pages already made: ShowPrintPreview then shows the
            // message and those pages together.
            if (result.proof.failure) result.status = result.proof.failure->message;
        } catch (const std::exception& error) {
            // Caught here so that the form is still freed below and the user gets the reason in
            // the page.
            result.status = error.what();
        }
    }
    // Freed only now, because `file` points into the form's options.
    cupsFreeOptions(count, form);
    return result;
}

void ShowPrintPreview(pappl_client_t* client, const PrintPreview& result) {
    papplClientHTMLPuts(client, "          <div class=\"proof\">\n            <h2>Print preview: nothing was printed</h2>\n");
    if (!result.status.empty()) {
        papplClientHTMLPrintf(client, "            <div class=\"banner\">%s</div>\n", result.status.c_str());
    }
    if (!result.proof.pages.empty()) {
        papplClientHTMLPrintf(client, "            <p>%d page(s) as the printer's defaults would print them (%s).</p>\n",
                              static_cast<int>(result.proof.pages.size()),
                              host::DescribeCodes(result.settings.codes).c_str());
    }
    papplClientHTMLPuts(client, "            <div class=\"thumbs\">\n");
    // Filled while the pictures are written, so that the total is ready for the ink bars at the
    // end.
    JobInk ink;
    for (const ProofPage& page : result.proof.pages) {
        ink.Add(page.ink);
        papplClientHTMLPrintf(client,
                              "              <img src=\"%s\" width=\"%d\" height=\"%d\" alt=\"Page %d\" title=\"Page %d\" "
                              "data-page=\"%d\">\n",
                              DataUrl(page.png).c_str(), page.ink.previewWidth, page.ink.previewHeight, page.ink.page,
                              page.ink.page, page.ink.page);
    }
    papplClientHTMLPuts(client, "            </div>\n");
    // The list is opened and closed under the same test, so a result without pages leaves no empty
    // or unbalanced list.
    if (!result.proof.pages.empty()) papplClientHTMLPuts(client, "            <ul class=\"colour\">\n");
    for (const ProofPage& page : result.proof.pages) {
        // The file's own text (a profile's description) is escaped by PAPPL.
        papplClientHTMLPrintf(client, "              <li>Page %d colour: %s</li>\n", page.ink.page, page.colour.c_str());
        for (const std::string& warning : page.warnings) {
            papplClientHTMLPrintf(client, "              <li class=\"warning\">Page %d: %s</li>\n", page.ink.page,
                                  warning.c_str());
        }
    }
    if (!result.proof.pages.empty()) papplClientHTMLPuts(client, "            </ul>\n");
    InkBars(client, ink.Total(), "proof");
    papplClientHTMLPuts(client, "          </div>\n");
}

void PrintPreviewForm(pappl_client_t* client, pappl_printer_t* printer) {
    papplClientHTMLPuts(client, "          <h2>Print preview</h2>\n");
    // The last argument asks for a multipart form, which a file upload needs. PAPPL also adds the
    // hidden token that papplClientIsValidForm checks.
    papplClientHTMLStartForm(client, PrinterPath(printer, "previews").c_str(), true);
    // The input's name must stay "document", the option RunPrintPreview reads. `required` acts
    // only in the browser, so an empty choice is tested there as well.
    papplClientHTMLPuts(client,
                        "          <p>A PDF, PNG, JPEG or TIFF document as this printer's defaults would print it "
                        "(its first pages), with the ink it would take, without printing it: "
                        "<input type=\"file\" name=\"document\" required> "
                        "<input type=\"submit\" value=\"Preview\"></p>\n          </form>\n");
}

}  // namespace inkband::printer_app
