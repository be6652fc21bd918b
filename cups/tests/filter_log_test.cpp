// What the filter writes to standard error stays on lines of its own: a job's
// option values and a raster's strings cannot start a line cupsd acts on.
#include <gtest/gtest.h>

#include <string>

#include "filter/filter_log.h"

namespace inkband::cupsfilter {
namespace {

TEST(FilterLog, OneLineEscapesControlCharactersAndCutsLongMessages) {
    const struct {
        std::string message;
        std::string line;
    } cases[] = {
        {"job 7, options 'media=A4'", "job 7, options 'media=A4'"},
        {"x\nPAGE: 1 1\nATTR: marker-levels=0", "x\\nPAGE: 1 1\\nATTR: marker-levels=0"},
        {"a\rPPD: *X\tb", "a\\rPPD: *X\\tb"},
        {std::string("esc\x1b[0m nul") + '\0' + "end\x7f", "esc\\x1b[0m nul\\x00end\\x7f"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},  // UTF-8 is not a control character
        {std::string(1500, 'a') + "PAGE: 9 9", std::string(kMaxLogMessage - 3, 'a') + "..."},
        {std::string(600, '\n'), [] {
             std::string escapes;
             for (int i = 0; i < 498; ++i) escapes += "\\n";
             return escapes.substr(0, kMaxLogMessage - 3) + "...";
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 40));
        const std::string line = OneLine(c.message);
        EXPECT_EQ(line, c.line);
        EXPECT_LE(line.size(), kMaxLogMessage);
        EXPECT_EQ(line.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace inkband::cupsfilter
