/*
 * Reports the zero-based index as given: index 3 in a three-page PDF is refused and named as 3,
 * not as page 4.
 */
#include "page_index.h"

#include <stdexcept>
#include <string>

namespace inkband::host {

void CheckPageIndex(DocumentFormat format, int index, int pageCount) {
    if (index < 0 || index >= pageCount) {
        throw std::out_of_range(std::string("the ") + FormatName(format) + " file has " + std::to_string(pageCount) +
                                " page(s); asked for page index " + std::to_string(index));
    }
}

}  // namespace inkband::host
