// A page's preview and ink figures, made from the page's stream as the
// printer got it: decoded, its planes rebuilt on the page's canvas a strip of
// rows at a time, rendered in the colours the printer lays down and shrunk
// by a whole factor (see inspect/scaled_preview.h) so that its longer side
// is at most `longestSide` pixels; the figures are of the full page.
#pragma once

#include <atomic>
#include <string>

#include "inkband/plane_reconstruction.h"
#include "previews/job_ink.h"
#include "previews/preview_queue.h"

namespace inkband::printer_app {

// The longest side of a stored preview, in pixels.
inline constexpr int kPreviewLongestSide = 1000;

// Writes the PNG (whole or not at all) and returns the page's figures; the
// planes are rebuilt about `stripPixels` pixels a plane at a time (rounded
// to whole blocks of the scale). Throws host::HostError: a stream that is
// not exactly one valid page, ink the mode does not have, a file that
// cannot be written. Once `stop` is set (the server stopping), the rows
// stop and host::HostError is thrown.
PageInk RenderPagePreview(const SentPage& page, const std::string& pngPath, int longestSide = kPreviewLongestSide,
                          int stripPixels = host::kStripPixels, const std::atomic<bool>* stop = nullptr);

// The page's figures alone, with no PNG (previews off, or the renderer
// busy): its planes rebuilt and measured a strip at a time as above. Throws
// as RenderPagePreview does.
PageInk MeasurePageInk(const SentPage& page);

}  // namespace inkband::printer_app
