// The lines CUPS reads from a filter's standard error: ERROR: and INFO: for
// the job's state, DEBUG: for the log, PAGE: for accounting. cupsd acts on
// every line that starts with a known word (PAGE:, PPD:, ATTR:, STATE: ...),
// so a message, which may carry a job's option values or a raster's header
// strings, is written on one line of its own: control characters are shown
// as escapes (\n, \x1b) and it is cut before cupsd's line buffer would split
// it (a long line's rest would start a new line).
#pragma once

#include <cstddef>
#include <string>

namespace inkband::cupsfilter {

void LogError(const std::string& message);
void LogInfo(const std::string& message);
void LogDebug(const std::string& message);
// "PAGE: 3 1": page 3 went out once.
void LogPage(int page, int copies);
// A line without a prefix: the usage.
void LogPlain(const std::string& message);

// `message` as one line: printable, at most kMaxLogMessage bytes.
std::string OneLine(const std::string& message);
inline constexpr std::size_t kMaxLogMessage = 1000;

}  // namespace inkband::cupsfilter
