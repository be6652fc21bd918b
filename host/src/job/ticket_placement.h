// How a ticket's print-scaling and orientation-requested place content on
// the paper: the one mapping the document side and placed rasters share.
#pragma once

#include "inkband/job_ticket.h"
#include "layout/placement.h"

namespace inkband::host {

// `documentPage`: content with a size of its own on paper (a PDF page, a
// raster page) rather than an image. print-scaling auto is Fill on
// borderless media (every margin zero), otherwise AutoFit for document
// pages and Fit for images.
PlacementOptions PlacementForTicket(const JobTicket& ticket, bool documentPage);

bool IsBorderless(const Margins& margins);

}  // namespace inkband::host
