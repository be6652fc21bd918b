#include "app/inspect_command.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app/reported_errors.h"
#include "decode/stream_decoder.h"
#include "image/png_file.h"
#include "inkband/host_error.h"
#include "inspect/plane_reconstruction.h"
#include "inspect/preview.h"
#include "inspect/stream_summary.h"
#include "layout/page_geometry.h"
#include "layout/paper_size.h"
#include "modes/print_mode.h"

namespace inkband::cli {
namespace {

// A row of the stream is at most 32767 pixels; the height bounds the
// preview's memory.
constexpr int kMaxPreviewWidth = 32767;
constexpr int kMaxPreviewHeight = 1 << 20;

std::vector<std::uint8_t> ReadStream(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw host::HostError(host::kExitIo, "cannot open stream '" + path + "': " + std::strerror(errno));
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw host::HostError(host::kExitIo, "cannot read stream '" + path + "'");
    return bytes;
}

std::string LetterList(const std::vector<std::uint8_t>& letters) {
    std::string text;
    for (const std::uint8_t letter : letters) text += (text.empty() ? "" : " ") + host::LetterName(letter);
    return text;
}

// The printer's resolution, as the page's rows per band tell it.
int StreamResolution(const InspectOptions& options, const decode::DecodedPage& page) {
    if (options.resolution) return *options.resolution;
    if (page.rowsPerBand == 16) return 600;
    if (page.rowsPerBand == 8) return 300;
    throw host::HostError(host::kExitUsage, "page " + std::to_string(options.page) + " is sent " +
                                                std::to_string(page.rowsPerBand) +
                                                " row(s) per band, which does not tell its resolution; give --resolution");
}

// The canvas: the whole paper, the size asked for, or up to the ink.
host::PixelSize PreviewSize(const InspectOptions& options, const decode::DecodedPage& page, const host::InkExtent& ink) {
    if (options.paper.empty()) return {options.width.value_or(ink.width), options.height.value_or(ink.height)};
    // A job onto paper prints the whole sheet as its page, margins included:
    // row 0 of the stream is the paper's top edge, pixel 0 its left edge.
    const int dpi = StreamResolution(options, page);
    const host::PixelSize paper = Reporting([&] {
        return host::ComputePageGeometry(host::ParsePaperSize(options.paper), host::Margins{}, host::Resolution{dpi, dpi})
            .page;
    });
    if (paper.width > kMaxPreviewWidth || paper.height > kMaxPreviewHeight) {
        throw host::HostError(host::kExitUsage, "the " + options.paper + " paper at " + std::to_string(dpi) + " dpi is " +
                                                    std::to_string(paper.width) + " x " + std::to_string(paper.height) +
                                                    " pixels, more than a preview takes (" +
                                                    std::to_string(kMaxPreviewWidth) + " x " +
                                                    std::to_string(kMaxPreviewHeight) + ")");
    }
    if ((ink.width > paper.width || ink.height > paper.height) && options.verbosity != Verbosity::Quiet) {
        std::fprintf(stderr,
                     "inkband: warning: the ink of page %d reaches %d x %d pixels, past the %s paper (%d x %d at %d "
                     "dpi); the preview leaves it out\n",
                     options.page, ink.width, ink.height, options.paper.c_str(), paper.width, paper.height, dpi);
    }
    return paper;
}

void WritePreview(const InspectOptions& options, const decode::DecodedPage& page) {
    const host::ModeDescription mode = host::PrintableMode(ResolveModeCodes(options.mode));
    const host::InkExtent ink = host::PageInkExtent(page, mode);
    const host::PixelSize canvas = PreviewSize(options, page, ink);
    const int width = canvas.width;
    const int height = canvas.height;
    if (width <= 0 || height <= 0) {
        throw host::HostError(host::kExitUsage, "page " + std::to_string(options.page) +
                                       " carries no ink; give --width and --height for a blank preview");
    }

    const host::ReconstructedPage rebuilt = host::ReconstructPage(page, mode, width, height);
    if (!rebuilt.foreignLetters.empty()) {
        throw host::HostError(host::kExitBadMode, "the stream sends planes " + LetterList(rebuilt.foreignLetters) +
                                         " that layout " + std::to_string(mode.layout) + " (planes " +
                                         host::OutputLetterList(mode) + ") does not have; give the mode it was printed with");
    }
    if (options.verbosity != Verbosity::Quiet && (rebuilt.invalidPackedBytes != 0 || rebuilt.unmatchedCodePairs != 0)) {
        std::fprintf(stderr, "inkband: warning: %zu packed bytes no three-level pixels make, %zu pixels whose codes no level gives (shown blank)\n",
                     rebuilt.invalidPackedBytes, rebuilt.unmatchedCodePairs);
    }

    host::Preview preview;
    host::LevelImage planeValues;
    if (options.plane) {
        if (*options.plane < 0 || *options.plane >= static_cast<int>(mode.outputs.size())) {
            throw host::HostError(host::kExitUsage, "--plane " + std::to_string(*options.plane) + " is not a plane of layout " +
                                           std::to_string(mode.layout) + " (planes 0 to " +
                                           std::to_string(mode.outputs.size() - 1) + ": " + host::OutputLetterList(mode) + ")");
        }
        const host::OutputPlane& plane = mode.outputs[static_cast<std::size_t>(*options.plane)];
        planeValues = host::OutputPlaneValues(page, plane, width, height);
        preview = host::PlanePreview(planeValues, host::MaxPlaneValue(plane));
    } else {
        preview = host::ColourPreview(rebuilt, mode);
    }
    host::WritePngRows(options.png, preview.width, preview.height, preview.channels, preview.renderRow);
    if (options.verbosity != Verbosity::Quiet) {
        std::printf("preview of page %d (%s) written to %s: %d x %d pixels\n", options.page,
                    options.plane ? ("plane " + std::to_string(*options.plane) + " " +
                                     host::LetterName(mode.outputs[static_cast<std::size_t>(*options.plane)].letter))
                                        .c_str()
                                  : "colour",
                    options.png.c_str(), preview.width, preview.height);
    }
}

}  // namespace

CLI::App* AddInspectCommand(CLI::App& app, InspectOptions& options) {
    CLI::App* command = app.add_subcommand(
        "inspect", "Validate and summarise a command stream; optionally render what the printer would print");
    command->add_option("stream", options.input, "The command stream to inspect")->required();
    auto* png = command->add_option("--png", options.png,
                                    "Write a colour preview of the decoded page (needs the mode the stream was printed with)");
    command->add_option("--plane", options.plane, "Preview output plane N (0 is the first) in grey instead")->needs(png);
    command->add_option("--page", options.page, "Page to preview, from 1")->capture_default_str()->check(CLI::PositiveNumber);
    auto* width = command->add_option("--width", options.width, "Preview width in pixels (default: up to the rightmost ink)")
        ->check(CLI::Range(1, kMaxPreviewWidth));
    auto* height = command->add_option("--height", options.height, "Preview height in pixels (default: down to the last inked row)")
        ->check(CLI::Range(1, kMaxPreviewHeight));
    auto* paper = command->add_option("--paper", options.paper,
                                      "Preview the whole sheet the page was printed onto (as print --paper: a4, letter, "
                                      "..., WIDTHxHEIGHTmm), white where nothing was printed")
                      ->needs(png)
                      ->excludes(width)
                      ->excludes(height);
    command->add_option("--resolution", options.resolution,
                        "Dots per inch of the stream, for --paper (default: 600 or 300, from the rows per band)")
        ->check(CLI::Range(1, host::kMaxDpi))
        ->needs(paper);
    AddModeOptions(*command, options.mode);
    auto* quiet = command->add_flag_callback("-q,--quiet", [&options] { options.verbosity = Verbosity::Quiet; },
                                             "Print nothing but errors");
    command->add_flag_callback("-v,--verbose", [&options] { options.verbosity = Verbosity::Verbose; },
                               "Also name every decoded plane list")
        ->excludes(quiet);
    return command;
}

void RunInspectCommand(const InspectOptions& options) {
    const std::vector<std::uint8_t> stream = ReadStream(options.input);
    const decode::StreamDecodeResult result = decode::DecodeStream(stream);
    if (options.verbosity != Verbosity::Quiet) std::fputs(host::FormatSummary(result, options.input).c_str(), stdout);
    if (options.verbosity == Verbosity::Verbose) {
        for (std::size_t p = 0; p < result.pages.size(); ++p) {
            for (const decode::PlaneListRecord& list : result.pages[p].planeLists) {
                std::printf("page %zu: plane list %s at byte %zu, band %lld\n", p + 1, LetterList(list.letters).c_str(),
                            list.offset, static_cast<long long>(list.band));
            }
        }
    }
    std::fflush(stdout);
    if (!result.ok()) throw host::HostError(host::kExitBadStream, host::FormatFault(*result.fault));
    if (options.png.empty()) return;
    if (options.page > static_cast<int>(result.pages.size())) {
        throw host::HostError(host::kExitUsage, "the stream has " + std::to_string(result.pages.size()) + " page(s); no page " +
                                       std::to_string(options.page));
    }
    WritePreview(options, result.pages[static_cast<std::size_t>(options.page - 1)]);
}

}  // namespace inkband::cli
