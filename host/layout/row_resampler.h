// The page's rows, made from the content's rows as they are read: scaled
// onto the placement's destination, white everywhere else.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "layout/filter_taps.h"
#include "layout/placement.h"

namespace inkband::host {

// Separable Catmull-Rom in fixed point (filter_taps.h): the first pass keeps
// kIntermediateBits of fraction, the second rounds once to 8 bits.
//
// Upright content is filtered across each source row as it arrives; only the
// rows under the vertical filter's window are kept (RowCapacity(): four when
// enlarging, about four times the ratio when shrinking), however tall the
// page. Turned content (90, 180 or 270 degrees) needs every source row for
// its first page row, so the resampler keeps a copy of the source crop: the
// memory of the content itself, never of the page. Upside down, the crop's
// rows are then filtered across from the bottom up into the same few rows an
// upright page keeps.
//
// A page turned 180 degrees is the upright page turned half a turn, sample
// for sample, and 270 is 90 likewise (HalfTurned() in source_lines.h): the
// page columns' taps come from the far end, and so do the page rows'.
class RowResampler {
public:
    static constexpr int kIntermediateBits = 6;

    // `channels` 8-bit samples a pixel: 1 (grey) or 3 (RGB). Throws
    // LayoutError for other counts and for a placement whose rectangles do
    // not lie inside its page and content.
    RowResampler(const Placement& placement, int channels);

    // The most a resampler of `placement` allocates (its filter's weights,
    // the rows it keeps and, for turned content, the source crop) together
    // with ResamplePage's two rows, known before the resampler is made.
    // Throws as the constructor does.
    static std::uint64_t WorkingBytes(const Placement& placement, int channels);

    // Whether the next page row still needs a source row to be pushed.
    bool NeedsSourceRow() const;
    // The row the next push is taken as: every row from 0 on, in order, up
    // to the last one the page needs; rows the filter does not use are
    // dropped at once.
    int NextSourceRow() const { return nextSourceRow_; }
    // A whole source row, content.width * channels bytes. Throws
    // std::logic_error unless NeedsSourceRow().
    void PushSourceRow(std::span<const std::uint8_t> row);

    // Writes page row NextPageRow(), page.width * channels bytes. Throws
    // std::logic_error while NeedsSourceRow() or after the last row.
    void ProducePageRow(std::span<std::uint8_t> row);
    int NextPageRow() const { return nextPageRow_; }
    bool Done() const { return nextPageRow_ >= placement_.page.height; }

    const Placement& placement() const { return placement_; }
    int channels() const { return channels_; }

    // Source rows held now, and the most that can ever be held.
    int BufferedRows() const;
    int RowCapacity() const { return capacity_; }

private:
    bool HoldsCrop() const { return placement_.rotation != 0; }
    bool InDestination(int pageRow) const;
    void PrepareRow();
    void ProduceUpright(std::uint8_t* out);
    void FilterCropRowsUpTo(int firstRow);
    void ProduceTurned(std::uint8_t* out);

    Placement placement_;
    int channels_;
    TapTable across_;      // page columns
    AxisMapping down_;     // page rows
    Taps rowTaps_;         // of page row nextPageRow_, when it is in the destination
    std::vector<std::int16_t> rowWeights_;
    int nextSourceRow_ = 0;
    int nextPageRow_ = 0;
    int capacity_ = 0;
    int heldFrom_ = 0;     // upright: the first source row still kept
    int filteredFrom_ = 0;  // upside down: the lowest crop row filtered into lines_
    int ringRows_ = 0;
    std::vector<std::int16_t> lines_;  // 0 and 180: rows filtered across, a ring of ringRows_ rows
    std::vector<std::int32_t> sums_;    // the pass that weighs whole lines, before narrowing
    // Turned: the source crop; row by row upside down, column by column
    // when turned a quarter.
    std::vector<std::uint8_t> crop_;
    std::vector<std::int16_t> column_;  // 90 and 270: the crop's columns weighed into one
};

// Runs a resampler over its whole page: `readSourceRow` fills the next source
// row (rows from 0, in order) each time one is needed, `takePageRow` gets
// every page row from the top.
void ResamplePage(RowResampler& resampler, const std::function<void(std::span<std::uint8_t>)>& readSourceRow,
                  const std::function<void(std::span<const std::uint8_t>)>& takePageRow);

}  // namespace inkband::host
