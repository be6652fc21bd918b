/*
 * Adds printers from a typed device URI and lists devices without DNS-SD browsing.
 * AddPrinterPageWithoutBrowsing registers AddPrinterPage, where a GET shows the form and a POST
 * checks it, creates the printer and redirects to it, or shows the form again with the reason.
 * AvahiRunning looks only for the daemon's socket file; the other functions do not call it, so
 * choosing between this page and PAPPL's own is left to the caller.
 */
#include "without_avahi.h"

#include <cstdio>
#include <string>
#include <unistd.h>

#include "driver/printer_driver.h"

namespace inkband::printer_app {
namespace {

bool AddPrinterPage(pappl_client_t* client, void* data) {
    auto* system = static_cast<pappl_system_t*>(data);
    if (!papplClientHTMLAuthorize(client)) return true;
    std::string status;
    if (papplClientGetMethod(client) == HTTP_STATE_POST) {
        cups_option_t* form = nullptr;
        const int count = papplClientGetForm(client, &form);
        const char* name = cupsGetOption("printer_name", count, form);
        const char* uri = cupsGetOption("device_uri", count, form);
        // name and uri may be null here and are only looked up so far; no printer is created from
        // a form that fails this test. The next condition tests uri for null before PAPPL is asked
        // about its scheme.
        if (!papplClientIsValidForm(client, count, form)) {
            status = "Invalid form submission.";
        } else if (name == nullptr || *name == '\0' || uri == nullptr || !papplDeviceIsSupported(uri)) {
            status = "Give a printer name and a file://, socket:// or usb:// device URI.";
        } else if (pappl_printer_t* printer = papplPrinterCreate(system, 0, name, kDriverName, "", uri)) {
            // This branch returns, so it frees the options itself. name and uri point into them
            // and must not be used after this.
            cupsFreeOptions(count, form);
            char path[1024];
            papplPrinterGetPath(printer, nullptr, path, sizeof(path));
            // The browser follows with a GET of the printer's page, so reloading that page does
            // not post the form a second time.
            papplClientRespondRedirect(client, HTTP_STATUS_FOUND, path);
            return true;
        } else {
            status = "The printer could not be added (is the name taken?).";
        }
        cupsFreeOptions(count, form);
    }
    // The length 0 means that it is not known in advance: the body is sent as the calls below
    // write it. If the header cannot be sent, there is no page to write.
    if (!papplClientRespond(client, HTTP_STATUS_OK, nullptr, "text/html", 0, 0)) return true;
    papplClientHTMLHeader(client, "Add Printer", 0);
    papplClientHTMLPrintf(client, "    <div class=\"content\">\n      <div class=\"row\">\n        <div class=\"col-12\">\n"
                                  "          <h1 class=\"title\">Add Printer</h1>\n");
    if (!status.empty()) papplClientHTMLPrintf(client, "          <div class=\"banner\">%s</div>\n", status.c_str());
    papplClientHTMLPrintf(client, "          <p>Network printers are not listed: avahi-daemon is not running.</p>\n");
    papplClientHTMLStartForm(client, "/addprinter", false);
    papplClientHTMLPrintf(client,
                          "          <table class=\"form\"><tbody>\n"
                          "            <tr><th><label for=\"printer_name\">Name:</label></th><td><input type=\"text\" "
                          "name=\"printer_name\" id=\"printer_name\" required></td></tr>\n"
                          "            <tr><th><label for=\"device_uri\">Device URI:</label></th><td><input type=\"text\" "
                          "name=\"device_uri\" id=\"device_uri\" placeholder=\"socket://192.0.2.1 or file:///var/spool/out\" "
                          "required></td></tr>\n"
                          "            <tr><th></th><td><input type=\"submit\" value=\"Add Printer\"></td></tr>\n"
                          "          </tbody></table>\n          </form>\n        </div>\n      </div>\n    </div>\n");
    papplClientHTMLFooter(client);
    return true;
}

bool PrintDevice(const char* /*info*/, const char* uri, const char* /*id*/, void* /*data*/) {
    std::puts(uri);
    // false tells PAPPL to go on to the next device; true would end the listing after the first.
    return false;
}

}  // namespace

bool AvahiRunning() { return access("/run/avahi-daemon/socket", F_OK) == 0; }

void AddPrinterPageWithoutBrowsing(pappl_system_t* system) {
    papplSystemAddResourceCallback(system, "/addprinter", "text/html", AddPrinterPage, system);
}

int ListLocalDevices() {
    // Taking the DNS-SD bit out of the full set keeps PAPPL from starting the network browse while
    // the other device types are still searched.
    papplDeviceList(PAPPL_DEVTYPE_ALL & ~static_cast<pappl_devtype_t>(PAPPL_DEVTYPE_DNS_SD), PrintDevice, nullptr,
                    nullptr, nullptr);
    return 0;
}

}  // namespace inkband::printer_app
