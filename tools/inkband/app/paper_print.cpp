#include "app/paper_print.h"

#include <fstream>
#include <memory>
#include <span>

#include "inkband/host_error.h"
#include "inkband/readers/document.h"
#include "inkband/readers/read_error.h"
#include "layout/layout_error.h"
#include "layout/margins.h"
#include "layout/page_geometry.h"
#include "layout/paper_size.h"
#include "layout/placement.h"
#include "layout/row_resampler.h"

namespace inkband::cli {
namespace {

// The readers' and the layout's errors as the tool reports them.
template <typename Work>
auto Reporting(Work&& work) -> decltype(work()) {
    try {
        return work();
    } catch (const host::ReadError& error) {
        throw host::HostError(host::kExitBadImage, error.what());
    } catch (const host::LayoutError& error) {
        throw host::HostError(host::kExitUsage, error.what());
    }
}

int PrinterDpi(const host::PrintSettings& settings) { return settings.resolution > 0 ? settings.resolution : 600; }

host::PlacementOptions PlacementFor(const PaperOptions& paper, bool document) {
    host::PlacementOptions options;
    options.fitting = paper.fitting.empty() ? (document ? host::Fitting::ShrinkToFit : host::Fitting::Fit)
                                            : host::ParseFitting(paper.fitting);
    options.autoRotate = !paper.noRotate;
    if (paper.imageDpi > 0 && !document) options.contentDpi = paper.imageDpi;
    return options;
}

void PrintPage(host::PageReader& reader, const host::PageGeometry& geometry, const host::PlacementOptions& options,
               host::PrintJob& job) {
    const host::PageInfo& info = reader.Info();
    host::Content content{{info.width, info.height}, std::nullopt};
    if (info.dpiX > 0 && info.dpiY > 0) content.resolution = host::ContentResolution{info.dpiX, info.dpiY};
    const host::Placement placement = host::PlaceContent(geometry, content, options);
    const bool grey = info.format == host::PixelFormat::Grey;
    host::RowResampler resampler(placement, grey ? 1 : 3);
    job.BeginPage(geometry.page.width, geometry.page.height);
    host::ResamplePage(
        resampler, [&reader](std::span<std::uint8_t> row) { reader.ReadRows(1, row.data()); },
        [&job, grey](std::span<const std::uint8_t> row) { grey ? job.FeedGreyRow(row) : job.FeedRgbRow(row); });
    job.EndPage();
}

}  // namespace

bool NeedsPaper(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    unsigned char magic[4] = {0, 0, 0, 0};
    file.read(reinterpret_cast<char*>(magic), 4);
    if (file.gcount() < 4) return false;
    const bool pdf = magic[0] == '%' && magic[1] == 'P' && magic[2] == 'D' && magic[3] == 'F';
    const bool jpeg = magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF;
    const bool tiff = (magic[0] == 'I' && magic[1] == 'I' && magic[2] == 42 && magic[3] == 0) ||
                      (magic[0] == 'M' && magic[1] == 'M' && magic[2] == 0 && magic[3] == 42);
    return pdf || jpeg || tiff;
}

std::vector<PaperPageReport> PrintOntoPaper(const std::vector<std::string>& files, const PaperOptions& paper,
                                            const host::PrintSettings& settings, const host::ByteSink& sink,
                                            host::PrintObserver* observer) {
    const int dpi = PrinterDpi(settings);
    const host::PageGeometry geometry = Reporting([&] {
        return host::ComputePageGeometry(host::ParsePaperSize(paper.paper), host::ParseMargins(paper.margins),
                                         host::Resolution{dpi, dpi});
    });
    std::vector<std::unique_ptr<host::Document>> documents;
    for (const std::string& path : files) documents.push_back(Reporting([&] { return host::OpenDocument(path); }));

    host::PrintJob job(settings, geometry.page.width, sink, observer);
    std::vector<PaperPageReport> reports;
    for (std::size_t d = 0; d < documents.size(); ++d) {
        host::Document& document = *documents[d];
        const bool pdf = document.Format() == host::DocumentFormat::Pdf;
        const host::PlacementOptions options = Reporting([&] { return PlacementFor(paper, pdf); });
        for (int index = 0; index < document.PageCount(); ++index) {
            host::PageOptions pageOptions;
            pageOptions.renderDpi = dpi;
            pageOptions.cmykAsRgb = true;
            Reporting([&] {
                const std::unique_ptr<host::PageReader> reader = document.OpenPage(index, pageOptions);
                PrintPage(*reader, geometry, options, job);
            });
            reports.push_back({files[d] + (document.PageCount() > 1 ? " page " + std::to_string(index + 1) : ""),
                               geometry.page.width, geometry.page.height});
        }
    }
    job.Finish();
    return reports;
}

}  // namespace inkband::cli
