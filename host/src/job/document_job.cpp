#include "inkband/document_job.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <span>
#include <stdexcept>
#include <utility>

#include "inkband/host_error.h"
#include "inkband/read_error_codes.h"
#include "job/ticket_placement.h"
#include "layout/layout_error.h"
#include "layout/paper_table.h"
#include "layout/row_resampler.h"

namespace inkband::host {
namespace {

// PDF pages are looked at for colour at this resolution: enough for a
// coloured word or line to leave coloured pixels, little to render.
constexpr double kColourCheckDpi = 24;
// The most two channels of a grey pixel may differ (rounding in a renderer).
constexpr int kGreyTolerance = 2;

// Thrown out of the row loop when the job stopped or failed.
struct StopRows {};

bool IsImage(DocumentFormat format) { return format != DocumentFormat::Pdf; }

// PNG and PNM images may print one image pixel to one printer pixel; other
// formats always go onto paper.
bool PrintsPixelForPixel(DocumentFormat format) {
    return format == DocumentFormat::Png || format == DocumentFormat::Pnm;
}

int LayoutDpi(const PrintSettings& settings) { return settings.resolution > 0 ? settings.resolution : 600; }

// A reader's fault as the HostError of its kind, the file named `name`.
template <typename Work>
auto Reporting(const std::string& name, Work&& work) -> decltype(work()) {
    try {
        return work();
    } catch (const ReadError& error) {
        throw HostError(ExitCodeFor(error.kind()), name + ": " + error.reason());
    } catch (const LayoutError& error) {
        throw HostError(kExitUsage, error.what());
    }
}

bool RowsAreGrey(std::span<const std::uint8_t> rgb) {
    for (std::size_t x = 0; x + 2 < rgb.size(); x += 3) {
        const int r = rgb[x], g = rgb[x + 1], b = rgb[x + 2];
        if (std::abs(r - g) > kGreyTolerance || std::abs(g - b) > kGreyTolerance || std::abs(r - b) > kGreyTolerance) {
            return false;
        }
    }
    return true;
}

// Whether a page holds no colour: a grey image by its format (an RGB or
// CMYK image is taken as colour without decoding it twice), a PDF page by
// a coarse rendering.
bool PageIsGrey(Document& document, int index) {
    PageOptions options;
    options.renderDpi = kColourCheckDpi;
    options.cmykAsRgb = true;
    const std::unique_ptr<PageReader> reader = document.OpenPage(index, options);
    const PageInfo& info = reader->Info();
    if (info.format == PixelFormat::Grey) return true;
    if (document.Format() != DocumentFormat::Pdf || info.format != PixelFormat::Rgb) return false;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(info.width) * 3);
    for (int y = 0; y < info.height; ++y) {
        reader->ReadRows(1, row.data());
        if (!RowsAreGrey(row)) return false;
    }
    return true;
}

Content ContentOf(const PageInfo& info) {
    Content content{{info.width, info.height}, std::nullopt};
    if (info.dpiX > 0 && info.dpiY > 0) content.resolution = ContentResolution{info.dpiX, info.dpiY};
    return content;
}

int ChannelsOfPage(const PageInfo& info) { return info.format == PixelFormat::Grey ? 1 : 3; }

}  // namespace

DocumentJobPlan PlanDocumentJob(const JobTicket& ticket, const std::vector<std::string>& paths,
                                const std::vector<std::string>& names) {
    DocumentJobPlan plan;
    plan.ticket = ticket;
    bool anyNeedsPaper = ticket.paper.has_value();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = i < names.size() ? names[i] : paths[i];
        std::shared_ptr<Document> document =
            Reporting(path, [&] { return std::shared_ptr<Document>(OpenDocument(paths[i])); });
        anyNeedsPaper = anyNeedsPaper || !PrintsPixelForPixel(document->Format());
        const std::size_t input = plan.inputs.size();
        for (const int index : SelectPages(ticket.pageRanges, document->PageCount(), path)) {
            plan.pages.push_back({input, index});
        }
        plan.inputs.push_back({path, std::move(document)});
    }
    plan.onPaper = anyNeedsPaper;
    plan.grey = false;
    if (ticket.colorMode == ColorMode::Auto && !ticket.mode && !plan.pages.empty()) {
        plan.grey = std::all_of(plan.pages.begin(), plan.pages.end(), [&](const DocumentJobPlan::Page& page) {
            const DocumentJobPlan::Input& input = plan.inputs[page.input];
            return Reporting(input.path, [&] { return PageIsGrey(*input.document, page.index); });
        });
    }
    plan.settings = SettingsForTicket(ticket, plan.grey);
    const int dpi = LayoutDpi(plan.settings);
    if (plan.onPaper) {
        plan.paper = ticket.paper.value_or(DefaultPaper().size);
        plan.geometry =
            Reporting("", [&] { return ComputePageGeometry(plan.paper, ticket.margins, Resolution{dpi, dpi}); });
        plan.lineWidth = plan.geometry.page.width;
    } else {
        for (const DocumentJobPlan::Page& page : plan.pages) {
            const DocumentJobPlan::Input& input = plan.inputs[page.input];
            const std::unique_ptr<PageReader> reader =
                Reporting(input.path, [&] { return input.document->OpenPage(page.index, PageOptions{}); });
            plan.lineWidth = std::max(plan.lineWidth, reader->Info().width);
        }
    }
    return plan;
}

std::vector<DocumentPageReport> PrintDocumentPages(const DocumentJobPlan& plan, RasterJob* job,
                                                   const PageMemoryHook& reserveMemory) {
    std::vector<DocumentPageReport> reports;
    const int dpi = LayoutDpi(plan.settings);
    PageOptions pageOptions;
    pageOptions.renderDpi = dpi;
    pageOptions.cmykAsRgb = true;
    const auto takeRow = [job](std::span<const std::uint8_t> row) {
        if (job != nullptr && !job->WriteLine(row)) throw StopRows{};
    };
    std::size_t number = 0;
    try {
        for (const DocumentJobPlan::Page& page : plan.pages) {
            ++number;
            if (job != nullptr && (job->failure() || job->halted())) break;
            const DocumentJobPlan::Input& input = plan.inputs[page.input];
            const bool documentPage = !IsImage(input.document->Format());
            DocumentPageReport report;
            report.source = input.path + (input.document->PageCount() > 1 ? " page " + std::to_string(page.index + 1) : "");
            std::shared_ptr<void> memory;  // released after the reader's buffers are
            pageOptions.intent = RenderingIntentFor(plan.ticket, documentPage);
            const std::unique_ptr<PageReader> reader = input.document->OpenPage(page.index, pageOptions);
            const PageInfo& info = reader->Info();
            report.content = info;
            for (const std::string& warning : info.colour.warnings) {
                if (plan.warn) plan.warn(report.source + ": " + warning);
            }
            const bool grey = info.format == PixelFormat::Grey;
            std::optional<RowResampler> resampler;
            if (plan.onPaper) {
                const PlacementOptions options = PlacementForTicket(plan.ticket, documentPage);
                report.fitting = options.fitting;
                report.placement = PlaceContent(plan.geometry, ContentOf(info), options);
            }
            if (reserveMemory) {
                const std::uint64_t bytes =
                    reader->WorkingBytes() +
                    (report.placement ? RowResampler::WorkingBytes(*report.placement, ChannelsOfPage(info)) : 0);
                PageMemoryGrant grant = reserveMemory(bytes, static_cast<int>(number), info);
                if (grant.refusal) {
                    if (job != nullptr) job->Fail(FailureKind::Memory, *grant.refusal, kExitTooLarge);
                    break;
                }
                if (job != nullptr && job->halted()) break;
                memory = std::move(grant.hold);
            }
            if (report.placement) {
                resampler.emplace(*report.placement, ChannelsOfPage(info));
                if (job != nullptr && !job->StartPrinterPage(plan.geometry.page.width, plan.geometry.page.height, grey)) {
                    break;
                }
                ResamplePage(*resampler, [&reader](std::span<std::uint8_t> row) { reader->ReadRows(1, row.data()); },
                             takeRow);
            } else {
                if (job != nullptr && !job->StartPrinterPage(info.width, info.height, grey)) break;
                std::vector<std::uint8_t> row(static_cast<std::size_t>(info.width) *
                                               static_cast<std::size_t>(ChannelsOfPage(info)));
                for (int y = 0; y < info.height; ++y) {
                    reader->ReadRows(1, row.data());
                    takeRow(row);
                }
            }
            if (job != nullptr && !job->EndPage()) break;
            reports.push_back(std::move(report));
        }
    } catch (const StopRows&) {
        // The job stopped (it ended the page) or failed (it recorded why).
        if (job != nullptr && !job->failure()) job->EndPageEarly();
    } catch (const ReadError& error) {
        // Named as the plan names the file, which need not be its path.
        const std::string message = plan.inputs[plan.pages[number - 1].input].path + ": " + error.reason();
        if (job == nullptr) throw HostError(ExitCodeFor(error.kind()), message);
        job->Fail(FailureKind::Document, message, ExitCodeFor(error.kind()), JobReasonFor(error.kind()));
    } catch (const LayoutError& error) {
        if (job == nullptr) throw HostError(kExitUsage, error.what());
        job->Fail(FailureKind::Document, error.what(), kExitUsage);
    } catch (const HostError& error) {
        if (job == nullptr) throw;
        job->Fail(FailureKind::Document, error.what(), error.code());
    } catch (const std::exception& error) {
        if (job == nullptr) throw;
        job->Fail(FailureKind::Document, error.what(), kExitFailure);
    }
    return reports;
}

}  // namespace inkband::host
