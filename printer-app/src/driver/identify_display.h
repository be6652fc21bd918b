// Identify-Printer's "display" action. A printer application has no panel;
// its face is its web pages and its log. PAPPL 1.3.1's own printer page has
// no place for a message (its status line stops short of
// identify-printer-requested), so the message goes to the log at warn
// level, seen at the default log level and on the Logs page, and to a
// banner on the printer's Previews page for kIdentifyBannerSeconds.
#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace inkband::printer_app {

inline constexpr std::time_t kIdentifyBannerSeconds = 600;

// Records that the printer numbered `printerId` was asked to identify
// itself, with the client's message (may be empty), at `when`.
void RecordIdentify(int printerId, const std::string& message, std::time_t when);

// The banner's text for the printer at `now`: the last request within
// kIdentifyBannerSeconds, or nothing.
std::optional<std::string> IdentifyBanner(int printerId, std::time_t now);

}  // namespace inkband::printer_app
