/*
 * Feeds whole images through one PrintJob, rows from top to bottom. The widest page is found first
 * because the job takes its line width when it is constructed.
 */
#include "print_images.h"

#include <algorithm>
#include <cstddef>
#include <span>

namespace inkband::host::testing {

void PrintImages(const PrintSettings& settings, const std::vector<RgbImage>& pages, const ByteSink& sink,
                 PrintObserver* observer) {
    // With no pages this stays 0, a line width PrintJob refuses.
    int lineWidth = 0;
    for (const RgbImage& page : pages) lineWidth = std::max(lineWidth, page.width);
    PrintJob job(settings, lineWidth, sink, observer);
    for (const RgbImage& page : pages) {
        const auto rowBytes = static_cast<std::size_t>(page.width) * 3;
        job.BeginPage(page.width, page.height);
        for (int y = 0; y < page.height; ++y) job.FeedRgbRow(std::span<const std::uint8_t>(page.Row(y), rowBytes));
        job.EndPage();
    }
    job.Finish();
}

}  // namespace inkband::host::testing
