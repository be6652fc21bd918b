// Separation, halftoning and row building of one page: RGB or grey rows in,
// the module's raster rows out, in row order.
//
// Each plane is a lane of its own: its rows are separated, halftoned and
// packed in order, by one task at a time, so the rows come out the same
// whether a pool of workers builds them or the caller's thread does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/lane_pool.h"
#include "inkband/print_modes.h"
#include "output_api.h"
#include "print/halftone.h"
#include "print/ink_model.h"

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

    // Plane `plane`'s rows of the batch: only one task at a time runs it for
    // a plane, which owns halftoners_[plane] meanwhile.
    void BuildPlaneRows(std::size_t plane, Batch& batch);
    void Submit(Batch& batch);
    void SendBatch(Batch& batch);
    // Waits for the oldest batches in flight and sends them until
    // `keepInFlight` are left.
    void SendBuiltBatches(std::size_t keepInFlight);

    const ModeDescription& mode_;
    const Separator& separator_;
    const int width_;
    const int height_;
    LanePool* const pool_;
    const RowSender sender_;
    std::vector<PlaneHalftoner> halftoners_;  // one a plane, carrying its error from row to row
    std::vector<std::unique_ptr<Batch>> batches_;  // a ring: in flight from `oldest_`, then the one filling
    std::size_t oldest_ = 0;
    std::size_t inFlight_ = 0;
    int rowsFed_ = 0;
};

}  // namespace inkband::host
