// The ink figures of a stream's first page, counted by the host's coverage
// straight from the stream file, for the web test to hold the app's bars to:
//   inkband_page_ink_figures STREAM PRESET WIDTH HEIGHT
// prints one line a plane: NAME INKED INK (17 significant digits).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "decode/stream_decoder.h"
#include "inspect/ink_coverage.h"
#include "inspect/plane_reconstruction.h"
#include "inkband/print_settings.h"
#include "modes/print_mode.h"

int main(int argc, char* argv[]) {
    using namespace inkband;
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s STREAM PRESET WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> stream{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const decode::StreamDecodeResult decoded = decode::DecodeStream(stream);
    if (!decoded.ok() || decoded.pages.empty()) {
        std::fprintf(stderr, "%s: not a valid stream\n", argv[1]);
        return 1;
    }
    const host::ModeDescription mode = host::PrintableMode(host::PresetCodes(argv[2]));
    const host::ReconstructedPage page =
        host::ReconstructPage(decoded.pages.front(), mode, std::atoi(argv[3]), std::atoi(argv[4]));
    for (const host::PlaneCoverage& plane : host::MeasurePageCoverage(page, mode).planes) {
        std::printf("%s %.17g %.17g\n", host::LetterName(plane.letter).c_str(), plane.inkedShare, plane.inkShare);
    }
    return 0;
}
