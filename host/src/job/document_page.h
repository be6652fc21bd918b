// One page of a document job opened for printing: its reader, where it
// lands on the sheet and the memory its rows take, and then the sheet's rows.
// A PDF page on paper is rendered straight at the size and turn it prints
// (a render frame), with paper white around it, so that no resampling pass
// is left for it; images are resampled onto the sheet.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "inkband/document_job.h"
#include "inkband/readers/document.h"
#include "layout/placement.h"

namespace inkband::host {

struct OpenedPage {
    DocumentPageReport report;  // its content as read at the job's resolution
    std::unique_ptr<PageReader> reader;
    bool framed = false;  // the reader renders the destination itself
    int sheetWidth = 0;   // the rows it gives: the whole sheet, or the page's own pixels
    int sheetHeight = 0;
    int channels = 3;
    bool grey = false;
    // The reader's working memory and the rows' own (a resampler, a sheet row).
    std::uint64_t workingBytes = 0;

    std::size_t RowBytes() const { return static_cast<std::size_t>(sheetWidth) * static_cast<std::size_t>(channels); }
};

// Opens page `page` of the plan from `document` (the plan's own, or another
// opening of the same file) and places it. Throws what the reader and the
// layout throw.
OpenedPage OpenDocumentPage(const DocumentJobPlan& plan, Document& document, const DocumentJobPlan::Page& page);

// Every row of the page's sheet, from the top, into `takeRow`, which may
// throw to stop.
void ProduceSheetRows(OpenedPage& page, const std::function<void(std::span<const std::uint8_t>)>& takeRow);

// The frame that renders a PDF page (`info`: as read at info.dpiX x
// info.dpiY, the content `placement` placed) into the placement's
// destination: each page axis at the resolution its scale asks, the content
// turned as placed, and cropped where the placement crops. Ink lands where
// resampling that reading would put it, within a pixel. Where rounding makes
// the destination a pixel larger than the rendering, the frame stops at the
// rendering and that pixel stays paper.
PageOptions::RenderFrame FrameForPlacement(const Placement& placement, const PageInfo& info);

}  // namespace inkband::host
