/*
 * Writes log lines to standard error; message text first goes through OneLine, which escapes
 * control bytes and caps the length, while page lines hold only integers and are formatted
 * directly.
 */
#include "filter/filter_log.h"

#include <cstdio>

namespace inkband::cupsfilter {
namespace {

void Line(const char* prefix, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", prefix, OneLine(message).c_str());
}

}  // namespace

std::string OneLine(const std::string& message) {
    std::string line;
    std::size_t fits = 0;  // the longest whole prefix of escapes and bytes that leaves room for "..."
    for (const char c : message) {
        // Unsigned, so that UTF-8 bytes from 0x80 up pass unchanged; as negative chars they would
        // test below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n') {
            line += "\\n";
        } else if (byte == '\r') {
            line += "\\r";
        } else if (byte == '\t') {
            line += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            line += escape;
        } else {
            line += c;
        }
        // Tested after each append, so a message of exactly 1000 bytes stays whole. At 996 bytes,
        // "\x1b" makes 1000 and fits stays 996; one more byte cuts back to 996 plus "...", never
        // inside an escape.
        if (line.size() > kMaxLogMessage) {
            line.resize(fits);
            return line + "...";
        }
        if (line.size() <= kMaxLogMessage - 3) fits = line.size();
    }
    return line;
}

void LogError(const std::string& message) { Line("ERROR", message); }
void LogInfo(const std::string& message) { Line("INFO", message); }
void LogDebug(const std::string& message) { Line("DEBUG", message); }
void LogPage(int page, int copies) { std::fprintf(stderr, "PAGE: %d %d\n", page, copies); }
void LogPlain(const std::string& message) { std::fprintf(stderr, "%s\n", OneLine(message).c_str()); }

}  // namespace inkband::cupsfilter
