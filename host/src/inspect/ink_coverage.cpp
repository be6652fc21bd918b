/*
 * Works out how much of a canvas each input plane inks, for a page and for a whole job.
 * MeasurePageCoverage counts the levels on one rebuilt canvas, and CombineCoverage merges several
 * results weighted by their pixels. MeasureDecodedPage uses the two on strips of one decoded page;
 * MeasureJob runs it on each page and combines the results again.
 */
#include "inkband/page_coverage.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>

namespace inkband::host {
namespace {

double Share(double amount, double pixels) { return pixels > 0 ? amount / pixels : 0.0; }

// Negative sides count as 0, and multiplying as doubles keeps a large canvas from overflowing int.
double PixelsOf(const PageCoverage& page) {
    return static_cast<double>(std::max(page.width, 0)) * static_cast<double>(std::max(page.height, 0));
}

int ClampToInt(long long value) { return static_cast<int>(std::min<long long>(value, INT_MAX)); }

}  // namespace

PageCoverage MeasurePageCoverage(const ReconstructedPage& page, const ModeDescription& mode) {
    PageCoverage coverage;
    if (!page.inputs.empty()) {
        coverage.width = page.inputs.front().width;
        coverage.height = page.inputs.front().height;
    }
    const double pixels = PixelsOf(coverage);
    // An input plane the page does not have still gets an entry, with shares of 0, so the result
    // follows mode.inputs.
    for (std::size_t i = 0; i < mode.inputs.size(); ++i) {
        PlaneCoverage plane;
        plane.letter = mode.inputs[i].letter;
        if (i < page.inputs.size()) {
            // Integer sums keep the figures exact for any page size; the top
            // level is the one a full pixel has.
            const int top = std::max(mode.inputs[i].levels - 1, 1);
            std::array<std::uint64_t, 256> count{};
            for (const std::uint8_t level : page.inputs[i].values) ++count[level];
            std::uint64_t inked = 0;
            std::uint64_t levels = 0;
            // Take 10 pixels of a plane with 4 levels, so top is 3: two pixels at level 1 and
            // three at level 3 give inked 5 and levels 2 + 9 = 11. inkedShare is then 0.5 and
            // inkShare 11 / 3 / 10, about 0.37.
            for (std::size_t level = 1; level < count.size(); ++level) {
                inked += count[level];
                levels += count[level] * static_cast<std::uint64_t>(std::min<std::size_t>(level, static_cast<std::size_t>(top)));
            }
            plane.inkedShare = Share(static_cast<double>(inked), pixels);
            plane.inkShare = Share(static_cast<double>(levels) / top, pixels);
        }
        coverage.planes.push_back(plane);
    }
    return coverage;
}

PageCoverage CombineCoverage(const std::vector<PageCoverage>& pages) {
    PageCoverage job;
    double pixels = 0;
    long long rows = 0;
    bool sameWidth = true;
    // Sums of inked pixels and of ink, in pixels, per plane.
    std::vector<double> inked, ink;
    for (const PageCoverage& page : pages) {
        const double pagePixels = PixelsOf(page);
        pixels += pagePixels;
        rows += std::max(page.height, 0);
        // job.width is the widest page so far, which is the common width until a page differs. The
        // first page is left out because job.width is still 0 then.
        if (&page != &pages.front() && page.width != job.width) sameWidth = false;
        job.width = std::max(job.width, page.width);
        for (const PlaneCoverage& plane : page.planes) {
            const auto same = [&plane](const PlaneCoverage& other) { return other.letter == plane.letter; };
            const auto found = std::find_if(job.planes.begin(), job.planes.end(), same);
            // Taken before push_back, which may invalidate found. For a new letter it is the old
            // size, which is the index the new entries get.
            const auto index = static_cast<std::size_t>(found - job.planes.begin());
            if (found == job.planes.end()) {
                job.planes.push_back(PlaneCoverage{plane.letter, 0, 0});
                inked.push_back(0);
                ink.push_back(0);
            }
            // Shares become pixel amounts before they are added: 100 x 200 at 0.5 and 100 x 100 at
            // 0.2 give 12000 inked pixels of 30000, a share of 0.4. A plane missing from a page
            // adds nothing, though that page's pixels still count.
            inked[index] += plane.inkedShare * pagePixels;
            ink[index] += plane.inkShare * pagePixels;
        }
    }
    for (std::size_t i = 0; i < job.planes.size(); ++i) {
        job.planes[i].inkedShare = Share(inked[i], pixels);
        job.planes[i].inkShare = Share(ink[i], pixels);
    }
    if (sameWidth || job.width == 0) {
        job.height = ClampToInt(rows);
    } else {
        // Pages of 100 x 200 and 50 x 100 hold 25000 pixels, so at width 100 the height is 250.
        job.height = ClampToInt(static_cast<long long>(std::ceil(pixels / job.width)));
    }
    return job;
}

PageCoverage MeasureDecodedPage(const decode::DecodedPage& page, const ModeDescription& mode, int width, int height) {
    std::vector<PageCoverage> strips;
    ReconstructInStrips(page, mode, width, height,
                        [&](const ReconstructedPage& strip) { strips.push_back(MeasurePageCoverage(strip, mode)); });
    // A canvas without area yields no strips; measuring an empty page instead still lists every
    // input plane.
    PageCoverage coverage = strips.empty() ? MeasurePageCoverage(ReconstructedPage{}, mode) : CombineCoverage(strips);
    coverage.width = std::max(width, 0);
    coverage.height = std::max(height, 0);
    return coverage;
}

JobCoverage MeasureJob(const std::vector<decode::DecodedPage>& pages, const ModeDescription& mode,
                       const CanvasOfPage& canvasOf) {
    JobCoverage coverage;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const CoverageCanvas canvas = canvasOf(pages[i], i, PageInkExtent(pages[i], mode));
        coverage.pages.push_back(MeasureDecodedPage(pages[i], mode, canvas.width, canvas.height));
    }
    // Combining no pages would give no planes at all, so an empty job is measured as an empty
    // page.
    coverage.job = pages.empty() ? MeasurePageCoverage(ReconstructedPage{}, mode) : CombineCoverage(coverage.pages);
    return coverage;
}

}  // namespace inkband::host
