/*
 * Reads a job's choices from its options string and from a page header into one JobChoices each;
 * TicketFor then merges the two field by field, the options first. A field that nothing chose
 * stays unset, which lets the merge fall through to the next source. Mode names pass CheckedMode
 * in both readers, so the merge meets only lower-case preset names or its own "auto".
 */
#include "filter/job_choices.h"

#include <cups/cups.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>
#include <memory>

#include "filter/input_error.h"
#include "inkband/print_modes.h"
#include "inkband/print_settings.h"

namespace inkband::cupsfilter {
namespace {

std::string Lowercase(std::string text) {
    // tolower takes only unsigned char values or EOF; without the inner cast a UTF-8 byte above
    // 127 could arrive negative.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return text;
}

// The preset is looked up and returned in lower case (MONO becomes mono), while the error quotes
// the name as it was given.
std::string CheckedMode(const std::string& name, const std::string& source) {
    const std::string mode = Lowercase(name);
    if (host::FindPreset(mode) == nullptr) {
        throw InputError(source + " '" + name + "' is not a print mode; the modes are: " + host::PresetNames());
    }
    return mode;
}

// The options string as cupsParseOptions reads it (quotes, escapes), freed
// with the object.
class ParsedOptions {
public:
    explicit ParsedOptions(const std::string& text) : count_(cupsParseOptions(text.c_str(), 0, &options_)) {}
    ~ParsedOptions() { cupsFreeOptions(count_, options_); }
    ParsedOptions(const ParsedOptions&) = delete;
    ParsedOptions& operator=(const ParsedOptions&) = delete;

    // The value of the option of that name in any letter case, or null.
    const char* Find(const char* name) const {
        for (int i = 0; i < count_; ++i) {
            if (strcasecmp(options_[i].name, name) == 0) return options_[i].value;
        }
        return nullptr;
    }

private:
    // Must stay declared before count_: members are initialised in this order, and count_'s
    // initialiser has cupsParseOptions store the array's address here. Declared after it, the null
    // would overwrite that address.
    cups_option_t* options_ = nullptr;
    int count_;
};

}  // namespace

JobChoices ChoicesFromOptions(const std::string& options) {
    const ParsedOptions parsed(options);
    JobChoices choices;
    if (const char* mode = parsed.Find(kModeOption)) choices.mode = CheckedMode(mode, kModeOption);
    if (const char* dither = parsed.Find(kDitherOption)) {
        host::DitherKind kind;
        if (!host::ParseDitherKind(Lowercase(dither), kind)) {
            throw InputError(std::string(kDitherOption) + " '" + dither + "' is neither Diffusion nor Ordered");
        }
        choices.dither = kind;
    }
    if (const char* intent = parsed.Find(kIntentOption)) host::ParseRenderingIntent(Lowercase(intent), choices.intent);
    return choices;
}

bool IsPwgRaster(const cups_page_header2_t& header) {
    // Bounded by the field, which may lack a terminator; the whole string has to match, so
    // PwgRasterX is no PWG raster.
    return std::strncmp(header.MediaClass, kPwgMediaClass, sizeof header.MediaClass) == 0;
}

JobChoices ChoicesFromHeader(const cups_page_header2_t& header) {
    JobChoices choices;
    if (IsPwgRaster(header)) return choices;
    const std::string outputType(header.OutputType, strnlen(header.OutputType, sizeof header.OutputType));
    if (!outputType.empty()) choices.mode = CheckedMode(outputType, "the raster's OutputType");
    switch (header.cupsInteger[0]) {
    case kDitherFieldUnset:
        break;
    case kDitherFieldDiffusion:
        choices.dither = host::DitherKind::Diffusion;
        break;
    case kDitherFieldOrdered:
        choices.dither = host::DitherKind::Ordered;
        break;
    default:
        throw InputError("the raster's cupsInteger0 is " + std::to_string(header.cupsInteger[0]) +
                         ", not a dither: 1 (Diffusion) or 2 (Ordered)");
    }
    return choices;
}

JobTicketChoice TicketFor(const JobChoices& options, const JobChoices& header) {
    JobTicketChoice choice;
    choice.mode = options.mode.value_or(header.mode.value_or("auto"));
    if (choice.mode != "auto") choice.ticket.mode = host::PresetCodes(choice.mode);
    if (options.dither) {
        choice.ticket.dither = options.dither;
    } else if (header.dither) {
        choice.ticket.dither = header.dither;
    }
    // Only the options can carry an intent; ChoicesFromHeader never sets one.
    choice.ticket.renderingIntent = options.intent;
    return choice;
}

}  // namespace inkband::cupsfilter
