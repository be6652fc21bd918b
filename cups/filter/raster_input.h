// The raster a filter reads, from a file or standard input. Its reads give
// up when SIGTERM comes, so that a cancelled filter stops at once even while
// the program before it still holds the pipe open.
#pragma once

#include <cups/raster.h>

#include <string>

namespace inkband::cupsfilter {

class RasterInput {
public:
    // Standard input when `path` is empty. Throws InputError when the file
    // cannot be opened.
    explicit RasterInput(const std::string& path);
    ~RasterInput();
    RasterInput(const RasterInput&) = delete;
    RasterInput& operator=(const RasterInput&) = delete;

    // Reads the raster's sync word; null when the input is not a CUPS
    // raster, is empty, or the job was cancelled first.
    cups_raster_t* Open();

private:
    int fd_;
    cups_raster_t* raster_ = nullptr;
};

}  // namespace inkband::cupsfilter
