// The print mode and the halftoning of a job. The PPD offers them as the
// options InkbandMode (the presets of `inkband modes`) and InkbandDither
// (Diffusion, Ordered). A choice reaches the filter in two ways: in the job's
// options, when the user gave it, and in the page header, where the PPD's
// code for every marked choice (defaults included) puts it: the mode's name
// in OutputType, the dither in cupsInteger0.
#pragma once

#include <cups/raster.h>

#include <optional>
#include <string>

#include "inkband/job_ticket.h"
#include "inkband/print_settings.h"

namespace inkband::cupsfilter {

inline constexpr const char* kModeOption = "InkbandMode";
inline constexpr const char* kDitherOption = "InkbandDither";
// IPP's attribute, as cupsd passes a job's attributes among its options. The
// rasters this filter takes carry no colour profiles (the filters before it
// converted the document's colours): it goes into the ticket so that the
// job prints by the same ticket as from the other front ends.
inline constexpr const char* kIntentOption = "print-rendering-intent";

// cupsInteger0 as the PPD sets it; 0, its value when nothing set it, chooses
// nothing.
enum DitherField : unsigned {
    kDitherFieldUnset = 0,
    kDitherFieldDiffusion = 1,
    kDitherFieldOrdered = 2,
};

struct JobChoices {
    std::optional<std::string> mode;  // a preset's name
    std::optional<host::DitherKind> dither;
    std::optional<host::RenderingIntent> intent;  // unset: auto
};

// From the job's options string. Names and choices are matched in any letter
// case; other options are not the filter's business. Throws InputError for a
// mode that is no preset or a dither that is neither choice; an intent that
// is none of IPP's is left auto, as IPP lets a printer ignore what it does
// not support.
JobChoices ChoicesFromOptions(const std::string& options);

// A PWG raster's header: libcups reads the sync word of a PWG raster and of a
// CUPS raster of version 2 alike ("RaS2"), but every PWG raster's header
// starts with "PwgRaster" in the MediaClass field (libcups writes it so, and
// keeps it when it reads), a value no PPD of this filter sets.
inline constexpr const char* kPwgMediaClass = "PwgRaster";
bool IsPwgRaster(const cups_page_header2_t& header);

// From a page header; an empty OutputType and an unset cupsInteger0 choose
// nothing. A PWG raster chooses nothing: there cupsInteger0 is the job's
// TotalPageCount and OutputType its print-content-optimize ("auto", "photo"),
// written by whatever made the raster, not by this filter's PPD. Throws
// InputError for values the PPD never sets.
JobChoices ChoicesFromHeader(const cups_page_header2_t& header);

// The job's ticket: each choice from the options, else from the header, else
// the ticket's default (the print mode from the job's colour and quality,
// the dither from its content). `mode` names the preset chosen, or "auto".
struct JobTicketChoice {
    std::string mode;
    host::JobTicket ticket;
};
JobTicketChoice TicketFor(const JobChoices& options, const JobChoices& header);

}  // namespace inkband::cupsfilter
