#include "filter/raster_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "filter/cancel_signal.h"
#include "filter/input_error.h"

namespace inkband::cupsfilter {
namespace {

// libcups's own reads start again after a signal; these end the raster
// instead when the signal was the cancel.
ssize_t ReadUnlessCancelled(void* context, unsigned char* buffer, size_t length) {
    const int fd = *static_cast<const int*>(context);
    for (;;) {
        if (CancelRequested()) return -1;
        const ssize_t got = read(fd, buffer, length);
        if (got >= 0 || errno != EINTR) return got;
    }
}

}  // namespace

RasterInput::RasterInput(const std::string& path) : fd_(path.empty() ? 0 : open(path.c_str(), O_RDONLY)) {
    if (fd_ < 0) throw InputError("cannot open the raster '" + path + "': " + std::strerror(errno));
}

RasterInput::~RasterInput() {
    if (raster_ != nullptr) cupsRasterClose(raster_);
    if (fd_ > 0) close(fd_);
}

cups_raster_t* RasterInput::Open() {
    raster_ = cupsRasterOpenIO(ReadUnlessCancelled, &fd_, CUPS_RASTER_READ);
    return raster_;
}

}  // namespace inkband::cupsfilter
