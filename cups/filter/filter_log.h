// The lines CUPS reads from a filter's standard error: ERROR: and INFO: for
// the job's state, DEBUG: for the log, PAGE: for accounting.
#pragma once

#include <string>

namespace inkband::cupsfilter {

void LogError(const std::string& message);
void LogInfo(const std::string& message);
void LogDebug(const std::string& message);
// "PAGE: 3 1": page 3 went out once.
void LogPage(int page, int copies);

}  // namespace inkband::cupsfilter
