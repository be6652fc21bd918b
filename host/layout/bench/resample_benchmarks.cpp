// A whole A4 page at 600 dpi through the resampler, by kind of placement:
// what the host pipeline spends on scaling before halftoning.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "layout/margins.h"
#include "layout/page_geometry.h"
#include "layout/paper_size.h"
#include "layout/placement.h"
#include "layout/row_resampler.h"

namespace inkband::host {
namespace {

// Turned as PlaceContent chooses unless `rotation` forces a turn.
void ResampleA4Page(benchmark::State& state, PixelSize content, int channels, std::optional<int> rotation = {}) {
    const PageGeometry page = ComputePageGeometry(ParsePaperSize("a4"), ParseMargins("5mm"), {600, 600});
    PlacementOptions options;
    options.rotation = rotation;
    const Placement placement = PlaceContent(page, {content, {}}, options);
    // Every source row the same ramp: the filters do the same work on any content.
    std::vector<std::uint8_t> sourceRow(static_cast<std::size_t>(content.width) * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < sourceRow.size(); ++i) sourceRow[i] = static_cast<std::uint8_t>(i * 7);
    for (auto _ : state) {
        RowResampler resampler(placement, channels);
        ResamplePage(
            resampler, [&](std::span<std::uint8_t> row) { std::copy(sourceRow.begin(), sourceRow.end(), row.begin()); },
            [](std::span<const std::uint8_t> row) { benchmark::DoNotOptimize(row.data()); });
    }
    state.counters["rotation"] = placement.rotation;
    state.SetItemsProcessed(state.iterations() * placement.page.width * placement.page.height);
}

// The printable area is 4725 x 6780 pixels.
BENCHMARK_CAPTURE(ResampleA4Page, rgb_same_size, PixelSize{4725, 6780}, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ResampleA4Page, rgb_from_300dpi_scan, PixelSize{2480, 3508}, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ResampleA4Page, rgb_from_70mp_photo, PixelSize{7000, 9900}, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ResampleA4Page, rgb_turned_12mp_photo, PixelSize{4000, 3000}, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ResampleA4Page, grey_from_300dpi_scan, PixelSize{2480, 3508}, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ResampleA4Page, rgb_upside_down_300dpi_scan, PixelSize{2480, 3508}, 3, 180)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ResampleA4Page, rgb_clockwise_12mp_photo, PixelSize{4000, 3000}, 3, 270)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace inkband::host

BENCHMARK_MAIN();
