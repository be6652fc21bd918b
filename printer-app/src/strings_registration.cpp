#include "strings_registration.h"

#include <string>

#include "app_strings.h"

namespace inkband::printer_app {

const char* const kStringsLanguage = "en";
const char* const kStringsPath = "/en.strings";

namespace {

// PAPPL 1.3.1's own localizations. A language missing from this list would
// show the app's keywords; one PAPPL does not have is skipped, since adding
// strings to it would make a localization of the app's labels alone.
constexpr const char* kPapplLanguages[] = {"en", "de", "es", "fr", "it", "ja", "nb-NO", "pl", "tr"};

}  // namespace

void AddAppStrings(pappl_system_t* system) {
    for (const char* language : kPapplLanguages) {
        if (papplSystemFindLoc(system, language) == nullptr) continue;
        // The resource is only the way in: PAPPL copies its pairs into the
        // localization, which outlives the resource.
        const std::string path = std::string("/inkband-labels-") + language + ".strings";
        papplSystemAddStringsData(system, path.c_str(), language, kEnglishStrings);
        papplSystemRemoveResource(system, path.c_str());
    }
    papplSystemAddResourceString(system, kStringsPath, "text/strings", kEnglishStrings);
}

void AddStringsLanguages(ipp_t* attrs) {
    ippAddString(attrs, IPP_TAG_PRINTER, IPP_CONST_TAG(IPP_TAG_LANGUAGE), "printer-strings-languages-supported",
                 nullptr, kStringsLanguage);
}

}  // namespace inkband::printer_app
