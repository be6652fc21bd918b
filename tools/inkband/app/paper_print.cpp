/*
 * Lays out a paper job and then runs it page by page. PlanPaperJob computes the sheet and lists
 * the pages as pairs of input and index; PrintPaperPages opens each one in turn, and PrintPage
 * moves its rows from the reader through the resampler into the job. A null job drops the rows at
 * the very last step, so a dry run takes the same path.
 */
#include "app/paper_print.h"

#include <memory>
#include <span>

#include "app/reported_errors.h"
#include "layout/margins.h"
#include "layout/paper_size.h"
#include "layout/row_resampler.h"

namespace inkband::cli {
namespace {

host::PlacementOptions PlacementFor(const PaperOptions& paper, bool document) {
    host::PlacementOptions options;
    options.fitting = paper.fitting.empty() ? (document ? host::Fitting::ShrinkToFit : host::Fitting::Fit)
                                            : host::ParseFitting(paper.fitting);
    options.autoRotate = !paper.noRotate;
    // --image-dpi is for images alone; a document in the same job is placed without it.
    if (paper.imageDpi > 0 && !document) options.contentDpi = paper.imageDpi;
    return options;
}

host::Placement PrintPage(host::PageReader& reader, const host::PageGeometry& geometry,
                          const host::PlacementOptions& options, host::PrintJob* job) {
    const host::PageInfo& info = reader.Info();
    host::Content content{{info.width, info.height}, std::nullopt};
    // A resolution counts only when both axes have one; otherwise the content goes to PlaceContent
    // without it.
    if (info.dpiX > 0 && info.dpiY > 0) content.resolution = host::ContentResolution{info.dpiX, info.dpiY};
    const host::Placement placement = host::PlaceContent(geometry, content, options);
    const bool grey = info.format == host::PixelFormat::Grey;
    // Anything but Grey is taken as three samples a pixel, which is why PrintPaperPages asks the
    // reader for CMYK as RGB. The same flag picks the feed call below, so the row length and the
    // call agree.
    host::RowResampler resampler(placement, grey ? 1 : 3);
    // The page is begun at the size of the whole sheet, not of the placed content, so it matches
    // the width the job was opened with.
    if (job != nullptr) job->BeginPage(geometry.page.width, geometry.page.height);
    host::ResamplePage(
        resampler, [&reader](std::span<std::uint8_t> row) { reader.ReadRows(1, row.data()); },
        [job, grey](std::span<const std::uint8_t> row) {
            if (job == nullptr) return;
            grey ? job->FeedGreyRow(row) : job->FeedRgbRow(row);
        });
    if (job != nullptr) job->EndPage();
    return placement;
}

}  // namespace

int PrinterDpi(const host::PrintSettings& settings) { return settings.resolution > 0 ? settings.resolution : 600; }

PaperJob PlanPaperJob(std::vector<PrintInput> inputs, const PaperOptions& paper, const PageSelection& selection,
                      int dpi) {
    PaperJob plan;
    Reporting([&] {
        plan.paper = host::ParsePaperSize(paper.paper);
        plan.geometry =
            host::ComputePageGeometry(plan.paper, host::ParseMargins(paper.margins), host::Resolution{dpi, dpi});
    });
    plan.inputs = std::move(inputs);
    for (std::size_t i = 0; i < plan.inputs.size(); ++i) {
        // Pages run file by file: with two inputs of three pages, "2-3" gives {0,1}, {0,2}, {1,1},
        // {1,2}. A page past the end of any input throws here, before a page is opened.
        for (const int index : selection.PagesOf(plan.inputs[i].pageCount, plan.inputs[i].path)) {
            plan.pages.push_back({i, index});
        }
    }
    return plan;
}

std::vector<PaperPageReport> PrintPaperPages(const PaperJob& plan, const PaperOptions& paper, int dpi,
                                             host::PrintJob* job) {
    std::vector<PaperPageReport> reports;
    for (const PaperJob::Page& page : plan.pages) {
        const PrintInput& input = plan.inputs[page.input];
        // The options are worked out for each input because a job can mix images and documents,
        // whose default fitting differs.
        const host::PlacementOptions options = Reporting([&] { return PlacementFor(paper, input.IsDocument()); });
        host::PageOptions pageOptions;
        pageOptions.renderDpi = dpi;
        pageOptions.cmykAsRgb = true;
        PaperPageReport report;
        report.source = input.path + (input.pageCount > 1 ? " page " + std::to_string(page.index + 1) : "");
        report.fitting = options.fitting;
        Reporting([&] {
            // The reader lives only inside this lambda, so one page is open at a time; what the
            // report needs is copied out before it closes.
            const std::unique_ptr<host::PageReader> reader = input.openPage(page.index, pageOptions);
            report.content = reader->Info();
            report.placement = PrintPage(*reader, plan.geometry, options, job);
        });
        reports.push_back(std::move(report));
    }
    return reports;
}

}  // namespace inkband::cli
