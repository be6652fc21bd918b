// Drives one print job through the module's exports, as a driver's host
// does: one page per image, one raster row per image row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "image/rgb_image.h"
#include "modes/print_mode.h"
#include "print/halftone.h"

namespace inkband::host {

struct PrintSettings {
    ModeCodes codes;
    int resolution = 600;  // 300: 8 rows per band, 600: 16, otherwise 1
    bool variant = false;  // the setup block's variant flag
    DitherKind dither = DitherKind::Diffusion;
};

// Sees the job as it goes; every method does nothing unless overridden.
class PrintObserver {
public:
    virtual ~PrintObserver() = default;
    virtual void OnPageStart(int /*page*/, int /*width*/, int /*height*/) {}
    // The halftoned levels of one input plane's row, before the module may
    // rewrite the packed row in place.
    virtual void OnPlaneRow(int /*page*/, int /*row*/, int /*plane*/, const std::uint8_t* /*levels*/, int /*width*/) {}
    virtual void OnRowDone(int /*page*/, int /*row*/) {}
    virtual void OnPageEnd(int /*page*/, std::size_t /*bytes*/) {}
};

// Receives the command stream, segment by segment, in order.
using ByteSink = std::function<void(const std::uint8_t*, std::size_t)>;

// The mode the settings select, checked against the pages: throws HostError
// (kExitBadMode) for a mode without layout and (kExitTooWide) for a page the
// mode cannot carry.
ModeDescription CheckJob(const PrintSettings& settings, const std::vector<RgbImage>& pages);

// Prints the pages; throws HostError (kExitModuleError) naming the call and
// result when the module answers with anything but success.
void RunPrintJob(const PrintSettings& settings, const std::vector<RgbImage>& pages, const ByteSink& sink,
                 PrintObserver* observer = nullptr);

}  // namespace inkband::host
