#include "inkband/document_job.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <optional>
#include <span>
#include <utility>

#include "inkband/host_error.h"
#include "inkband/read_error_codes.h"
#include "common/lane_pool.h"
#include "job/document_page.h"
#include "job/pages_ahead.h"
#include "layout/layout_error.h"
#include "layout/paper_table.h"

namespace inkband::host {
namespace {

// PDF pages are looked at for colour at this resolution: enough for a
// coloured word or line to leave coloured pixels, little to render.
constexpr double kColourCheckDpi = 24;
// The most two channels of a grey pixel may differ (rounding in a renderer).
constexpr int kGreyTolerance = 2;

// Thrown out of the row loop when the job stopped or failed.
struct StopRows {};

// What reading the page found amiss and printed through (a colour profile
// that could not be used), told as the page's turn comes, whichever thread
// opened it.
void WarnOfPage(const DocumentJobPlan& plan, const DocumentPageReport& report) {
    if (!plan.warn) return;
    for (const std::string& warning : report.content.colour.warnings) plan.warn(report.source + ": " + warning);
}

// PNG and PNM images may print one image pixel to one printer pixel; other
// formats always go onto paper.
bool PrintsPixelForPixel(DocumentFormat format) {
    return format == DocumentFormat::Png || format == DocumentFormat::Pnm;
}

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

// The halftoning of pages ahead for a job printing with the plan's
// settings, when its mode can print.
bool HalftoningFor(const DocumentJobPlan& plan, std::optional<PagesAhead::Halftoning>& halftoning) {
    try {
        halftoning.emplace(plan.settings);
        return true;
    } catch (const HostError&) {
        return false;
    }
}

// Whether the job halftones as pages ahead were halftoned: with the plan's
// mode and dither.
bool HalftonedAlike(const RasterJob& job, const PrintSettings& settings) {
    const std::optional<PrintSettings>& printing = job.settings();
    return printing && printing->codes == settings.codes && printing->dither == settings.dither;
}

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
        plan.inputs.push_back({path, paths[i], std::move(document)});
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
    const auto takeRow = [job](std::span<const std::uint8_t> row) {
        if (job != nullptr && !job->WriteLine(row)) throw StopRows{};
    };
    const auto takeHalftonedRow = [job](const HalftonedRow& row) {
        if (!job->WriteHalftonedLine(row)) throw StopRows{};
    };
    const auto stopped = [job] { return job != nullptr && (job->failure() || job->halted()); };
    const auto refused = [job](const PageMemoryGrant& grant) {
        if (job != nullptr && grant.refusal) job->Fail(FailureKind::Memory, *grant.refusal, kExitTooLarge);
        return grant.refusal.has_value() || (job != nullptr && job->halted());
    };
    const int threads = LanePool::ThreadsFor(plan.ticket.threads);
    std::size_t number = 0;
    try {
        // A single page has nothing to read ahead of: it prints as with one
        // thread, within one thread's memory. So does a job whose mode
        // cannot print, which fails as its first page starts.
        std::optional<PagesAhead::Halftoning> halftoning;
        const bool readsAhead =
            threads > 1 && plan.pages.size() > 1 && (job == nullptr || HalftoningFor(plan, halftoning));
        if (readsAhead) {
            const PagesAhead::Halftoning* halftoned = halftoning ? &*halftoning : nullptr;
            // Declared inside the try: its workers are joined as the loop is left, however it is left.
            PagesAhead ahead(plan, halftoned, PagesAhead::WorkersFor(plan, halftoned, threads, kPagesAheadBytes),
                             kPagesAheadBytes, reserveMemory);
            for (std::size_t turn = 0; turn < plan.pages.size(); ++turn) {
                ++number;
                if (stopped()) break;
                PagesAhead::Opened& page = ahead.Await(turn);
                if (refused(page.grant)) break;
                WarnOfPage(plan, page.report);
                if (job != nullptr && !job->StartPrinterPage(page.sheetWidth, page.sheetHeight, page.grey)) break;
                if (job != nullptr && !HalftonedAlike(*job, plan.settings)) {
                    job->Fail(FailureKind::Mode, "the job prints with other settings than its document's plan",
                              kExitFailure);
                    break;
                }
                ahead.Rows(turn, takeHalftonedRow);
                if (job != nullptr && !job->EndPage()) break;
                reports.push_back(std::move(page.report));
                ahead.Finish(turn);
            }
        } else {
            for (const DocumentJobPlan::Page& planned : plan.pages) {
                ++number;
                if (stopped()) break;
                const DocumentJobPlan::Input& input = plan.inputs[planned.input];
                std::shared_ptr<void> memory;  // released after the reader's buffers are
                OpenedPage page = OpenDocumentPage(plan, *input.document, planned);
                WarnOfPage(plan, page.report);
                if (reserveMemory) {
                    PageMemoryGrant grant =
                        reserveMemory(page.workingBytes, static_cast<int>(number), page.report.content, {});
                    if (refused(grant)) break;
                    memory = std::move(grant.hold);
                }
                if (job != nullptr && !job->StartPrinterPage(page.sheetWidth, page.sheetHeight, page.grey)) break;
                ProduceSheetRows(page, takeRow);
                if (job != nullptr && !job->EndPage()) break;
                reports.push_back(std::move(page.report));
            }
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
