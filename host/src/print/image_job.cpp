#include "print/image_job.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "print/page_limits.h"

namespace inkband::host {

ModeDescription CheckJob(const PrintSettings& settings, const std::vector<RgbImage>& pages) {
    ModeDescription mode = PrintableMode(settings.codes);
    const int rowsPerBand = RowsPerBand(settings.resolution, settings.variant);
    for (std::size_t page = 0; page < pages.size(); ++page) {
        CheckPageWidth(mode, rowsPerBand, pages[page].width, "page " + std::to_string(page + 1));
    }
    return mode;
}

void RunPrintJob(const PrintSettings& settings, const std::vector<RgbImage>& pages, const ByteSink& sink,
                 PrintObserver* observer) {
    CheckJob(settings, pages);
    int lineWidth = 0;
    for (const RgbImage& page : pages) lineWidth = std::max(lineWidth, page.width);

    PrintJob job(settings, lineWidth, sink, observer);
    for (const RgbImage& page : pages) {
        const auto rowBytes = static_cast<std::size_t>(page.width) * 3;
        job.BeginPage(page.width, page.height);
        for (int y = 0; y < page.height; ++y) job.FeedRgbRow({page.Row(y), rowBytes});
        job.EndPage();
    }
    job.Finish();
}

}  // namespace inkband::host
