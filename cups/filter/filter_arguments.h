// The command line CUPS starts a filter with: job user title copies options
// [file].
#pragma once

#include <optional>
#include <string>

namespace inkband::cupsfilter {

struct FilterArguments {
    std::string job;
    std::string user;
    std::string title;
    std::string copies;
    std::string options;  // name=value pairs, as cupsParseOptions reads them
    std::string file;     // empty: the raster comes on standard input
};

// Nullopt unless five or six arguments follow the program's name.
std::optional<FilterArguments> ParseFilterArguments(int argc, const char* const* argv);

// "Usage: rastertoinkband job user title copies options [file]"
std::string FilterUsage(const char* program);

}  // namespace inkband::cupsfilter
