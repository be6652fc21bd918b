// The labels of the app's own attribute and its values (strings/en.strings),
// for IPP clients' dialogs and the web pages.
#pragma once

namespace inkband::printer_app {

extern const char* const kEnglishStrings;

}  // namespace inkband::printer_app
