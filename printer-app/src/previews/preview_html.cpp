/*
 * Builds the HTML that the preview pages share. InkBars writes straight to the client, so the
 * response header must already be out; each plane's shares pass through Percent for the bars and
 * text and through Exact for the data attributes. PrinterPath gives the base on which links and
 * resource paths are built.
 */
#include "previews/preview_html.h"

#include <cstdint>
#include <cstdio>

#include "inkband/print_modes.h"

namespace inkband::printer_app {

const char* const kPreviewStyle =
    "<style>\n"
    ".previews .thumbs { display: flex; flex-wrap: wrap; gap: 8px; margin: 8px 0; }\n"
    ".previews .thumbs img { height: 160px; width: auto; border: 1px solid #aaa; background: #fff; }\n"
    ".previews .large img { max-width: 100%; height: auto; border: 1px solid #aaa; background: #fff; }\n"
    ".previews .missing { display: inline-block; padding: 8px; border: 1px dashed #aaa; }\n"
    ".previews .bar { display: inline-block; width: 160px; height: 10px; background: #eee; "
    "vertical-align: middle; margin-right: 6px; }\n"
    ".previews .bar span { display: block; height: 100%; }\n"
    "</style>\n";

namespace {

// Takes a fraction and gives a percentage to one decimal: 0.1234 becomes "12.3". The percent sign
// is left to the caller, as the text also serves as a CSS width.
std::string Percent(double share) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", share * 100.0);
    return text;
}

// Seventeen significant digits bring a finite double back exactly when parsed, so 0.1 is written
// 0.10000000000000001.
std::string Exact(double value) {
    char text[40];
    std::snprintf(text, sizeof(text), "%.17g", value);
    return text;
}

// The mask drops the letter's top bit, so 0xC3 is drawn as 0x43, 'C'. Case matters: 'c' and 'm'
// get paler bars than 'C' and 'M'.
const char* PlaneColour(std::uint8_t letter) {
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

}  // namespace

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
        // The formatter escapes HTML in its %s arguments. The strings Exact returns live until the
        // whole call ends, so their c_str() pointers hold.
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

std::string PrinterPath(pappl_printer_t* printer, const char* subpath) {
    char path[1024];
    papplPrinterGetPath(printer, subpath, path, sizeof(path));
    return path;
}

}  // namespace inkband::printer_app
