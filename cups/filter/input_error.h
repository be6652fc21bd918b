// An option or a raster page the filter cannot print. Raised before the page
// is begun, so the job is still whole: the pages printed before it are ended
// and the job finished.
#pragma once

#include <stdexcept>

namespace inkband::cupsfilter {

class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace inkband::cupsfilter
