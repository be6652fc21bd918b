#include "ppd_header.h"

#include <cups/cups.h>
#include <cups/ppd.h>

#include <stdexcept>

// The PPD interpreter is reached only through CUPS's PPD functions, which
// CUPS marks deprecated along with PPD files themselves.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace inkband::cupsfilter::testing {

cups_page_header2_t HeaderFromPpd(const std::string& ppdPath, const std::string& options) {
    ppd_file_t* ppd = ppdOpenFile(ppdPath.c_str());
    if (ppd == nullptr) throw std::runtime_error("cannot read the PPD " + ppdPath);
    cups_option_t* parsed = nullptr;
    const int count = cupsParseOptions(options.c_str(), 0, &parsed);
    ppdMarkDefaults(ppd);
    cupsMarkOptions(ppd, count, parsed);
    cups_page_header2_t header{};
    const int status = cupsRasterInterpretPPD(&header, ppd, count, parsed, nullptr);
    cupsFreeOptions(count, parsed);
    ppdClose(ppd);
    if (status != 0) {
        throw std::runtime_error("the PPD's code for '" + options + "' cannot be interpreted: " +
                                 cupsRasterErrorString());
    }
    return header;
}

}  // namespace inkband::cupsfilter::testing
