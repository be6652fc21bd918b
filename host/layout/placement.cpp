#include "layout/placement.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "layout/layout_error.h"
#include "layout/length_text.h"

namespace inkband::host {
namespace {

// One page axis: where the destination lies on it, and which run of content
// pixels along it lands there.
struct AxisPlacement {
    int destStart = 0;
    int destExtent = 0;
    int sourceStart = 0;
    int sourceExtent = 0;
};

// Content of `extent` pixels at `scale` page pixels each, centred on the
// area's run [areaStart, areaStart + areaExtent); cropped centred when longer.
AxisPlacement PlaceAxis(int extent, double scale, int areaStart, int areaExtent) {
    // Bounded before rounding: a vast scale only ever means "crop".
    const long full = std::lround(std::min(static_cast<double>(extent) * scale, 1e9));
    AxisPlacement axis;
    if (full <= areaExtent) {
        axis.destExtent = std::max(1, static_cast<int>(full));
        axis.sourceExtent = extent;
    } else {
        axis.destExtent = areaExtent;
        const long visible = std::lround(static_cast<double>(areaExtent) / scale);
        axis.sourceExtent = static_cast<int>(std::clamp(visible, 1L, static_cast<long>(extent)));
        axis.sourceStart = (extent - axis.sourceExtent) / 2;
    }
    axis.destStart = areaStart + (areaExtent - axis.destExtent) / 2;
    return axis;
}

struct Candidate {
    Placement placement;
    double merit = 0;  // the larger, the better the placement serves its fitting
};

// 180 and 270 place as 0 and 90 do: a half turn swaps neither axis, and
// the crop stays centred on the content.
Candidate PlaceOriented(const PageGeometry& page, PixelSize content, ContentResolution dpi, Fitting fitting,
                        int rotation) {
    const bool turned = rotation == 90 || rotation == 270;
    // The content's extent and resolution along the page's x and y axes.
    const int alongX = turned ? content.height : content.width;
    const int alongY = turned ? content.width : content.height;
    // Page pixels per content pixel at the content's own physical size.
    const double ownScaleX = page.resolution.x / (turned ? dpi.y : dpi.x);
    const double ownScaleY = page.resolution.y / (turned ? dpi.x : dpi.y);
    const PixelRect& area = page.printable;
    const double widthRatio = area.width / (alongX * ownScaleX);
    const double heightRatio = area.height / (alongY * ownScaleY);

    double size = 1;  // of the content's own physical size
    switch (fitting) {
    case Fitting::Fit:
        size = std::min(widthRatio, heightRatio);
        break;
    case Fitting::Fill:
        size = std::max(widthRatio, heightRatio);
        break;
    case Fitting::ActualSize:
        break;
    case Fitting::ShrinkToFit:
        size = std::min({1.0, widthRatio, heightRatio});
        break;
    }
    const AxisPlacement x = PlaceAxis(alongX, size * ownScaleX, area.x, area.width);
    const AxisPlacement y = PlaceAxis(alongY, size * ownScaleY, area.y, area.height);

    Candidate candidate;
    Placement& placement = candidate.placement;
    placement.page = page.page;
    placement.content = content;
    placement.rotation = rotation;
    placement.destination = {x.destStart, y.destStart, x.destExtent, y.destExtent};
    placement.source = turned ? PixelRect{y.sourceStart, x.sourceStart, y.sourceExtent, x.sourceExtent}
                              : PixelRect{x.sourceStart, y.sourceStart, x.sourceExtent, y.sourceExtent};
    placement.scaleX = static_cast<double>(x.destExtent) / x.sourceExtent;
    placement.scaleY = static_cast<double>(y.destExtent) / y.sourceExtent;
    const bool keepsWhole = fitting == Fitting::Fit || fitting == Fitting::ShrinkToFit;
    candidate.merit = keepsWhole ? size
                                 : static_cast<double>(x.sourceExtent) * y.sourceExtent /
                                       (static_cast<double>(alongX) * alongY);
    return candidate;
}

bool IsPositive(double value) { return std::isfinite(value) && value > 0; }

bool IsQuarterTurn(int degrees) { return degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270; }

}  // namespace

Fitting ParseFitting(std::string_view text) {
    const std::string name = Normalised(text);
    if (name == "fit") return Fitting::Fit;
    if (name == "fill") return Fitting::Fill;
    if (name == "actual-size") return Fitting::ActualSize;
    if (name == "shrink-to-fit") return Fitting::ShrinkToFit;
    throw LayoutError("fitting " + Quoted(text) + ": use fit, fill, actual-size or shrink-to-fit");
}

Placement PlaceContent(const PageGeometry& page, const Content& content, const PlacementOptions& options) {
    if (content.size.width < 1 || content.size.height < 1) {
        throw LayoutError("content of " + std::to_string(content.size.width) + " x " +
                          std::to_string(content.size.height) + " pixels has nothing to place");
    }
    ContentResolution dpi{static_cast<double>(page.resolution.x), static_cast<double>(page.resolution.x)};
    if (options.contentDpi) {
        dpi = {*options.contentDpi, *options.contentDpi};
    } else if (content.resolution) {
        dpi = *content.resolution;
    }
    if (!IsPositive(dpi.x) || !IsPositive(dpi.y)) {
        throw LayoutError("content resolution " + std::to_string(dpi.x) + " x " + std::to_string(dpi.y) +
                          " dpi: must be greater than zero");
    }
    if (options.rotation) {
        if (!IsQuarterTurn(*options.rotation)) {
            throw LayoutError("rotation of " + std::to_string(*options.rotation) +
                              " degrees: use 0, 90, 180 or 270");
        }
        return PlaceOriented(page, content.size, dpi, options.fitting, *options.rotation).placement;
    }
    const Candidate upright = PlaceOriented(page, content.size, dpi, options.fitting, 0);
    if (!options.autoRotate) return upright.placement;
    const Candidate turned = PlaceOriented(page, content.size, dpi, options.fitting, 90);
    // A margin for rounding, so that square content is never turned for nothing.
    return turned.merit > upright.merit * (1 + 1e-9) ? turned.placement : upright.placement;
}

}  // namespace inkband::host
