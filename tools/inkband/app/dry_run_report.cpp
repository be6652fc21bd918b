/*
 * Builds the dry-run text as plain strings and leaves printing to the caller. Positions and sizes
 * arrive in printer pixels from the plan or the page report, and the helpers add millimetres using
 * the dpi of the matching axis. Pages placed on paper and images printed pixel for pixel are
 * worded differently but share the colour and warning lines.
 */
#include "app/dry_run_report.h"

#include <cstdarg>
#include <cstdio>

namespace inkband::cli {
namespace {

constexpr double kMillimetresPerInch = 25.4;

// The attribute lets the compiler check the arguments from parameter 2 on against the format
// string in parameter 1.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...) {
    // vsnprintf cuts the text at 511 characters, so strings of open length, such as the paper name
    // and the page source, are joined with + outside this function.
    char buffer[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return buffer;
}

// The constant is a double, so nothing is lost to integer division: 2550 pixels at 300 dpi give
// 215.9 mm. The dpi must not be zero.
double Millimetres(int pixels, int dpi) { return pixels * kMillimetresPerInch / dpi; }

// "W x H pixels at (X, Y) = w x h mm at (x, y) mm"
std::string RectangleText(const host::PixelRect& rect, const host::Resolution& dpi) {
    return Format("%d x %d pixels at (%d, %d) = %.1f x %.1f mm at (%.1f, %.1f) mm", rect.width, rect.height, rect.x,
                  rect.y, Millimetres(rect.width, dpi.x), Millimetres(rect.height, dpi.y), Millimetres(rect.x, dpi.x),
                  Millimetres(rect.y, dpi.y));
}

const char* FittingName(host::Fitting fitting) {
    switch (fitting) {
        case host::Fitting::Fit: return "fit";
        case host::Fitting::Fill: return "fill";
        case host::Fitting::ActualSize: return "actual size";
        case host::Fitting::ShrinkToFit: return "shrunk to fit";
    }
    // Reached only by a value outside the four enumerators; without a default case the compiler
    // can warn when a new one is not handled.
    return "placed";
}

std::string TurnText(int rotation) {
    return rotation == 0 ? "not turned" : Format("turned %d degrees", rotation);
}

std::string ContentText(const host::PageInfo& info) {
    std::string text = Format("%d x %d pixels", info.width, info.height);
    // A positive width in points marks a PDF page, which is described by its rendering dpi instead
    // of a recorded one.
    if (info.widthPoints > 0) {
        return text + Format(" (PDF page of %.0f x %.0f pt rendered at %.0f dpi)", info.widthPoints, info.heightPoints,
                             info.dpiX);
    }
    if (info.dpiX > 0) return text + Format(" (%.0f x %.0f dpi)", info.dpiX, info.dpiY);
    return text + " (no dpi recorded)";
}

}  // namespace

std::string DescribePaper(const host::DocumentJobPlan& plan, const std::string& name) {
    const host::PageGeometry& geometry = plan.geometry;
    return "paper " + name +
           Format(": %.1f x %.1f mm, %d x %d pixels at %d x %d dpi\n",
                  static_cast<double>(plan.paper.width) / host::kMicrometresPerMillimetre,
                  static_cast<double>(plan.paper.height) / host::kMicrometresPerMillimetre, geometry.page.width,
                  geometry.page.height, geometry.resolution.x, geometry.resolution.y) +
           "printable area: " + RectangleText(geometry.printable, geometry.resolution) + "\n";
}

// The page's colours, and what an unusable profile warned about.
std::string ColourLines(const host::PageInfo& info) {
    std::string text = "  colour: " + host::PageColourText(info.colour, info.widthPoints > 0) + "\n";
    for (const std::string& warning : info.colour.warnings) text += "  warning: " + warning + "\n";
    return text;
}

std::string DescribePaperPage(std::size_t number, const host::DocumentPageReport& report,
                              const host::PageGeometry& geometry) {
    // Dereferenced unchecked, so the caller must pass a report whose placement is set.
    const host::Placement& placement = *report.placement;
    std::string text = Format("page %zu: ", number) + report.source + ": " + ContentText(report.content) + "\n";
    text += ColourLines(report.content);
    text += Format("  %s, %s, scale %.3f x %.3f\n", FittingName(report.fitting),
                   TurnText(placement.rotation).c_str(), placement.scaleX, placement.scaleY);
    text += "  placed " + RectangleText(placement.destination, geometry.resolution) + " from the paper's top left\n";
    const host::PixelRect& source = placement.source;
    // Comparing sizes is enough to detect cropping: a source rectangle as large as the content
    // leaves nothing out.
    if (source.width != placement.content.width || source.height != placement.content.height) {
        text += Format("  cropped to %d x %d pixels at (%d, %d) of the content\n", source.width, source.height,
                       source.x, source.y);
    }
    return text;
}

std::string DescribeImagePage(std::size_t number, const host::DocumentPageReport& report, int dpi) {
    const host::PageInfo& image = report.content;
    return Format("page %zu: ", number) + report.source +
           Format(": %d x %d pixels, one printer pixel each: %.1f x %.1f mm at %d dpi\n", image.width, image.height,
                  Millimetres(image.width, dpi), Millimetres(image.height, dpi), dpi) +
           ColourLines(image);
}

}  // namespace inkband::cli
