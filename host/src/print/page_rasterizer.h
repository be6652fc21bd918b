// Separation, halftoning and row building of one page: RGB or grey rows in,
// the module's raster rows out, in row order.
//
// A row goes through three steps: separation into channel amounts and the
// row's runs of paper white (once for all planes), halftoning of each four
// planes together (a group, in vector lanes), and the building of each
// plane's line (its packed bytes, its inked range). With a pool, rows go a
// batch at a time: separating a batch and building its lines need nothing
// from other batches, so several batches do so side by side, while error
// diffusion, which carries error from row to row, takes the batches one at
// a time in page order, a chain per group, the groups side by side
// (ordered dither carries nothing and is done with the separation). Each
// step computes the same bytes wherever it runs, so the rows come out the
// same for any number of threads.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "common/lane_pool.h"
#include "inkband/print_modes.h"
#include "output_api.h"
#include "print/ink_model.h"
#include "print/lane_vectors.h"
#include "print/planes_halftoner.h"
#include "print/row_separation.h"

namespace inkband::host {

// Receives each built row on the caller's thread, in row order: its raster
// line and each input plane's levels (`width` values). The plane rows behind
// both live until the call returns.
using RowSender = std::function<void(RasterLine& line, const std::uint8_t* const* planeLevels)>;

class PageRasterizer {
public:
    // `mode`, `separator` and `pool` must outlive the rasterizer. Without a
    // pool every row is built and sent on the caller's thread while it is
    // fed; with one, rows are built by the pool a batch at a time, ahead of
    // the sender, and sent when their batch is done: all of them by the time
    // the page's last row has been fed.
    PageRasterizer(const ModeDescription& mode, const Separator& separator, DitherKind dither, int width, int height,
                   LanePool* pool, RowSender sender);
    // Waits for rows still being built; sends none of them.
    ~PageRasterizer();
    PageRasterizer(const PageRasterizer&) = delete;
    PageRasterizer& operator=(const PageRasterizer&) = delete;

    // Takes the page's next row, `width` pixels, read during the call only. Throws what the sender throws and,
    // with a pool, what building the rows threw.
    void FeedRow(const std::uint8_t* pixels, RowPixels kind);
    // Builds and sends every row fed and not sent yet (with a pool, those of
    // a page cut short); the page's rows are then all sent, as after its last.
    void SendRowsFed();

private:
    struct Batch;

    // The three steps, for the rows of a batch.
    void SeparateRows(Batch& batch);
    void HalftoneRows(std::size_t group, Batch& batch);
    // Row `row`'s level rows of the group's planes.
    std::array<std::uint8_t*, kGroupLanes> GroupLevels(std::size_t group, Batch& batch, std::size_t row) const;
    // One past the last plane of group `group`.
    std::size_t GroupEnd(std::size_t group) const;
    void BuildPlaneRows(std::size_t plane, Batch& batch) const;

    // With a pool: queues the batch's separation, which queues the rest.
    void Submit(Batch& batch);
    // The batch is separated: each group halftones it once it has the
    // batches before it.
    void Separated(Batch& batch);
    void SubmitHalftoning(std::size_t group, Batch& batch);
    void SubmitPlaneRows(std::size_t group, Batch& batch);
    void SendBatch(Batch& batch);
    // Waits for the oldest batches in flight and sends them until
    // `keepInFlight` are left.
    void SendBuiltBatches(std::size_t keepInFlight);

    const ModeDescription& mode_;
    const int width_;
    const int height_;
    LanePool* const pool_;
    const RowSender sender_;
    const RowSeparator rowSeparator_;
    // Per group of up to four planes (groupSize_ each, the last maybe
    // fewer), carrying its error from row to row; each halftones one batch
    // at a time.
    const std::size_t groupSize_;
    // Error diffusion carries each group's error from batch to batch; ordered
    // dither carries nothing, so its rows are halftoned with their separation.
    const bool carriesError_;
    std::vector<PlanesHalftoner> halftoners_;
    std::vector<std::unique_ptr<Batch>> batches_;  // a ring: in flight from `oldest_`, then the one filling
    std::size_t oldest_ = 0;
    std::size_t inFlight_ = 0;
    int rowsFed_ = 0;
    // With a pool: batches are numbered as they are submitted (batch n in
    // batches_[n % size]); `halftoneNext_[g]` is the first that group g has
    // not halftoned.
    std::mutex orderMutex_;
    std::uint64_t submitted_ = 0;
    std::vector<std::uint64_t> halftoneNext_;
};

}  // namespace inkband::host
