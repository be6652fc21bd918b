/*
 * Streams whole images through one PrintJob, page by page and row by row. The overloads taking
 * RgbImage turn each image into a row reader and hand over to those taking ImageRows, so the
 * checks and the printing loop exist once. RunPrintJob checks the pages before it constructs the
 * PrintJob, so a page that is too wide stops the job before the sink is handed on.
 */
#include "print/image_job.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "print/page_limits.h"

namespace inkband::host {
namespace {

std::vector<std::unique_ptr<ImageRows>> RowsOfImages(const std::vector<RgbImage>& images) {
    std::vector<std::unique_ptr<ImageRows>> pages;
    for (const RgbImage& image : images) pages.push_back(RowsOfImage(image));
    return pages;
}

}  // namespace

ModeDescription CheckJob(const PrintSettings& settings, const std::vector<std::unique_ptr<ImageRows>>& pages) {
    ModeDescription mode = PrintableMode(settings.codes);
    const int rowsPerBand = RowsPerBand(settings.resolution, settings.variant);
    for (std::size_t page = 0; page < pages.size(); ++page) {
        CheckPageWidth(mode, rowsPerBand, pages[page]->width(), "page " + std::to_string(page + 1));
    }
    return mode;
}

ModeDescription CheckJob(const PrintSettings& settings, const std::vector<RgbImage>& pages) {
    return CheckJob(settings, RowsOfImages(pages));
}

void RunPrintJob(const PrintSettings& settings, const std::vector<std::unique_ptr<ImageRows>>& pages,
                 const ByteSink& sink, PrintObserver* observer) {
    CheckJob(settings, pages);
    int lineWidth = 0;
    // The job has a single line width, so it must be that of the widest page.
    for (const std::unique_ptr<ImageRows>& page : pages) lineWidth = std::max(lineWidth, page->width());

    PrintJob job(settings, lineWidth, sink, observer);
    std::vector<std::uint8_t> row;
    for (const std::unique_ptr<ImageRows>& page : pages) {
        // FeedRgbRow gets the whole vector, so its size must match this page: 100 pixels make 300
        // bytes.
        row.resize(static_cast<std::size_t>(page->width()) * 3);
        job.BeginPage(page->width(), page->height());
        for (int y = 0; y < page->height(); ++y) {
            page->ReadRow(row.data());
            job.FeedRgbRow(row);
        }
        job.EndPage();
    }
    job.Finish();
}

void RunPrintJob(const PrintSettings& settings, const std::vector<RgbImage>& pages, const ByteSink& sink,
                 PrintObserver* observer) {
    RunPrintJob(settings, RowsOfImages(pages), sink, observer);
}

}  // namespace inkband::host
