/*
 * Copies the filter's command line into named strings, leaving copies and options as unparsed
 * text.
 */
#include "filter/filter_arguments.h"

namespace inkband::cupsfilter {

std::optional<FilterArguments> ParseFilterArguments(int argc, const char* const* argv) {
    // argc includes the program's name, so five or six arguments make 6 or 7.
    if (argc != 6 && argc != 7) return std::nullopt;
    FilterArguments arguments{argv[1], argv[2], argv[3], argv[4], argv[5], argc == 7 ? argv[6] : ""};
    return arguments;
}

std::string FilterUsage(const char* program) {
    return std::string("Usage: ") + (program != nullptr ? program : "rastertoinkband") +
           " job user title copies options [file]";
}

}  // namespace inkband::cupsfilter
