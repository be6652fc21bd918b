/*
 * Writes each message to standard error behind the prefix by which CUPS tells errors, information,
 * debug text and page counts apart.
 */
#include "filter/filter_log.h"

#include <cstdio>

namespace inkband::cupsfilter {
namespace {

void Line(const char* prefix, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", prefix, message.c_str());
}

}  // namespace

void LogError(const std::string& message) { Line("ERROR", message); }
void LogInfo(const std::string& message) { Line("INFO", message); }
void LogDebug(const std::string& message) { Line("DEBUG", message); }
void LogPage(int page, int copies) { std::fprintf(stderr, "PAGE: %d %d\n", page, copies); }

}  // namespace inkband::cupsfilter
