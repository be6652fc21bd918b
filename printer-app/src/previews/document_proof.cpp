/*
 * Runs a document through planning and rasterising with the output kept in memory, and turns each
 * ended page into a PNG with ink figures. The job feeds bytes to the capture; when a page ends,
 * the hook takes its stream, renders it through a scratch file and appends the result. Colour text
 * and warnings come from reports returned after printing, so a second pass fills them in. A
 * HostError or the job's own failure is recorded in the returned proof.
 */
#include "previews/document_proof.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "driver/page_memory.h"
#include "inkband/document_job.h"
#include "inkband/raster_job.h"
#include "previews/page_preview.h"
#include "previews/page_stream_capture.h"
#include "previews/preview_queue.h"

namespace inkband::printer_app {
namespace {

// A fresh name in the folder, for a PNG that is written whole and read back.
std::string ScratchPng(const std::string& folder) {
    std::string name = folder + "/inkband-proof-XXXXXX";
    // mkstemp fills in the Xs in place and creates the file, which reserves the name. The
    // descriptor is closed because the renderer writes by path.
    const int fd = mkstemp(name.data());
    if (fd >= 0) close(fd);
    return name;
}

// The ticket's pages, at most kMaxProofPages of them: ranges cut there.
std::vector<host::PageRange> FirstProofPages(std::vector<host::PageRange> ranges) {
    // No ranges means the whole document; the open-ended range is then cut like any other, to
    // 1-20.
    if (ranges.empty()) ranges.push_back({1, INT_MAX});
    std::vector<host::PageRange> kept;
    long left = kMaxProofPages;
    for (host::PageRange range : ranges) {
        if (left <= 0) break;
        const long count = static_cast<long>(range.last) - range.first + 1;
        // With ranges 1-15 and 30-60, the first leaves 5 pages, so the second ends at 30 + 5 - 1 =
        // 34.
        if (count > left) range.last = range.first + static_cast<int>(left) - 1;
        left -= std::min(count, left);
        kept.push_back(range);
    }
    return kept;
}

}  // namespace

DocumentProof ProofDocument(const std::string& path, host::JobTicket ticket, const std::string& scratchFolder) {
    ticket.copies = 1;
    ticket.pageRanges = FirstProofPages(ticket.pageRanges);
    DocumentProof proof;
    try {
        const host::DocumentJobPlan plan = host::PlanDocumentJob(ticket, {path}, {"the document"});
        proof.settings = plan.settings;
        PageStreamCapture capture(QueueLimits{}.pageStreamBytes);
        // The sink and the hook refer to capture and proof, so both are declared before the job
        // and outlive it.
        host::RasterJob job(ticket, [&capture](const std::uint8_t* data, std::size_t length) { capture.Append(data, length); },
                            plan.rasterSetup());
        job.SetPageEndedHook([&](const host::EndedPage& ended) {
            std::optional<std::vector<std::uint8_t>> stream = capture.TakePage();
            if (!stream) return;
            SentPage page;
            page.page = ended.number;
            page.width = ended.width;
            page.height = ended.height;
            page.dpi = ended.dpi;
            page.codes = ended.codes;
            page.stream = std::move(*stream);
            const std::string png = ScratchPng(scratchFolder);
            try {
                ProofPage proofPage;
                proofPage.ink = RenderPagePreview(page, png);
                std::ifstream in(png, std::ios::binary);
                proofPage.png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                // Appended last, so a throw while rendering adds no half-filled page.
                proof.pages.push_back(std::move(proofPage));
            } catch (const std::exception&) {
                // A page that cannot be rendered is left out of the preview.
            }
            std::remove(png.c_str());
        });
        const std::vector<host::DocumentPageReport> reports =
            host::PrintDocumentPages(plan, &job, PageMemoryFromBudget(kProofMemoryPatience, [] { return false; }));
        job.Finish();
        // Pages are numbered as printed, and reported in that order.
        for (ProofPage& proofPage : proof.pages) {
            // Page 1 is report 0. A page number of 0 would wrap to a huge index and be skipped by
            // the bound check.
            const auto index = static_cast<std::size_t>(proofPage.ink.page - 1);
            if (index >= reports.size()) continue;
            const host::PageInfo& content = reports[index].content;
            proofPage.colour = host::PageColourText(content.colour, content.widthPoints > 0);
            proofPage.warnings = content.colour.warnings;
        }
        proof.failure = job.failure();
    } catch (const host::HostError& error) {
        // Pages rendered before the error stay in the proof beside the failure.
        proof.failure = host::JobFailure{host::FailureKind::Document, error.what(), error.code()};
    }
    return proof;
}

}  // namespace inkband::printer_app
