#include "print/page_rasterizer.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "print/page_rows.h"

namespace inkband::host {
namespace {

// Rows a lane builds per task: enough that handing a task over costs little
// next to it, few enough that the pool starts soon after the page does.
constexpr int kBatchRows = 32;
// Batches the pool may work on while the caller fills the next one.
constexpr std::size_t kBatchesInFlight = 2;

}  // namespace

// Rows fed together, and every plane's rows built from them.
struct PageRasterizer::Batch {
    LanePool::Batch work;
    int first = 0;  // the page's row of the batch's first
    int count = 0;
    std::vector<std::uint8_t> pixels;       // copies of the fed rows (with a pool)
    std::vector<const std::uint8_t*> rows;  // each row's pixels
    std::vector<RowPixels> kinds;
    std::vector<std::vector<std::uint8_t>> levels;              // per plane: the rows' levels, width apart
    std::vector<std::vector<std::vector<std::uint8_t>>> bytes;  // per plane, per row: the packed row
    std::vector<std::vector<InkedRange>> ranges;                // per plane, per row
};

PageRasterizer::PageRasterizer(const ModeDescription& mode, const Separator& separator, DitherKind dither, int width,
                               int height, LanePool* pool, RowSender sender)
    : mode_(mode), separator_(separator), width_(width), height_(height), pool_(pool), sender_(std::move(sender)) {
    const std::size_t planes = mode.inputs.size();
    const auto pixels = static_cast<std::size_t>(width);
    for (const InputPlane& plane : mode.inputs) {
        halftoners_.emplace_back(dither, plane.levels, width);
    }
    const std::size_t batchCount = pool_ != nullptr ? kBatchesInFlight + 1 : 1;
    const std::size_t batchRows = pool_ != nullptr ? kBatchRows : 1;
    for (std::size_t b = 0; b < batchCount; ++b) {
        auto batch = std::make_unique<Batch>();
        if (pool_ != nullptr) batch->pixels.resize(batchRows * pixels * 3);
        batch->rows.resize(batchRows);
        batch->kinds.resize(batchRows);
        batch->levels.assign(planes, std::vector<std::uint8_t>(batchRows * pixels));
        batch->bytes.assign(planes, std::vector<std::vector<std::uint8_t>>(batchRows));
        batch->ranges.assign(planes, std::vector<InkedRange>(batchRows));
        batches_.push_back(std::move(batch));
    }
}

PageRasterizer::~PageRasterizer() {
    if (pool_ == nullptr) return;
    for (const std::unique_ptr<Batch>& batch : batches_) {
        try {
            pool_->Wait(batch->work);
        } catch (...) {
            // The page failed already; its rows are not sent.
        }
    }
}

void PageRasterizer::FeedRow(const std::uint8_t* pixels, RowPixels kind) {
    Batch& batch = *batches_[(oldest_ + inFlight_) % batches_.size()];
    const auto slot = static_cast<std::size_t>(batch.count);
    if (slot == 0) batch.first = rowsFed_;
    if (pool_ != nullptr) {
        const std::size_t bytes = static_cast<std::size_t>(width_) * (kind == RowPixels::Rgb ? 3 : 1);
        std::uint8_t* copy = batch.pixels.data() + slot * static_cast<std::size_t>(width_) * 3;
        std::memcpy(copy, pixels, bytes);
        pixels = copy;
    }
    batch.rows[slot] = pixels;
    batch.kinds[slot] = kind;
    ++batch.count;
    ++rowsFed_;

    if (pool_ == nullptr) {
        for (std::size_t plane = 0; plane < halftoners_.size(); ++plane) BuildPlaneRows(plane, batch);
        SendBatch(batch);
        return;
    }
    const bool lastRow = rowsFed_ == height_;
    if (batch.count < kBatchRows && !lastRow) return;
    Submit(batch);
    ++inFlight_;
    SendBuiltBatches(lastRow ? 0 : kBatchesInFlight);
}

void PageRasterizer::SendRowsFed() {
    if (pool_ == nullptr) return;  // every row was sent as it was fed
    Batch& filling = *batches_[(oldest_ + inFlight_) % batches_.size()];
    if (filling.count > 0) {
        Submit(filling);
        ++inFlight_;
    }
    SendBuiltBatches(0);
}

void PageRasterizer::SendBuiltBatches(std::size_t keepInFlight) {
    while (inFlight_ > keepInFlight) {
        Batch& oldest = *batches_[oldest_];
        pool_->Wait(oldest.work);
        SendBatch(oldest);
        oldest_ = (oldest_ + 1) % batches_.size();
        --inFlight_;
    }
}

void PageRasterizer::BuildPlaneRows(std::size_t plane, Batch& batch) {
    PlaneHalftoner& halftoner = halftoners_[plane];
    const auto pixels = static_cast<std::size_t>(width_);
    const int depth = mode_.inputs[plane].depth;
    for (std::size_t i = 0; i < static_cast<std::size_t>(batch.count); ++i) {
        std::uint8_t* levels = batch.levels[plane].data() + i * pixels;
        const int y = batch.first + static_cast<int>(i);
        // Separated pixel by pixel inside the halftoning loop, whose error
        // chain leaves the processor time for it.
        separator_.WithCoverage(plane, batch.rows[i], batch.kinds[i],
                                [&](auto coverageAt) { halftoner.HalftoneRow(y, coverageAt, levels); });
        PackPixels(levels, width_, depth, batch.bytes[plane][i]);
        batch.ranges[plane][i] = FindInkedRange(levels, width_);
    }
}

void PageRasterizer::Submit(Batch& batch) {
    for (std::size_t plane = 0; plane < halftoners_.size(); ++plane) {
        pool_->Submit(batch.work, plane, [this, plane, &batch] { BuildPlaneRows(plane, batch); });
    }
}

void PageRasterizer::SendBatch(Batch& batch) {
    const auto pixels = static_cast<std::size_t>(width_);
    std::array<const std::uint8_t*, OUTPUT_MAX_PLANES> planeLevels{};
    const auto count = static_cast<std::size_t>(std::exchange(batch.count, 0));  // free for reuse, sent or not
    for (std::size_t i = 0; i < count; ++i) {
        RasterLine line{};
        line.row = batch.first + static_cast<int>(i);
        for (std::size_t plane = 0; plane < halftoners_.size(); ++plane) {
            line.planeLines[plane] = DescribePlaneLine(batch.bytes[plane][i].data(), batch.ranges[plane][i], width_);
            planeLevels[plane] = batch.levels[plane].data() + i * pixels;
        }
        sender_(line, planeLevels.data());
    }
}

}  // namespace inkband::host
