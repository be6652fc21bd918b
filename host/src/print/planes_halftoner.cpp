#include "print/planes_halftoner.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "inkband/host_error.h"
#include "print/halftone.h"
#include "print/ink_model.h"
#include "print/lane_vectors.h"

namespace inkband::host {
namespace {

constexpr int kBlockBits = 6;  // cells per entry of touched_: 64
// Shorter runs passed over are written as level 0 rather than listed: the
// builders of plane lines would pay more for the run than for the pixels.
constexpr int kShortestBlankRun = 16;

std::size_t BlockOf(int cell) { return static_cast<std::size_t>(cell) >> kBlockBits; }

}  // namespace

PlanesHalftoner::PlanesHalftoner(DitherKind kind, const Separator& separator, const std::vector<int>& levels,
                                 std::size_t firstPlane, std::size_t planes, int width)
    : kind_(kind), width_(width) {
    for (std::size_t lane = 0; lane < std::min(planes, kGroupLanes) && firstPlane + lane < levels.size(); ++lane) {
        const std::size_t plane = firstPlane + lane;
        if (levels[plane] > 16) throw HostError(kExitFailure, "the halftoner takes at most 16 levels a plane");
        tops_[lane] = std::max(levels[plane] - 1, 1);
        const TierTable& table = separator.table(plane);
        for (std::size_t amount = 0; amount < table.size(); ++amount) {
            scaled_[lane][amount] = static_cast<std::uint16_t>(table[amount] * tops_[lane]);
        }
        channel_[lane] = static_cast<std::size_t>(separator.roles()[plane].channel);
        planes_ = lane + 1;
    }
    // One plane in one lane: a quarter of the cells to carry and scan, and
    // plain registers. (Two lanes of 32 bits are slower than four here.)
    lanes_ = planes_ <= 1 ? 1 : kGroupLanes;
    if (kind_ == DitherKind::Diffusion) {
        error_.assign((static_cast<std::size_t>(width) + 2) * lanes_, 0);
        touched_.assign(BlockOf(width + 1) + 1, 0);
        touching_ = touched_;
        levels_.assign(static_cast<std::size_t>(width) * lanes_, 0);
    }
}

// Each lane's coverage of pixel x from the pixel's channel amounts, its
// tables and channels held in registers for the loop.
class PlanesHalftoner::CoverageOf {
public:
    CoverageOf(const PlanesHalftoner& halftoner, const SeparatedRow& row)
        : amounts_(row.amounts.data()),
          t0_(halftoner.scaled_[0]), t1_(halftoner.scaled_[1]), t2_(halftoner.scaled_[2]), t3_(halftoner.scaled_[3]),
          c0_(halftoner.channel_[0]), c1_(halftoner.channel_[1]), c2_(halftoner.channel_[2]), c3_(halftoner.channel_[3]) {}

    template <typename Vector>
    void operator()(Vector& coverage, int x) const {
        const std::uint8_t* amounts = amounts_ + static_cast<std::size_t>(x) * 4;
        if constexpr (sizeof coverage == 4) {
            coverage = Vector{t0_[amounts[c0_]]};
        } else {
            coverage = Vector{t0_[amounts[c0_]], t1_[amounts[c1_]], t2_[amounts[c2_]], t3_[amounts[c3_]]};
        }
    }

private:
    const std::uint8_t* amounts_;
    const std::uint16_t *t0_, *t1_, *t2_, *t3_;
    std::size_t c0_, c1_, c2_, c3_;
};

void PlanesHalftoner::HalftoneRow(int y, const SeparatedRow& row, std::uint8_t* const* planeLevels,
                                  std::vector<PixelRun>& blank) {
    if (kind_ == DitherKind::Ordered) return HalftoneOrderedRow(y, row, planeLevels, blank);
    const bool forward = (y & 1) == 0;
    if (lanes_ == 1) {
        forward ? DiffuseRow<1, 1>(row, blank) : DiffuseRow<-1, 1>(row, blank);
    } else {
        forward ? DiffuseRow<1, kGroupLanes>(row, blank) : DiffuseRow<-1, kGroupLanes>(row, blank);
    }
    SpreadLevels(blank, planeLevels);
}

void PlanesHalftoner::SpreadLevels(const std::vector<PixelRun>& blank, std::uint8_t* const* planeLevels) const {
    for (std::size_t plane = 0; plane < planes_; ++plane) {
        const std::int32_t* const in = levels_.data() + plane;
        std::uint8_t* const out = planeLevels[plane];
        int x = 0;
        const auto spread = [&](int end) {
            for (; x < end; ++x) out[x] = static_cast<std::uint8_t>(in[static_cast<std::size_t>(x) * lanes_]);
        };
        for (const PixelRun& run : blank) {
            spread(run.begin);
            std::memset(out + run.begin, 0, static_cast<std::size_t>(run.end - run.begin));
            x = run.end;
        }
        spread(width_);
    }
}

// As PlaneHalftoner::OrderedRow in every lane; white runs are blank.
void PlanesHalftoner::HalftoneOrderedRow(int y, const SeparatedRow& row, std::uint8_t* const* planeLevels,
                                         std::vector<PixelRun>& blank) const {
    const std::array<std::int32_t, 8>& thresholds = OrderedThresholdTable()[static_cast<std::size_t>(y & 7)];
    Int4 top;
    std::memcpy(&top, tops_, sizeof top);
    const CoverageOf coverageOf(*this, row);
    const auto halftone = [&](int begin, int end) {
        for (int x = begin; x < end; ++x) {
            Int4 level;
            coverageOf(level, x);
            level = (level + thresholds[static_cast<std::size_t>(x & 7)]) >> kCoverageBits;
            const Int4 over = level > top;
            level = (level & ~over) | (top & over);
            for (std::size_t plane = 0; plane < planes_; ++plane) {
                planeLevels[plane][x] = static_cast<std::uint8_t>(level[plane]);
            }
        }
    };
    int x = 0;
    for (const PixelRun& run : row.white) {
        halftone(x, run.begin);
        for (std::size_t plane = 0; plane < planes_; ++plane) {
            std::memset(planeLevels[plane] + run.begin, 0, static_cast<std::size_t>(run.end - run.begin));
        }
        x = run.end;
    }
    halftone(x, width_);
    blank = row.white;
}

// PlaneHalftoner::DiffuseAlong<kStep> in every lane at once, the same
// integer steps; see there for the shares and the cells.
template <int kStep, std::size_t kLanes>
void PlanesHalftoner::DiffuseRow(const SeparatedRow& row, std::vector<PixelRun>& blank) {
    using Cell = Lanes<kLanes>;  // a cell: one lane a plane
    constexpr std::size_t kStride = kLanes;
    constexpr std::int32_t kOneLevel = kFullCoverage;
    constexpr std::int32_t kHalfLevel = kOneLevel / 2;
    std::int32_t* const error = error_.data();
    std::int32_t* const levels = levels_.data();
    const CoverageOf coverageOf(*this, row);
    const auto cellAt = [error](int cell) { return error + static_cast<std::size_t>(cell) * kStride; };
    Cell top;
    std::memcpy(&top, tops_, sizeof top);  // the first kLanes
    const Cell highest = (top << kCoverageBits) + (kOneLevel - 1);  // the most that still rounds to the top level
    const Cell zero{};
    // What the pixels so far have shared out to the pixel and the ones
    // after it. Loops copy it into a local of their own, which the stores
    // into the cells cannot reach, so that it stays in registers.
    struct Shares {
        Cell ahead{};       // 7/16 from the pixel before
        Cell belowHere{};   // what the row below has so far at the pixel
        Cell belowAhead{};  // ... at the next pixel
    };
    Shares shares;

    // Pixel x's error e shared out: 7/16 ahead, the rest to the row below.
    const auto carry = [cellAt](Shares& to, const Cell& e, int x) {
        to.ahead = (e * 7 + 8) >> 4;
        const Cell e1 = (e + 8) >> 4;
        const Cell e5 = (e * 5 + 8) >> 4;
        StoreLanes(cellAt(x + 1 - kStep), to.belowHere + (e - to.ahead - e5 - e1));
        to.belowHere = to.belowAhead + e5;
        to.belowAhead = e1;
    };
    // One pixel; a white one has coverage 0 and its lanes are not read.
    const auto step = [&](Shares& carried, int x, auto white) {
        Cell wanted;
        LoadLanes(wanted, cellAt(x + 1));
        if constexpr (!decltype(white)::value) {
            Cell covers;
            coverageOf(covers, x);
            wanted += covers;
        }
        wanted += carried.ahead;
        const Cell rounded = wanted + kHalfLevel;
        const Cell over = rounded > highest;
        const Cell lowest = (rounded >> kCoverageBits) & ~(rounded < zero);
        const Cell level = (lowest & ~over) | (top & over);
        StoreLanes(levels + static_cast<std::size_t>(x) * kStride, level);
        carry(carried, wanted - (level << kCoverageBits), x);
    };
    const auto touch = [this](int firstCell, int lastCell) {
        std::fill(touching_.begin() + static_cast<std::ptrdiff_t>(BlockOf(firstCell)),
                  touching_.begin() + static_cast<std::ptrdiff_t>(BlockOf(lastCell)) + 1, std::uint8_t{1});
    };
    // Pixels [begin, end) of coverage, worked in the row's direction.
    const auto inked = [&](int begin, int end) {
        if (begin >= end) return;
        touch(begin, end + 1);
        Shares carried = shares;
        if constexpr (kStep > 0) {
            for (int x = begin; x < end; ++x) step(carried, x, std::false_type{});
        } else {
            for (int x = end - 1; x >= begin; --x) step(carried, x, std::false_type{});
        }
        shares = carried;
    };
    // From x towards `stop` (excluded): the first pixel whose carried error
    // is not 0 in some lane, or `stop`.
    const auto nextCarried = [&](int x, int stop) {
        while (x != stop) {
            const int cell = x + 1;
            if (touched_[BlockOf(cell)] == 0) {
                // The whole block is 0: on to the next one.
                const int next = kStep > 0 ? static_cast<int>((BlockOf(cell) + 1) << kBlockBits) - 1
                                           : static_cast<int>(BlockOf(cell) << kBlockBits) - 2;
                x = kStep > 0 ? std::min(next, stop) : std::max(next, stop);
                continue;
            }
            Cell carried;
            LoadLanes(carried, cellAt(cell));
            if (!AllLanesZero(carried)) return x;
            x += kStep;
        }
        return stop;
    };
    // Pixels of level 0 in every lane, from `from` up to `to` (excluded) in
    // the row's direction.
    const auto levelZero = [&](int from, int to) {
        const int begin = kStep > 0 ? from : to + 1;
        const int end = kStep > 0 ? to : from + 1;
        if (end - begin >= kShortestBlankRun) {
            blank.push_back({begin, end});
        } else if (end > begin) {
            std::fill(levels + static_cast<std::size_t>(begin) * kStride, levels + static_cast<std::size_t>(end) * kStride, 0);
        }
    };
    // A white run [begin, end), in the row's direction. Where nothing is
    // carried, pixels are passed over; where error is, it goes on being
    // shared out, and while it stays under half a level in every lane the
    // levels stay 0, so those pixels are blank as well.
    const auto white = [&](int begin, int end) {
        int x = kStep > 0 ? begin : end - 1;
        const int stop = kStep > 0 ? end : begin - 1;
        int blankFrom = x;
        while (x != stop) {
            if (AllLanesZero(shares.ahead | shares.belowHere | shares.belowAhead)) {
                // What this pixel would write behind it; the pixels after it
                // would write 0 over cells that are 0 already.
                StoreLanes(cellAt(x + 1 - kStep), zero);
                x = nextCarried(x, stop);
                if (x == stop) break;
            }
            // Error carried: worked out pixel by pixel up to the next
            // multiple of 64, before nothing carried is looked for again.
            // Below text the error left by the ink spreads into nearly
            // every cell of the white, cells of 0 and not alternate, so a
            // look sooner seldom finds a stretch to pass over and costs
            // more in mispredicted branches than it saves.
            const int from = x;
            Shares carried = shares;
            do {
                Cell wanted;
                LoadLanes(wanted, cellAt(x + 1));
                wanted += carried.ahead;
                if (AllLanesZero(wanted > kHalfLevel - 1)) {
                    carry(carried, wanted, x);  // level 0: the error is all that is wanted
                } else {
                    levelZero(blankFrom, x);
                    step(carried, x, std::true_type{});
                    blankFrom = x + kStep;
                }
                x += kStep;
            } while (x != stop && (x & 63) != 0);
            shares = carried;
            // Pixel q writes cell q + 1 - kStep.
            touch(std::min(from, x - kStep), std::max(from, x - kStep) + 2);
        }
        levelZero(blankFrom, stop);
    };

    blank.clear();
    if constexpr (kStep > 0) {
        int x = 0;
        for (const PixelRun& run : row.white) {
            inked(x, run.begin);
            white(run.begin, run.end);
            x = run.end;
        }
        inked(x, width_);
    } else {
        int x = width_;
        for (auto run = row.white.rbegin(); run != row.white.rend(); ++run) {
            inked(run->end, x);
            white(run->begin, run->end);
            x = run->begin;
        }
        inked(0, x);
        std::reverse(blank.begin(), blank.end());
    }
    // The last pixel; the spare cell past it takes nothing.
    const int last = kStep > 0 ? width_ : 1;
    StoreLanes(cellAt(last), shares.belowHere);
    if (!AllLanesZero(shares.belowHere)) touch(last, last);
    touched_.swap(touching_);
    std::fill(touching_.begin(), touching_.end(), std::uint8_t{0});
}

}  // namespace inkband::host
