// The app's labels (strings/en.strings) in PAPPL's localizations, without
// the strings resources that trip PAPPL 1.3.1's defect: for every resource
// registered with a language, each Get-Printer-Attributes that asks for
// printer-strings-languages-supported (every one that names no attributes)
// appends another copy of that attribute to the printer's own attributes,
// unlocked and without bound, so clients see the value repeated once more
// per request (PAPPL's issue 328, mended after 1.3.1).
#pragma once

#include <pappl/pappl.h>

namespace inkband::printer_app {

// The language of the app's strings file, the one PAPPL falls back to.
extern const char* const kStringsLanguage;
// Where the app's strings file is served, for IPP clients.
extern const char* const kStringsPath;

// Before papplSystemRun: adds the app's labels to PAPPL's English and, as a
// fallback that shows English rather than a keyword, to each of PAPPL's
// other languages; then unregisters the strings resources, so that none has
// a language, and serves the file at kStringsPath as a plain resource.
// Regional English (en-US, en-GB, ...) is left to PAPPL, which falls back
// to "en" for a language it has no localization of, with PAPPL's own labels.
void AddAppStrings(pappl_system_t* system);

// printer-strings-languages-supported for the driver's attributes: the
// language of kStringsPath, once.
void AddStringsLanguages(ipp_t* attrs);

}  // namespace inkband::printer_app
