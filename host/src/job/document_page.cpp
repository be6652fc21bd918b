#include "job/document_page.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "common/lane_pool.h"
#include "inkband/print_modes.h"
#include "job/rows_ahead_reader.h"
#include "job/ticket_placement.h"
#include "layout/row_resampler.h"
#include "print/ink_model.h"

namespace inkband::host {
namespace {

constexpr double kPointsPerInch = 72;
constexpr std::uint8_t kPaperWhite = 255;

Content ContentOf(const PageInfo& info) {
    Content content{{info.width, info.height}, std::nullopt};
    if (info.dpiX > 0 && info.dpiY > 0) content.resolution = ContentResolution{info.dpiX, info.dpiY};
    return content;
}

// Whether every plane of the job's mode is a black one. Its PDF pages are
// then drawn in grey: a third of the pixels' bytes for poppler to draw and
// for the job to separate, and a grey pixel separates as the RGB pixel of
// three equal components does (ink_model.h), so grey pages print the same.
bool InksBlackAlone(const PrintSettings& settings) {
    return BlackInkOf(InkRolesOf(InputLetters(DescribeMode(settings.codes)))) == BlackInk::Alone;
}

// An image alone in its job decodes on a thread of its own while the pool
// halftones it (rows_ahead_reader.h). A longer job's pages are read ahead
// whole by PagesAhead's workers instead; a PDF page's reader shares the
// plan's poppler document, which stays on the thread that opened it.
bool DecodesAhead(const DocumentJobPlan& plan, const Document& document) {
    return document.Format() != DocumentFormat::Pdf && plan.pages.size() == 1 &&
           LanePool::ThreadsFor(plan.ticket.threads) > 1;
}

int ChannelsOfPage(const PageInfo& info) { return info.format == PixelFormat::Grey ? 1 : 3; }

// The pixels of a rendering `points` long at `dpi` that a frame starting at
// `first` may still take: poppler's rounding of the page's extent.
int RenderedFrom(double points, double dpi, int first) {
    const double extent = std::floor(points * dpi / kPointsPerInch + 0.5);
    return static_cast<int>(std::clamp(extent - first, 1.0, 1e9));
}

}  // namespace

PageOptions::RenderFrame FrameForPlacement(const Placement& placement, const PageInfo& info) {
    const PixelRect& source = placement.source;
    const int width = placement.content.width, height = placement.content.height;
    // The crop's first column and row, in content pixels of the turned
    // content: a turn brings the source's far edges to the near side.
    double firstX = source.x, firstY = source.y;
    switch (placement.rotation) {
    case 90:
        firstX = source.y;
        firstY = width - source.x - source.width;
        break;
    case 180:
        firstX = width - source.x - source.width;
        firstY = height - source.y - source.height;
        break;
    case 270:
        firstX = height - source.y - source.height;
        firstY = source.x;
        break;
    default: break;
    }
    const bool turned = placement.rotation == 90 || placement.rotation == 270;
    PageOptions::RenderFrame frame;
    frame.rotation = placement.rotation;
    frame.dpiX = (turned ? info.dpiY : info.dpiX) * placement.scaleX;
    frame.dpiY = (turned ? info.dpiX : info.dpiY) * placement.scaleY;
    frame.x = static_cast<int>(std::lround(firstX * placement.scaleX));
    frame.y = static_cast<int>(std::lround(firstY * placement.scaleY));
    const double acrossPoints = turned ? info.heightPoints : info.widthPoints;
    const double downPoints = turned ? info.widthPoints : info.heightPoints;
    frame.width = std::min(placement.destination.width, RenderedFrom(acrossPoints, frame.dpiX, frame.x));
    frame.height = std::min(placement.destination.height, RenderedFrom(downPoints, frame.dpiY, frame.y));
    return frame;
}

OpenedPage OpenDocumentPage(const DocumentJobPlan& plan, Document& document, const DocumentJobPlan::Page& page) {
    const DocumentJobPlan::Input& input = plan.inputs[page.input];
    const bool documentPage = document.Format() == DocumentFormat::Pdf;
    PageOptions options;
    options.renderDpi = LayoutDpi(plan.settings);
    options.cmykAsRgb = true;
    options.intent = RenderingIntentFor(plan.ticket, documentPage);
    options.renderGrey = documentPage && InksBlackAlone(plan.settings);
    OpenedPage opened;
    opened.report.source = input.path + (document.PageCount() > 1 ? " page " + std::to_string(page.index + 1) : "");
    opened.reader = document.OpenPage(page.index, options);
    if (DecodesAhead(plan, document)) opened.reader = std::make_unique<RowsAheadReader>(std::move(opened.reader));
    const PageInfo info = opened.reader->Info();
    opened.report.content = info;
    opened.channels = ChannelsOfPage(info);
    opened.grey = info.format == PixelFormat::Grey;
    if (!plan.onPaper) {
        opened.sheetWidth = info.width;
        opened.sheetHeight = info.height;
        opened.workingBytes = opened.reader->WorkingBytes();
        return opened;
    }
    const PlacementOptions placementOptions = PlacementForTicket(plan.ticket, documentPage);
    opened.report.fitting = placementOptions.fitting;
    const Placement placement = PlaceContent(plan.geometry, ContentOf(info), placementOptions);
    opened.report.placement = placement;
    opened.sheetWidth = placement.page.width;
    opened.sheetHeight = placement.page.height;
    if (documentPage) {
        // Opened again through the frame: opening a page reads nothing yet.
        options.renderFrame = FrameForPlacement(placement, info);
        opened.reader = document.OpenPage(page.index, options);
        opened.framed = true;
        opened.workingBytes = opened.reader->WorkingBytes() + opened.RowBytes();
    } else {
        opened.workingBytes = opened.reader->WorkingBytes() + RowResampler::WorkingBytes(placement, opened.channels);
    }
    return opened;
}

void ProduceSheetRows(OpenedPage& page, const std::function<void(std::span<const std::uint8_t>)>& takeRow) {
    PageReader& reader = *page.reader;
    if (page.framed) {
        // The destination's rows come from the reader as they print, into a
        // sheet row whose margins stay paper.
        const PixelRect& destination = page.report.placement->destination;
        const int rows = reader.Info().height;
        std::vector<std::uint8_t> row(page.RowBytes(), kPaperWhite);
        std::uint8_t* into = row.data() + static_cast<std::size_t>(destination.x) * static_cast<std::size_t>(page.channels);
        for (int y = 0; y < page.sheetHeight; ++y) {
            const int contentRow = y - destination.y;
            if (contentRow >= 0 && contentRow < rows) {
                reader.ReadRows(1, into);
            } else if (contentRow == rows) {
                std::fill(row.begin(), row.end(), kPaperWhite);
            }
            takeRow(row);
        }
        return;
    }
    if (page.report.placement) {
        RowResampler resampler(*page.report.placement, page.channels);
        ResamplePage(resampler, [&reader](std::span<std::uint8_t> row) { reader.ReadRows(1, row.data()); }, takeRow);
        return;
    }
    std::vector<std::uint8_t> row(page.RowBytes());
    for (int y = 0; y < page.sheetHeight; ++y) {
        reader.ReadRows(1, row.data());
        takeRow(row);
    }
}

}  // namespace inkband::host
