#include "print/page_rasterizer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>

#include "print/lane_vectors.h"
#include "print/page_rows.h"

namespace inkband::host {
namespace {

// Rows a batch holds: enough that handing its steps over costs little next
// to them, few enough that the pool starts soon after the page does and
// that a batch's rows stay in the caches between its steps.
constexpr int kBatchRows = 32;
// Batches the pool may work on while the caller fills the next one: the
// separation of later batches, the halftoning of one and the plane lines of
// earlier ones run side by side.
constexpr std::size_t kBatchesInFlight = 4;

// Lanes of the pool: each group's halftoning (lane = group); then each ring
// slot's separation and each slot's plane lines, which may all run at once.

constexpr std::uint64_t kNotSubmitted = std::numeric_limits<std::uint64_t>::max();

// Planes a halftoner takes: as few groups as the lanes allow, the planes
// spread evenly over them, so that the longest chain (which bounds the
// page's wall time with threads) is as short as it can be: five planes go
// three and two.
std::size_t GroupSize(const ModeDescription& mode) {
    const std::size_t planes = std::max<std::size_t>(mode.inputs.size(), 1);
    const std::size_t groups = (planes + kGroupLanes - 1) / kGroupLanes;
    return (planes + groups - 1) / groups;
}

}  // namespace

// Rows fed together, and every step's rows made from them.
struct PageRasterizer::Batch {
    LanePool::Batch work;
    std::size_t slot = 0;                   // its place in the ring
    std::uint64_t number = kNotSubmitted;   // guarded by orderMutex_, with `separated`
    bool separated = false;
    int first = 0;  // the page's row of the batch's first
    int count = 0;
    std::vector<std::uint8_t> pixels;       // copies of the fed rows (with a pool)
    std::vector<const std::uint8_t*> rows;  // each row's pixels
    std::vector<RowPixels> kinds;
    std::vector<SeparatedRow> rowsSeparated;  // per row
    std::vector<std::vector<std::vector<PixelRun>>> blank;  // per group, per row: where its planes are all 0
    std::vector<std::vector<std::uint8_t>> levels;              // per plane: the rows' levels, width apart
    std::vector<std::vector<std::vector<std::uint8_t>>> bytes;  // per plane, per row: the packed row
    std::vector<std::vector<InkedRange>> ranges;                // per plane, per row
};

PageRasterizer::PageRasterizer(const ModeDescription& mode, const Separator& separator, DitherKind dither, int width,
                               int height, LanePool* pool, RowSender sender)
    : mode_(mode),
      width_(width),
      height_(height),
      pool_(pool),
      sender_(std::move(sender)),
      rowSeparator_(separator, width),
      groupSize_(GroupSize(mode)),
      carriesError_(dither == DitherKind::Diffusion) {
    const std::size_t planes = mode.inputs.size();
    const std::vector<int> levels = InputLevels(mode);
    for (std::size_t first = 0; first < planes; first += groupSize_) {
        halftoners_.emplace_back(dither, separator, levels, first, groupSize_, width);
    }
    halftoneNext_.assign(halftoners_.size(), 0);
    const auto pixels = static_cast<std::size_t>(width);
    const std::size_t batchCount = pool_ != nullptr ? kBatchesInFlight + 1 : 1;
    const std::size_t batchRows = pool_ != nullptr ? kBatchRows : 1;
    for (std::size_t b = 0; b < batchCount; ++b) {
        auto batch = std::make_unique<Batch>();
        batch->slot = b;
        if (pool_ != nullptr) batch->pixels.resize(batchRows * pixels * 3);
        batch->rows.resize(batchRows);
        batch->kinds.resize(batchRows);
        batch->rowsSeparated.assign(batchRows, rowSeparator_.MakeRow());
        batch->blank.assign(halftoners_.size(), std::vector<std::vector<PixelRun>>(batchRows));
        batch->levels.assign(planes, std::vector<std::uint8_t>(batchRows * pixels));
        batch->bytes.assign(planes, std::vector<std::vector<std::uint8_t>>(batchRows));
        batch->ranges.assign(planes, std::vector<InkedRange>(batchRows));
        batches_.push_back(std::move(batch));
    }
}

PageRasterizer::~PageRasterizer() {
    if (pool_ == nullptr) return;
    // Oldest first: a batch's last step queues the next batch's halftoning,
    // so the next is only waited for once that cannot come any more.
    for (std::size_t k = 0; k < batches_.size(); ++k) {
        try {
            pool_->Wait(batches_[(oldest_ + k) % batches_.size()]->work);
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
        SeparateRows(batch);
        if (carriesError_) {
            for (std::size_t group = 0; group < halftoners_.size(); ++group) HalftoneRows(group, batch);
        }
        for (std::size_t plane = 0; plane < mode_.inputs.size(); ++plane) BuildPlaneRows(plane, batch);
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

void PageRasterizer::SeparateRows(Batch& batch) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(batch.count); ++i) {
        rowSeparator_.Separate(batch.rows[i], batch.kinds[i], batch.rowsSeparated[i]);
    }
    if (carriesError_) return;
    // Ordered dither carries nothing: its rows are halftoned here, batches
    // side by side.
    for (std::size_t group = 0; group < halftoners_.size(); ++group) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(batch.count); ++i) {
            halftoners_[group].HalftoneOrderedRow(batch.first + static_cast<int>(i), batch.rowsSeparated[i],
                                                  GroupLevels(group, batch, i).data(), batch.blank[group][i]);
        }
    }
}

void PageRasterizer::HalftoneRows(std::size_t group, Batch& batch) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(batch.count); ++i) {
        halftoners_[group].HalftoneRow(batch.first + static_cast<int>(i), batch.rowsSeparated[i],
                                       GroupLevels(group, batch, i).data(), batch.blank[group][i]);
    }
}

std::array<std::uint8_t*, kGroupLanes> PageRasterizer::GroupLevels(std::size_t group, Batch& batch, std::size_t i) const {
    std::array<std::uint8_t*, kGroupLanes> planeLevels{};
    const std::size_t first = group * groupSize_;
    for (std::size_t plane = first; plane < GroupEnd(group); ++plane) {
        planeLevels[plane - first] = batch.levels[plane].data() + i * static_cast<std::size_t>(width_);
    }
    return planeLevels;
}

std::size_t PageRasterizer::GroupEnd(std::size_t group) const {
    return std::min(mode_.inputs.size(), (group + 1) * groupSize_);
}

void PageRasterizer::BuildPlaneRows(std::size_t plane, Batch& batch) const {
    const auto pixels = static_cast<std::size_t>(width_);
    const int depth = mode_.inputs[plane].depth;
    const std::vector<std::vector<PixelRun>>& groupBlank = batch.blank[plane / groupSize_];
    for (std::size_t i = 0; i < static_cast<std::size_t>(batch.count); ++i) {
        const std::uint8_t* levels = batch.levels[plane].data() + i * pixels;
        PackPixels(levels, width_, depth, batch.bytes[plane][i], groupBlank[i]);
        batch.ranges[plane][i] = FindInkedRange(levels, width_, groupBlank[i]);
    }
}

void PageRasterizer::Submit(Batch& batch) {
    {
        const std::lock_guard<std::mutex> lock(orderMutex_);
        batch.number = submitted_++;
        batch.separated = false;
    }
    pool_->Submit(batch.work, halftoners_.size() + batch.slot, [this, &batch] {
        SeparateRows(batch);
        if (carriesError_) {
            Separated(batch);
        } else {
            for (std::size_t group = 0; group < halftoners_.size(); ++group) SubmitPlaneRows(group, batch);
        }
    });
}

void PageRasterizer::Separated(Batch& batch) {
    std::array<bool, OUTPUT_MAX_PLANES> ready{};
    {
        const std::lock_guard<std::mutex> lock(orderMutex_);
        batch.separated = true;
        for (std::size_t group = 0; group < halftoners_.size(); ++group) ready[group] = batch.number == halftoneNext_[group];
    }
    for (std::size_t group = 0; group < halftoners_.size(); ++group) {
        if (ready[group]) SubmitHalftoning(group, batch);
    }
}

// Queued by the batch's separation or the group's halftoning of the batch
// before, whichever ends last, from within a task of the batch or of the one
// before (which is waited for first): its wait cannot end before it is queued.
void PageRasterizer::SubmitHalftoning(std::size_t group, Batch& batch) {
    pool_->Submit(batch.work, group, [this, group, &batch] {
        HalftoneRows(group, batch);
        Batch* next = nullptr;
        {
            const std::lock_guard<std::mutex> lock(orderMutex_);
            const std::uint64_t number = ++halftoneNext_[group];
            Batch& candidate = *batches_[number % batches_.size()];
            if (candidate.number == number && candidate.separated) next = &candidate;
        }
        // The next batch's halftoning first: this worker, whose caches hold
        // the carried error, takes the first task it finds.
        if (next != nullptr) SubmitHalftoning(group, *next);
        SubmitPlaneRows(group, batch);
    });
}

void PageRasterizer::SubmitPlaneRows(std::size_t group, Batch& batch) {
    const std::size_t planes = mode_.inputs.size();
    const std::size_t lanesBefore = halftoners_.size() + batches_.size();
    for (std::size_t plane = group * groupSize_; plane < GroupEnd(group); ++plane) {
        pool_->Submit(batch.work, lanesBefore + batch.slot * planes + plane,
                      [this, plane, &batch] { BuildPlaneRows(plane, batch); });
    }
}

void PageRasterizer::SendBatch(Batch& batch) {
    const auto pixels = static_cast<std::size_t>(width_);
    std::array<const std::uint8_t*, OUTPUT_MAX_PLANES> planeLevels{};
    const auto count = static_cast<std::size_t>(std::exchange(batch.count, 0));  // free for reuse, sent or not
    for (std::size_t i = 0; i < count; ++i) {
        RasterLine line{};
        line.row = batch.first + static_cast<int>(i);
        for (std::size_t plane = 0; plane < mode_.inputs.size(); ++plane) {
            line.planeLines[plane] = DescribePlaneLine(batch.bytes[plane][i].data(), batch.ranges[plane][i], width_);
            planeLevels[plane] = batch.levels[plane].data() + i * pixels;
        }
        sender_(line, planeLevels.data());
    }
}

}  // namespace inkband::host
