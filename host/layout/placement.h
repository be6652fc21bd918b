// Where content lands on the page: fitted, filling, at its own size, or as a
// document page; turned a quarter when that suits the paper better, or by
// whatever quarter turn the job asks for.
#pragma once

#include <optional>
#include <string_view>

#include "layout/page_geometry.h"
#include "layout/pixel_geometry.h"

namespace inkband::host {

enum class Fitting {
    Fit,          // the largest size inside the printable area, aspect kept; the default for images
    Fill,         // the smallest size covering the printable area, aspect kept, cropped centred
    ActualSize,   // the content's own physical size, cropped centred where larger than the area
    ShrinkToFit,  // its own size when that fits, otherwise as Fit; the rule for document pages
};

// "fit", "fill", "actual-size" or "shrink-to-fit", in any letter case.
// Throws LayoutError for anything else.
Fitting ParseFitting(std::string_view text);

// Dots per inch of the content, across and down; they may differ.
struct ContentResolution {
    double x = 0;
    double y = 0;
};

struct Content {
    PixelSize size;
    // Known for images that record it; a document page measured in points
    // is {72, 72}, one rendered at R dpi is {R, R}.
    std::optional<ContentResolution> resolution;
};

struct PlacementOptions {
    Fitting fitting = Fitting::Fit;
    bool autoRotate = true;  // false: content is never turned ("no-rotate")
    // Forced: 0, 90, 180 or 270 degrees counter-clockwise; overrides
    // autoRotate. PlaceContent throws LayoutError for other values.
    std::optional<int> rotation;
    // Replaces the content's own resolution on both axes when set. Without
    // either, content pixels are taken as square at the printer's horizontal
    // resolution, so that ActualSize prints one content pixel per printer
    // pixel on a square-dpi printer.
    std::optional<double> contentDpi;
};

struct Placement {
    PixelSize page;     // the whole paper, in printer pixels
    PixelSize content;  // the source image, in its own pixels
    // Degrees counter-clockwise the content is turned by:
    //   0    upright: page columns along source columns, page rows along source rows;
    //   90   a quarter, its top edge along the page's left edge: page columns
    //        run down the source's rows from the top, page rows along its
    //        columns from the right;
    //   180  upside down: columns from the right, rows from the bottom;
    //   270  a quarter clockwise, its top edge along the page's right edge:
    //        page columns run down the rows from the bottom, page rows along
    //        the columns from the left.
    // 180 and 270 have the rectangles of 0 and 90: the same crop of the
    // content in the same place, only turned half a turn within it.
    int rotation = 0;
    PixelRect destination;  // on the page, inside the printable area
    PixelRect source;       // the part of the content that lands there, in unturned content pixels
    // Page pixels per source pixel across (x) and down (y) the page: the
    // destination's extent over the source extent that lies along it.
    double scaleX = 1;
    double scaleY = 1;
};

// Each axis is rounded on its own: an extent to the nearest pixel, at least
// one; centring and crops take the lower pixel when the leftover is odd.
// Content is turned by options.rotation when that is set; otherwise a quarter
// counter-clockwise when autoRotate is on and turning strictly improves the
// result: a larger size for Fit and ShrinkToFit, a larger visible part of
// the content for Fill and ActualSize. Throws LayoutError for empty content,
// a resolution that is not a positive number or a rotation that is not a
// quarter turn from 0 to 270.
Placement PlaceContent(const PageGeometry& page, const Content& content, const PlacementOptions& options);

}  // namespace inkband::host
