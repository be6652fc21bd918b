// The one check every document makes of a page number it is given.
#pragma once

#include "inkband/readers/document.h"

namespace inkband::host {

// Throws std::out_of_range unless 0 <= index < pageCount, naming the format.
void CheckPageIndex(DocumentFormat format, int index, int pageCount);

}  // namespace inkband::host
