/*
 * Scales a placement's source rectangle onto its destination, one page row at a time, with a
 * two-pass separable filter in integer arithmetic. The caller pushes source rows while
 * NeedsSourceRow() is true, then takes one page row; the taps of the next page row, worked out
 * ahead in rowTaps_, decide which rows upright content asks for and which lines are weighed.
 * Upright rows are filtered across into a ring and then weighed down the page. A half turn fills
 * the same ring from a stored crop, bottom row first, while a quarter turn weighs stored columns
 * first and filters along the result.
 */
#include "layout/row_resampler.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "layout/layout_error.h"
#include "layout/source_lines.h"

namespace inkband::host {
namespace {

// A weighted sum of plain 8-bit samples carries kWeightBits of fraction; this shift leaves 6 of
// them for the second pass.
constexpr int kFirstPassShift = kWeightBits - RowResampler::kIntermediateBits;
// The second pass weighs samples that already carry 6 fraction bits, so its shift has to drop both
// fractions together.
constexpr int kSecondPassShift = kWeightBits + RowResampler::kIntermediateBits;
constexpr std::uint8_t kWhite = 255;

// After the first pass a sample keeps kIntermediateBits of fraction. With
// the kernel's lobes it stays within about -0.13 to 1.13 of full scale: far
// inside 16 bits.
std::int16_t ToIntermediate(std::int32_t sum) {
    // Adding half the divisor makes the shift round to nearest. Full scale is 255 x 64 = 16320
    // here, so 1.13 of it is about 18440 and -0.13 about -2120. There is no clamp, so the second
    // pass still sees the overshoot.
    return static_cast<std::int16_t>((sum + (1 << (kFirstPassShift - 1))) >> kFirstPassShift);
}

// The clamp belongs to this last step: the kernel's lobes can carry a sum past either end near a
// sharp edge, and a bare cast would wrap 260 round to 4.
std::uint8_t ToSample(std::int32_t sum) {
    return static_cast<std::uint8_t>(std::clamp((sum + (1 << (kSecondPassShift - 1))) >> kSecondPassShift, 0, 255));
}

template <typename Sample>
std::int32_t Widen(Sample sample) {
    return static_cast<std::int32_t>(sample);
}

// Each destination pixel from its own taps along one line of samples that
// starts at source index `lineStart`. A width known at compile time lets
// the tap loop unroll: the common widths are 1 (same size), 4 (enlarging)
// and a few more when shrinking.
template <int kChannels, int kWidth, typename In, typename Out, Out (*kNarrow)(std::int32_t)>
void FilterAlong(const TapTable& table, int width, int destExtent, const In* line, int lineStart, Out* out) {
    // A kWidth of 0 means the width is known only at run time, and the argument is used as it is.
    if constexpr (kWidth > 0) width = kWidth;
    for (int d = 0; d < destExtent; ++d) {
        const std::int16_t* weights = table.weights(d);
        // The table holds absolute source indexes, but `line` may begin inside the source: with
        // first 12, lineStart 10 and three channels, the taps start at sample 6.
        const In* in = line + static_cast<std::ptrdiff_t>(table.first(d) - lineStart) * kChannels;
        std::int32_t sums[static_cast<std::size_t>(kChannels)] = {};
        for (int i = 0; i < width; ++i) {
            for (int c = 0; c < kChannels; ++c) sums[c] += weights[i] * Widen(in[i * kChannels + c]);
        }
        for (int c = 0; c < kChannels; ++c) out[d * kChannels + c] = kNarrow(sums[c]);
    }
}

// Chooses the loop once a line. Each case does the same arithmetic, so a width left to the default
// gives the samples a case of its own would.
template <int kChannels, typename In, typename Out, Out (*kNarrow)(std::int32_t)>
void FilterAlong(const TapTable& table, int destExtent, const In* line, int lineStart, Out* out) {
    const int width = table.width();
    switch (width) {
    case 1:
        return FilterAlong<kChannels, 1, In, Out, kNarrow>(table, width, destExtent, line, lineStart, out);
    case 4:
        return FilterAlong<kChannels, 4, In, Out, kNarrow>(table, width, destExtent, line, lineStart, out);
    case 5:
        return FilterAlong<kChannels, 5, In, Out, kNarrow>(table, width, destExtent, line, lineStart, out);
    case 6:
        return FilterAlong<kChannels, 6, In, Out, kNarrow>(table, width, destExtent, line, lineStart, out);
    default:
        return FilterAlong<kChannels, 0, In, Out, kNarrow>(table, width, destExtent, line, lineStart, out);
    }
}

// Anything but 1 is handled as 3 channels, which relies on Checked() having refused other counts.
template <typename In, typename Out, Out (*kNarrow)(std::int32_t)>
void FilterAlong(int channels, const TapTable& table, int destExtent, const In* line, int lineStart, Out* out) {
    if (channels == 1) {
        FilterAlong<1, In, Out, kNarrow>(table, destExtent, line, lineStart, out);
    } else {
        FilterAlong<3, In, Out, kNarrow>(table, destExtent, line, lineStart, out);
    }
}

// The same taps for every sample: `lineAt(i)` is the line of tap i, and
// sample s of the result weighs sample s of each. Written for the
// vectoriser: one pass a tap over contiguous samples.
template <typename Out, Out (*kNarrow)(std::int32_t), typename LineAt>
void WeighLines(const std::vector<std::int16_t>& weights, LineAt lineAt, std::vector<std::int32_t>& sums, Out* out) {
    // The size of `sums` sets how many samples are made, so each line and `out` must have at least
    // that many, and `weights` at least one entry.
    const std::size_t samples = sums.size();
    std::int32_t* total = sums.data();
    const auto* first = lineAt(0);
    const std::int32_t firstWeight = weights[0];
    // The first tap assigns instead of adding, which is why totals left over from the previous row
    // need no clearing.
    for (std::size_t s = 0; s < samples; ++s) total[s] = firstWeight * Widen(first[s]);
    for (std::size_t i = 1; i < weights.size(); ++i) {
        const auto* line = lineAt(static_cast<int>(i));
        const std::int32_t weight = weights[i];
        for (std::size_t s = 0; s < samples; ++s) total[s] += weight * Widen(line[s]);
    }
    for (std::size_t s = 0; s < samples; ++s) out[s] = kNarrow(total[s]);
}

// A count of samples, equal to bytes for 8-bit data; it also sizes the 16-bit and 32-bit vectors.
std::size_t Bytes(int pixels, int channels) {
    return static_cast<std::size_t>(pixels) * static_cast<std::size_t>(channels);
}

// An empty rectangle counts as outside, so later code can rely on at least one pixel each way.
bool Contains(PixelSize outer, const PixelRect& inner) {
    return inner.x >= 0 && inner.y >= 0 && inner.width >= 1 && inner.height >= 1 && inner.right() <= outer.width &&
           inner.bottom() <= outer.height;
}

// Hands its argument back so that it can run in the initialiser of placement_, the first member: a
// bad placement throws before the filter tables are built from it.
const Placement& Checked(const Placement& placement, int channels) {
    if (channels != 1 && channels != 3) {
        throw LayoutError(std::to_string(channels) + " channels: the resampler takes 1 (grey) or 3 (RGB)");
    }
    const bool quarterTurn = placement.rotation == 0 || placement.rotation == 90 || placement.rotation == 180 ||
                             placement.rotation == 270;
    if (!quarterTurn || !Contains(placement.page, placement.destination) ||
        !Contains(placement.content, placement.source)) {
        throw LayoutError(
            "placement: rectangles outside the page or the content, or a rotation other than 0, 90, 180 or 270");
    }
    return placement;
}

}  // namespace

RowResampler::RowResampler(const Placement& placement, int channels)
    : placement_(Checked(placement, channels)),
      channels_(channels),
      across_(PageColumnAxis(placement), HalfTurned(placement)),
      down_(PageRowAxis(placement)) {
    const PixelRect& source = placement_.source;
    const std::size_t destRow = Bytes(placement_.destination.width, channels_);
    if (HoldsCrop()) {
        capacity_ = source.height;
        crop_.resize(Bytes(source.width, channels_) * static_cast<std::size_t>(source.height));
    } else {
        capacity_ = MaxWindow(down_);
        // Rows above the crop are not kept, so holding starts at its first row.
        heldFrom_ = source.y;
    }
    if (QuarterTurned(placement_)) {
        column_.resize(Bytes(source.height, channels_));
        sums_.resize(column_.size());
    } else {
        ringRows_ = MaxWindow(down_);
        // One past the crop's last row: nothing has been filtered yet.
        filteredFrom_ = source.bottom();
        lines_.resize(destRow * static_cast<std::size_t>(ringRows_));
        sums_.resize(destRow);
    }
    // Page row 0 may already lie in the destination, and NeedsSourceRow() would then read its
    // taps.
    PrepareRow();
}

std::uint64_t RowResampler::WorkingBytes(const Placement& placement, int channels) {
    Checked(placement, channels);
    const TapTable across(PageColumnAxis(placement));
    const AxisMapping down = PageRowAxis(placement);
    const PixelRect& source = placement.source;
    const auto destWidth = static_cast<std::uint64_t>(placement.destination.width);
    const auto ch = static_cast<std::uint64_t>(channels);
    // Small state (a row's taps while the tables are made, the allocator's
    // rounding), the column weights and the vertical taps of one row.
    constexpr std::uint64_t kSmallBytes = std::uint64_t{64} << 10;
    std::uint64_t bytes = kSmallBytes + destWidth * (sizeof(int) + static_cast<std::uint64_t>(across.width()) * sizeof(std::int16_t)) +
                          static_cast<std::uint64_t>(MaxWindow(down)) * sizeof(std::int16_t);
    // A 2480 x 3508 RGB crop turned a quarter has columns of 10524 bytes: 26,099,520 for the crop,
    // and 10524 x 6 = 63,144 for the weighed column and its sums.
    const std::uint64_t column = static_cast<std::uint64_t>(source.height) * ch;
    if (placement.rotation != 0) bytes += static_cast<std::uint64_t>(source.width) * column;  // the crop
    if (QuarterTurned(placement)) {
        bytes += column * (sizeof(std::int16_t) + sizeof(std::int32_t));
    } else {
        const std::uint64_t destRow = destWidth * ch;
        bytes += destRow * static_cast<std::uint64_t>(MaxWindow(down)) * sizeof(std::int16_t) + destRow * sizeof(std::int32_t);
    }
    return bytes + (static_cast<std::uint64_t>(placement.content.width) + static_cast<std::uint64_t>(placement.page.width)) * ch;
}

bool RowResampler::InDestination(int pageRow) const {
    return pageRow >= placement_.destination.y && pageRow < placement_.destination.bottom();
}

// Outside the destination rowTaps_ keeps its old value, so InDestination() has to be tested before
// it is used.
void RowResampler::PrepareRow() {
    if (InDestination(nextPageRow_)) {
        rowTaps_ = ComputeTaps(down_, PageRowTapIndex(placement_, nextPageRow_), rowWeights_);
    }
}

bool RowResampler::NeedsSourceRow() const {
    // Margin rows above and below the destination ask for nothing, so they can be produced without
    // reading the source.
    if (Done() || !InDestination(nextPageRow_)) return false;
    if (HoldsCrop()) return nextSourceRow_ < placement_.source.bottom();
    // With first 3 and count 4, rows 3 to 6 are weighed, so rows are asked for until
    // nextSourceRow_ is 7.
    return nextSourceRow_ < rowTaps_.first + rowTaps_.count;
}

int RowResampler::BufferedRows() const {
    // For a crop of rows 10 to 14, a nextSourceRow_ of 3 gives 0 rows held, 12 gives 2 and 15
    // gives 5.
    if (HoldsCrop()) return std::clamp(nextSourceRow_, placement_.source.y, placement_.source.bottom()) - placement_.source.y;
    // Before the crop is reached heldFrom_ is ahead of nextSourceRow_; the difference is negative
    // and counts as none.
    return std::max(0, nextSourceRow_ - heldFrom_);
}

void RowResampler::PushSourceRow(std::span<const std::uint8_t> row) {
    if (!NeedsSourceRow()) throw std::logic_error("RowResampler: a source row pushed that no page row needs yet");
    if (row.size() != Bytes(placement_.content.width, channels_)) {
        throw std::logic_error("RowResampler: a source row of the wrong length");
    }
    // Advanced before the early returns below, because a dropped row still uses up its index.
    const int index = nextSourceRow_++;
    const PixelRect& source = placement_.source;
    if (HoldsCrop()) {
        if (index < source.y) return;
        const std::uint8_t* in = row.data() + Bytes(source.x, channels_);
        if (!QuarterTurned(placement_)) {
            const std::size_t cropRow = Bytes(source.width, channels_);
            std::copy_n(in, cropRow, crop_.data() + cropRow * static_cast<std::size_t>(index - source.y));
            return;
        }
        // Stored column by column: each page row then reads whole columns.
        const std::size_t column = Bytes(source.height, channels_);
        // Crop pixel (x, y) starts at x * column + y * channels_, so one source row is spread out
        // a whole column apart.
        std::uint8_t* to = crop_.data() + Bytes(index - source.y, channels_);
        for (int x = 0; x < source.width; ++x, to += column) {
            for (int c = 0; c < channels_; ++c) to[c] = *in++;
        }
        return;
    }
    // Upright windows move down the source: rows before this page row's window serve no later one
    // either, and those still to come are dropped unfiltered.
    heldFrom_ = std::max(heldFrom_, rowTaps_.windowStart);
    if (index < heldFrom_) return;
    const std::size_t destRow = Bytes(placement_.destination.width, channels_);
    // Neighbouring rows take different slots: in a ring of 4, rows 3 to 6 use slots 3, 0, 1 and 2,
    // and row 7 replaces row 3.
    std::int16_t* line = lines_.data() + destRow * static_cast<std::size_t>(index % ringRows_);
    FilterAlong<std::uint8_t, std::int16_t, ToIntermediate>(channels_, across_, placement_.destination.width,
                                                            row.data(), 0, line);
}

void RowResampler::ProducePageRow(std::span<std::uint8_t> row) {
    if (Done()) throw std::logic_error("RowResampler: the page has no more rows");
    if (NeedsSourceRow()) throw std::logic_error("RowResampler: a page row asked for before its source rows");
    if (row.size() != Bytes(placement_.page.width, channels_)) {
        throw std::logic_error("RowResampler: a page row of the wrong length");
    }
    // Whitening the full width covers the margins beside the destination as well as the rows
    // outside it.
    std::fill(row.begin(), row.end(), kWhite);
    if (InDestination(nextPageRow_)) {
        std::uint8_t* out = row.data() + Bytes(placement_.destination.x, channels_);
        if (QuarterTurned(placement_)) {
            ProduceTurned(out);
        } else {
            // The ring must hold this row's whole window before ProduceUpright weighs it; upright
            // content got there through PushSourceRow.
            if (HoldsCrop()) FilterCropRowsUpTo(rowTaps_.first);
            ProduceUpright(out);
        }
    }
    // Moves on only once the row is made, since the calls above read the taps of the current one.
    ++nextPageRow_;
    PrepareRow();
}

void RowResampler::ProduceUpright(std::uint8_t* out) {
    const std::size_t destRow = sums_.size();
    WeighLines<std::uint8_t, ToSample>(
        rowWeights_,
        [&](int tap) { return lines_.data() + destRow * static_cast<std::size_t>((rowTaps_.first + tap) % ringRows_); },
        sums_, out);
}

void RowResampler::FilterCropRowsUpTo(int firstRow) {
    // Upside down the page rows' windows move up the crop, so the rows go
    // through the ring from the bottom, each filtered across once, and the
    // lines a page row weighs are the upright page's.
    const PixelRect& source = placement_.source;
    const std::size_t destRow = sums_.size();
    const std::size_t cropRow = Bytes(source.width, channels_);
    // For a crop ending at row 9 and a ring of 4, a first window from row 6 filters rows 9, 8, 7
    // and 6. The next, from row 5, filters row 5 alone, into slot 1 where row 9 was.
    for (; filteredFrom_ > firstRow; --filteredFrom_) {
        const int index = filteredFrom_ - 1;
        std::int16_t* line = lines_.data() + destRow * static_cast<std::size_t>(index % ringRows_);
        FilterAlong<std::uint8_t, std::int16_t, ToIntermediate>(
            channels_, across_, placement_.destination.width,
            crop_.data() + cropRow * static_cast<std::size_t>(index - source.y), source.x, line);
    }
}

void RowResampler::ProduceTurned(std::uint8_t* out) {
    // The page row lies along source columns: weigh them into one column,
    // then filter along it.
    const PixelRect& source = placement_.source;
    const std::size_t column = column_.size();
    // The passes swap places compared with upright content: the page's vertical filter runs first,
    // on 8-bit samples, so it is the one that narrows to the intermediate form.
    WeighLines<std::int16_t, ToIntermediate>(
        rowWeights_,
        [&](int tap) { return crop_.data() + column * static_cast<std::size_t>(rowTaps_.first - source.x + tap); },
        sums_, column_.data());
    // column_ begins at the crop's first row, and across_ indexes source rows here, hence source.y
    // as the start.
    FilterAlong<std::int16_t, std::uint8_t, ToSample>(channels_, across_, placement_.destination.width,
                                                      column_.data(), source.y, out);
}

void ResamplePage(RowResampler& resampler, const std::function<void(std::span<std::uint8_t>)>& readSourceRow,
                  const std::function<void(std::span<const std::uint8_t>)>& takePageRow) {
    const Placement& placement = resampler.placement();
    std::vector<std::uint8_t> sourceRow(Bytes(placement.content.width, resampler.channels()));
    std::vector<std::uint8_t> pageRow(Bytes(placement.page.width, resampler.channels()));
    // Reading stops with the last row the page needs, so source rows below it are left unread.
    while (!resampler.Done()) {
        while (resampler.NeedsSourceRow()) {
            // Both buffers are reused: the reader must fill the whole row each time, and
            // takePageRow must copy what it wants to keep.
            readSourceRow(sourceRow);
            resampler.PushSourceRow(sourceRow);
        }
        resampler.ProducePageRow(pageRow);
        takePageRow(pageRow);
    }
}

}  // namespace inkband::host
