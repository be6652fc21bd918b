// The printer's test page: a frame, bars of the inks' primaries and
// secondaries, and a grey ramp, drawn as an RGB image that the raster path
// prints like any photo.
#pragma once

#include <string>

namespace inkband::printer_app {

// The test page is 8 x 10 inches at this resolution; printing fits it to the paper.
inline constexpr int kTestPageDpi = 75;

// Writes the test page as a PNG file; throws host::HostError (kExitIo).
void WriteTestPage(const std::string& path);

}  // namespace inkband::printer_app
