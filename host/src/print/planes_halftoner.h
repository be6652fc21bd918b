// Halftones up to four planes of a row together, one vector lane a plane.
//
// Error diffusion runs serpentine (see PlaneHalftoner::DiffuseAlong): each
// pixel of a plane waits for the one before it in one chain through the
// whole page, so one plane's work cannot be split. The planes, though, are
// chains of their own that go the same way along the same row at the same
// time, and here up to four of them take one step together per pixel, the
// same integer steps in every lane. The bytes are those of PlaneHalftoner
// plane by plane. A group of one plane keeps one lane a cell, so that it
// carries and scans a quarter of the cells. (A layout of more planes has several halftoners, which
// may run side by side.)
//
// Paper white costs (almost) nothing: where a row's coverage is 0 on every
// plane, the carried error is 0 and nothing is carried along the row, every
// step would leave level 0 and error 0, so those pixels are passed over in
// bulk (as blank runs). Error is conserved: small errors left under ink
// keep moving through the white below (an error of 1 goes to the pixel
// below behind, row after row), and those pixels are worked one by one.
#pragma once

#include <cstdint>
#include <vector>

#include "inkband/print_settings.h"
#include "print/ink_model.h"
#include "print/separated_row.h"

namespace inkband::host {

class PlanesHalftoner {
public:
    // The separator's planes firstPlane to firstPlane + planes - 1 (1 to 4
    // of them); `levels`: every plane's level count (at most 16).
    PlanesHalftoner(DitherKind kind, const Separator& separator, const std::vector<int>& levels, std::size_t firstPlane,
                    std::size_t planes, int width);

    // Halftones row y of the page: plane p's `width` levels into
    // planeLevels[p], and `blank` to the runs where every plane is 0 (in
    // order, apart). With error diffusion, rows must come in order from the
    // top.
    void HalftoneRow(int y, const SeparatedRow& row, std::uint8_t* const* planeLevels,
                     std::vector<PixelRun>& blank);
    bool CarriesError() const { return kind_ == DitherKind::Diffusion; }
    // HalftoneRow when nothing is carried: rows in any order, from several
    // threads at once.
    void HalftoneOrderedRow(int y, const SeparatedRow& row, std::uint8_t* const* planeLevels,
                            std::vector<PixelRun>& blank) const;

private:
    class CoverageOf;
    template <int kStep, std::size_t kLanes>
    void DiffuseRow(const SeparatedRow& row, std::vector<PixelRun>& blank);
    // The levels of the row just diffused, from levels_ into each plane's.
    void SpreadLevels(const std::vector<PixelRun>& blank, std::uint8_t* const* planeLevels) const;

    const DitherKind kind_;
    const int width_;
    std::size_t planes_ = 0;
    std::size_t lanes_ = 0;  // lanes a cell of error_ and a pixel of levels_: 1 or 4
    std::int32_t tops_[4] = {};  // per lane: levels - 1 (0 past the planes)
    // Per lane: its plane's coverage times (levels - 1), that is in
    // 1 / kFullCoverage of a level, by the amount of its channel (0 past the
    // planes); and that channel.
    std::uint16_t scaled_[4][256] = {};
    std::size_t channel_[4] = {};
    // Error carried into the next row, in 1 / kFullCoverage of a level: cell
    // x + 1 (one spare at either end) of each lane, lanes side by side.
    std::vector<std::int32_t> error_;
    // Per 64 cells: whether the row before wrote anything there other than
    // error 0, and the same being gathered for the row after. Elsewhere the
    // cells are 0 without looking.
    std::vector<std::uint8_t> touched_;
    std::vector<std::uint8_t> touching_;
    // The levels of the row being diffused, lanes_ a pixel, in 32 bits as
    // they are worked out (narrowing them costs more than the room saves).
    std::vector<std::int32_t> levels_;
};

}  // namespace inkband::host
