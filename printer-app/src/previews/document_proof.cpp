#include "previews/document_proof.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "previews/page_preview.h"
#include "previews/page_stream_capture.h"
#include "previews/preview_queue.h"

namespace inkband::printer_app {
namespace {

// A fresh name in the folder, for a PNG that is written whole and read back.
std::string ScratchPng(const std::string& folder) {
    std::string name = folder + "/inkband-proof-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd >= 0) close(fd);
    return name;
}

}  // namespace

DocumentProof ProofDocument(const std::string& path, PaperRequest request, const host::PrintSettings& settings,
                            const std::string& scratchFolder) {
    request.copies = 1;
    if (request.lastPage - request.firstPage >= kMaxProofPages) request.lastPage = request.firstPage + kMaxProofPages - 1;
    PageStreamCapture capture(QueueLimits{}.streamBytes);
    RasterJob job(settings, [&capture](const std::uint8_t* data, std::size_t length) { capture.Append(data, length); });
    DocumentProof proof;
    job.SetPageEndedHook([&](const EndedPage& ended) {
        std::optional<std::vector<std::uint8_t>> stream = capture.TakePage();
        if (!stream) return;
        SentPage page;
        page.page = ended.number;
        page.width = ended.width;
        page.height = ended.height;
        page.dpi = ended.dpi;
        page.codes = settings.codes;
        page.stream = std::move(*stream);
        const std::string png = ScratchPng(scratchFolder);
        try {
            ProofPage proofPage;
            proofPage.ink = RenderPagePreview(page, png);
            std::ifstream in(png, std::ios::binary);
            proofPage.png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            proof.pages.push_back(std::move(proofPage));
        } catch (const std::exception&) {
            // A page that cannot be rendered is left out of the preview.
        }
        std::remove(png.c_str());
    });
    PrintDocumentPages(path, request, job, [] { return false; }, kProofMemoryPatience);
    job.Finish();
    proof.failure = job.failure();
    return proof;
}

}  // namespace inkband::printer_app
