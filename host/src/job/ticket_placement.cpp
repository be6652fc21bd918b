/*
 * Turns a ticket's scaling, margins, orientation and image resolution into placement options. An
 * explicit scaling maps directly, while Auto is settled from the margins and the kind of content.
 */
#include "job/ticket_placement.h"

namespace inkband::host {
namespace {

Fitting FittingFor(PrintScaling scaling, bool borderless, bool documentPage) {
    switch (scaling) {
    case PrintScaling::AutoFit: return Fitting::ShrinkToFit;
    case PrintScaling::Fill: return Fitting::Fill;
    case PrintScaling::Fit: return Fitting::Fit;
    case PrintScaling::None: return Fitting::ActualSize;
    case PrintScaling::Auto: break;
    }
    // Tested before the content kind, so a document page on borderless media is filled too.
    if (borderless) return Fitting::Fill;
    return documentPage ? Fitting::ShrinkToFit : Fitting::Fit;
}

}  // namespace

bool IsBorderless(const Margins& margins) {
    return margins.top == 0 && margins.right == 0 && margins.bottom == 0 && margins.left == 0;
}

PlacementOptions PlacementForTicket(const JobTicket& ticket, bool documentPage) {
    PlacementOptions options;
    options.fitting = FittingFor(ticket.scaling, IsBorderless(ticket.margins), documentPage);
    switch (ticket.orientation) {
    // Only this case sets autoRotate; the others fix a rotation in degrees.
    case Orientation::None: options.autoRotate = true; break;
    case Orientation::Portrait: options.rotation = 0; break;
    case Orientation::Landscape: options.rotation = 90; break;
    case Orientation::ReverseLandscape: options.rotation = 270; break;
    case Orientation::ReversePortrait: options.rotation = 180; break;
    }
    // Without a resolution in the ticket, contentDpi keeps its default.
    if (ticket.imageDpi && !documentPage) options.contentDpi = *ticket.imageDpi;
    return options;
}

}  // namespace inkband::host
