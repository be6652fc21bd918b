#include "driver/printer_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

#include "driver/document_filter.h"
#include "driver/identify_display.h"
#include "inkband/job_ticket.h"
#include "driver/raster_callbacks.h"
#include "driver/test_page_image.h"
#include "inkband/host.h"
#include "inkband/page_limits.h"
#include "inkband/print_modes.h"
#include "layout/paper_table.h"
#include "strings_registration.h"
#include "supplies/ink_supplies.h"

namespace inkband::printer_app {
namespace {

pappl_pr_driver_t kDrivers[] = {
    {kDriverName, "inkband inkjet printer", "MFG:inkband;MDL:inkjet printer;CMD:inkband;", nullptr},
};

// PAPPL's lengths are hundredths of a millimetre.
int Hmm(host::Micrometres length) { return static_cast<int>(length / 10); }

std::string WholeMillimetres(const host::PaperSize& size) {
    return std::to_string(size.width / host::kMicrometresPerMillimetre) + "x" +
           std::to_string(size.height / host::kMicrometresPerMillimetre) + "mm";
}

// media-supported: the paper table's papers, then the custom range.
const std::vector<std::string>& MediaNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> made;
        for (const host::Paper& paper : host::Papers()) made.emplace_back(paper.pwgName);
        made.push_back("custom_min_" + WholeMillimetres(host::kSmallestCustomPaper));
        made.push_back("custom_max_" + WholeMillimetres(host::kLargestPaper));
        return made;
    }();
    return names;
}

void FillMedia(pappl_media_col_t& media, const host::Paper& paper, const char* type) {
    std::snprintf(media.size_name, sizeof(media.size_name), "%.*s", static_cast<int>(paper.pwgName.size()),
                  paper.pwgName.data());
    media.size_width = Hmm(paper.size.width);
    media.size_length = Hmm(paper.size.height);
    media.top_margin = Hmm(paper.margins.top);
    media.right_margin = Hmm(paper.margins.right);
    media.bottom_margin = Hmm(paper.margins.bottom);
    media.left_margin = Hmm(paper.margins.left);
    std::snprintf(media.source, sizeof(media.source), "%s", "main");
    std::snprintf(media.type, sizeof(media.type), "%s", type);
}

bool StatusCallback(pappl_printer_t* /*printer*/) { return true; }

// The display action (the only one offered): driver/identify_display.h.
void IdentifyCallback(pappl_printer_t* printer, pappl_identify_actions_t actions, const char* message) {
    if ((actions & PAPPL_IDENTIFY_ACTIONS_DISPLAY) == 0) return;
    const std::string text = message != nullptr ? message : "";
    papplLogPrinter(printer, PAPPL_LOGLEVEL_WARN, "Identify-Printer: %s", text.c_str());
    RecordIdentify(papplPrinterGetID(printer), text, std::time(nullptr));
}

// A fresh test page in the temporary directory, which PAPPL removes once the
// job is done.
const char* TestPageCallback(pappl_printer_t* printer, char* buffer, std::size_t size) {
    const int fd = papplCreateTempFile(buffer, size, "inkband-test-page", "png");
    if (fd < 0) {
        papplLogPrinter(printer, PAPPL_LOGLEVEL_ERROR, "Unable to create the test page file.");
        return nullptr;
    }
    close(fd);
    try {
        WriteTestPage(buffer);
    } catch (const std::exception& error) {
        papplLogPrinter(printer, PAPPL_LOGLEVEL_ERROR, "Unable to write the test page: %s", error.what());
        unlink(buffer);
        return nullptr;
    }
    return buffer;
}

// Keywords of inkband-mode: "auto", then every preset.
std::vector<const char*> ModeKeywords() {
    std::vector<const char*> keywords{kAutoMode};
    for (const host::ModePreset& preset : host::ModePresets()) keywords.push_back(preset.name);
    return keywords;
}

// Capabilities PAPPL 1.3.1 leaves out and IPP Everywhere clients ask for,
// stated as the printer has them: one page a side, and no preferred values
// offered in answer to a Validate-Job. (print-rendering-intent is a vendor
// attribute, see DriverCallback.)
void AddFixedCapabilities(ipp_t* attrs) {
    ippAddInteger(attrs, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "number-up-default", 1);
    ippAddInteger(attrs, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "number-up-supported", 1);
    ippAddBoolean(attrs, IPP_TAG_PRINTER, "preferred-attributes-supported", 0);
}

}  // namespace

pappl_pr_driver_t* Drivers() { return kDrivers; }
int DriverCount() { return static_cast<int>(sizeof(kDrivers) / sizeof(kDrivers[0])); }

bool DriverCallback(pappl_system_t* system, const char* driver_name, const char* /*device_uri*/,
                    const char* /*device_id*/, pappl_pr_driver_data_t* data, ipp_t** attrs, void* /*context*/) {
    if (driver_name == nullptr || std::strcmp(driver_name, kDriverName) != 0) {
        papplLog(system, PAPPL_LOGLEVEL_ERROR, "No driver named '%s'; the driver is '%s'.",
                 driver_name != nullptr ? driver_name : "", kDriverName);
        return false;
    }

    SetRasterCallbacks(*data);
    data->status_cb = StatusCallback;
    data->identify_cb = IdentifyCallback;
    data->identify_supported = PAPPL_IDENTIFY_ACTIONS_DISPLAY;
    data->identify_default = PAPPL_IDENTIFY_ACTIONS_DISPLAY;
    data->testpage_cb = TestPageCallback;

    data->format = kStreamFormat;
    data->printfile_cb = PrintStreamFile;
    std::snprintf(data->make_and_model, sizeof(data->make_and_model), "%s", kDrivers[0].description);
    data->ppm = 8;
    data->ppm_color = 5;
    data->kind = PAPPL_KIND_DOCUMENT | PAPPL_KIND_PHOTO;
    data->orient_default = IPP_ORIENT_PORTRAIT;

    // 8-bit sRGB and grey only: PAPPL hands the pixels over as they are and
    // the host library separates and halftones them.
    data->raster_types = PAPPL_PWG_RASTER_TYPE_SRGB_8 | PAPPL_PWG_RASTER_TYPE_SGRAY_8;
    data->force_raster_type = PAPPL_PWG_RASTER_TYPE_NONE;
    data->color_supported = PAPPL_COLOR_MODE_AUTO | PAPPL_COLOR_MODE_COLOR | PAPPL_COLOR_MODE_MONOCHROME;
    data->color_default = PAPPL_COLOR_MODE_AUTO;
    data->content_default = PAPPL_CONTENT_AUTO;
    data->quality_default = IPP_QUALITY_NORMAL;
    data->scaling_default = PAPPL_SCALING_AUTO;

    // PAPPL takes the first resolution for draft quality, the middle one
    // for normal and the last one for high.
    data->num_resolution = 2;
    data->x_resolution[0] = data->y_resolution[0] = 300;
    data->x_resolution[1] = data->y_resolution[1] = 600;
    data->x_default = data->y_default = 600;

    data->duplex = PAPPL_DUPLEX_NONE;
    data->sides_supported = PAPPL_SIDES_ONE_SIDED;
    data->sides_default = PAPPL_SIDES_ONE_SIDED;
    data->finishings = PAPPL_FINISHINGS_NONE;

    // One pair of margins and one borderless flag serve every paper (PAPPL
    // 1.3); the table gives all its papers the same (paper_table_test).
    const host::Paper& paper = host::DefaultPaper();
    data->num_media = 0;
    for (const std::string& name : MediaNames()) data->media[data->num_media++] = name.c_str();
    data->left_right = Hmm(paper.margins.left);
    data->bottom_top = Hmm(paper.margins.bottom);
    data->borderless = paper.borderless;

    data->num_source = 1;
    data->source[0] = "main";
    data->num_type = 0;
    for (const char* type : host::kMediaTypes) data->type[data->num_type++] = type;
    FillMedia(data->media_default, paper, host::kMediaTypes[0]);
    data->media_ready[0] = data->media_default;

    // The app's own attribute: a preset of `inkband modes`, or "auto"; and
    // IPP's print-rendering-intent, which PAPPL passes on as it passes
    // vendor attributes (the job's value, else the printer's default) and
    // lets a printer's default be set.
    data->num_vendor = 2;
    data->vendor[0] = kModeAttribute;
    data->vendor[1] = kIntentAttribute;
    const std::vector<const char*> modes = ModeKeywords();
    *attrs = ippNew();
    ippAddStrings(*attrs, IPP_TAG_PRINTER, IPP_CONST_TAG(IPP_TAG_KEYWORD), "inkband-mode-supported",
                  static_cast<int>(modes.size()), nullptr, modes.data());
    ippAddString(*attrs, IPP_TAG_PRINTER, IPP_CONST_TAG(IPP_TAG_KEYWORD), "inkband-mode-default", nullptr,
                 kAutoMode);
    ippAddStrings(*attrs, IPP_TAG_PRINTER, IPP_CONST_TAG(IPP_TAG_KEYWORD), "print-rendering-intent-supported",
                  static_cast<int>(std::size(host::kRenderingIntents)), nullptr, host::kRenderingIntents);
    ippAddString(*attrs, IPP_TAG_PRINTER, IPP_CONST_TAG(IPP_TAG_KEYWORD), "print-rendering-intent-default", nullptr,
                 host::kRenderingIntents[0]);
    AddStringsLanguages(*attrs);
    AddFixedCapabilities(*attrs);
    AddInkCapacityAttributes(*data, *attrs);
    return true;
}

}  // namespace inkband::printer_app
