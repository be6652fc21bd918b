/*
 * Decodes a command stream, works out which print mode it came from, measures ink coverage and
 * prints a summary, then optionally renders one page as PNG. AddInspectCommand binds the command
 * line to an InspectOptions, which RunInspectCommand later reads. The findings gathered on the way
 * feed both the summary and the preview: coverage and preview need a settled mode, and both take
 * their canvas from PageCanvas. A stream fault or a mode that cannot fit is thrown only after the
 * summary is out, so the user still sees what was decoded.
 */
#include "app/inspect_command.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app/reported_errors.h"
#include "inkband/decode/stream_decoder.h"
#include "inkband/png_writer.h"
#include "inkband/host_error.h"
#include "inkband/page_coverage.h"
#include "inkband/plane_reconstruction.h"
#include "inkband/preview.h"
#include "inkband/print_modes.h"
#include "inkband/stream_inspection.h"
#include "layout/page_geometry.h"
#include "layout/paper_size.h"

namespace inkband::cli {
namespace {

// The height bounds the preview's memory.
constexpr int kMaxPreviewWidth = host::kWidestStreamLine;
// Limits both the --height option and the sheet sizes that PaperCanvas computes: 1,048,576 rows.
constexpr int kMaxPreviewHeight = 1 << 20;

std::vector<std::uint8_t> ReadStream(const std::string& path) {
    // Binary mode keeps the bytes as they are; text mode would translate line endings on Windows
    // and shift the offsets in the stream.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw host::HostError(host::kExitIo, "cannot open stream '" + path + "': " + std::strerror(errno));
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw host::HostError(host::kExitIo, "cannot read stream '" + path + "'");
    return bytes;
}

bool Quiet(const InspectOptions& options) { return options.verbosity == Verbosity::Quiet; }

// The printer's resolution, as the page's rows per band tell it.
int StreamResolution(const InspectOptions& options, const decode::DecodedPage& page, int number) {
    // An explicit --resolution wins. Otherwise 16 rows per band mean 600 dpi and 8 mean 300; other
    // band heights are refused, because a guess would give the wrong sheet size in pixels.
    if (options.resolution) return *options.resolution;
    if (page.rowsPerBand == 16) return 600;
    if (page.rowsPerBand == 8) return 300;
    throw host::HostError(host::kExitUsage, "page " + std::to_string(number) + " is sent " +
                                                std::to_string(page.rowsPerBand) +
                                                " row(s) per band, which does not tell its resolution; give --resolution");
}

// The sheet of page `number` (from 1) in printer pixels, for --paper. A job
// onto paper prints the whole sheet as its page, margins included: row 0 of
// the stream is the paper's top edge, pixel 0 its left edge.
host::PixelSize PaperCanvas(const InspectOptions& options, const decode::DecodedPage& page, int number) {
    // The resolution is settled per page, so pages with different band heights in one stream get
    // different pixel sizes for the same paper.
    const int dpi = StreamResolution(options, page, number);
    const host::PixelSize paper = Reporting([&] {
        return host::ComputePageGeometry(host::ParsePaperSize(options.paper), host::Margins{}, host::Resolution{dpi, dpi})
            .page;
    });
    // The option ranges cover only --width and --height, so a sheet derived from --paper and the
    // dpi has to be checked against the same limits here.
    if (paper.width > kMaxPreviewWidth || paper.height > kMaxPreviewHeight) {
        throw host::HostError(host::kExitUsage, "the " + options.paper + " paper at " + std::to_string(dpi) + " dpi is " +
                                                    std::to_string(paper.width) + " x " + std::to_string(paper.height) +
                                                    " pixels, more than a preview takes (" +
                                                    std::to_string(kMaxPreviewWidth) + " x " +
                                                    std::to_string(kMaxPreviewHeight) + ")");
    }
    return paper;
}

// The canvas of page `number`, for its coverage and its preview: the whole
// paper, the size asked for, or up to the ink.
host::PixelSize PageCanvas(const InspectOptions& options, const decode::DecodedPage& page, int number,
                           const host::InkExtent& ink) {
    // Width and height fall back separately: with --width 2000 and ink reaching 1500 x 900 pixels,
    // the canvas is 2000 x 900.
    if (options.paper.empty()) return {options.width.value_or(ink.width), options.height.value_or(ink.height)};
    const host::PixelSize paper = PaperCanvas(options, page, number);
    if ((ink.width > paper.width || ink.height > paper.height) && !Quiet(options)) {
        std::fprintf(stderr,
                     "inkband: warning: the ink of page %d reaches %d x %d pixels, past the %s paper (%d x %d); the "
                     "coverage and the preview leave it out\n",
                     number, ink.width, ink.height, options.paper.c_str(), paper.width, paper.height);
    }
    return paper;
}

// The mode given, or the one the stream tells. A mode given that the stream
// cannot come from is an error (thrown after the summary); one whose planes
// fit but not its bytes gets a warning.
void FindMode(const InspectOptions& options, const decode::StreamDecodeResult& stream, host::StreamFindings& findings) {
    // With a mode on the command line the stream is only checked against it; the search through
    // the candidate modes further down is skipped.
    if (ModeGiven(options.mode)) {
        findings.source = host::ModeSource::Given;
        findings.mode = host::PrintableMode(ResolveModeCodes(options.mode));
        const std::optional<host::ModeMisfit> misfit = host::FindMisfit(stream, *findings.mode);
        if (!misfit) return;
        // Planes that do not belong to the mode make decoding with it meaningless, so this ends
        // the search with kExitBadMode, the one code that RunInspectCommand holds back until the
        // summary is printed.
        if (misfit->kind == host::ModeMisfit::Kind::ForeignPlanes) {
            throw host::HostError(host::kExitBadMode, misfit->reason + "; give the mode it was printed with");
        }
        if (!Quiet(options)) {
            std::fprintf(stderr, "inkband: warning: the stream does not fit the mode given: %s; such pixels count and show as blank\n",
                         misfit->reason.c_str());
        }
        return;
    }
    findings.modes = host::FindStreamModes(stream);
    const std::size_t found = findings.modes.candidates.size();
    // One candidate settles the mode, none gives NoneFits, and two or more give Ambiguous.
    findings.source = found == 1 ? host::ModeSource::FromStream
                                 : found == 0 ? host::ModeSource::NoneFits : host::ModeSource::Ambiguous;
    // In the other two cases the mode stays unset. That is no error yet: the summary is printed
    // without coverage, and only a requested preview fails for it.
    if (found == 1) findings.mode = findings.modes.candidates.front().mode;
}

// Needs findings.mode to be set, since it is dereferenced here. The canvas kind is recorded next
// to the figures so that the summary can tell what area they refer to.
void MeasureCoverage(const InspectOptions& options, const decode::StreamDecodeResult& stream,
                     host::StreamFindings& findings) {
    // The order matches PageCanvas: paper first, then a given width or height, then the ink. One
    // given dimension is enough to count as GivenSize.
    findings.canvas = !options.paper.empty() ? host::CanvasKind::Paper
                      : options.width || options.height ? host::CanvasKind::GivenSize
                                                        : host::CanvasKind::InkExtent;
    findings.paper = options.paper;
    findings.coverage = host::MeasureJob(stream.pages, *findings.mode,
                                         [&options](const decode::DecodedPage& page, std::size_t index, const host::InkExtent& ink) {
                                             // The index counts from 0 while page numbers in
                                             // messages count from 1.
                                             const host::PixelSize canvas = PageCanvas(options, page, static_cast<int>(index + 1), ink);
                                             return host::CoverageCanvas{canvas.width, canvas.height};
                                         });
}

void WritePreview(const InspectOptions& options, const decode::DecodedPage& page, const host::ModeDescription& mode) {
    const host::PixelSize canvas = PageCanvas(options, page, options.page, host::PageInkExtent(page, mode));
    const int width = canvas.width;
    const int height = canvas.height;
    // Without paper or given sizes the canvas is the ink extent, which is empty for a blank page.
    // Giving just one of the two sizes does not help there, as the other stays 0.
    if (width <= 0 || height <= 0) {
        throw host::HostError(host::kExitUsage, "page " + std::to_string(options.page) +
                                       " carries no ink; give --width and --height for a blank preview");
    }

    // All three are declared ahead of the branches because WritePngRows runs preview.renderRow
    // after the if has ended, and the image it may draw from must still exist then.
    host::Preview preview;
    host::ReconstructedPage rebuilt;
    host::LevelImage planeValues;
    if (options.plane) {
        // The number of planes depends on the mode, so the option parser cannot check this range.
        // A mode with four outputs accepts 0 to 3, and the check must come before the indexing
        // below.
        if (*options.plane < 0 || *options.plane >= static_cast<int>(mode.outputs.size())) {
            throw host::HostError(host::kExitUsage, "--plane " + std::to_string(*options.plane) + " is not a plane of layout " +
                                           std::to_string(mode.layout) + " (planes 0 to " +
                                           std::to_string(mode.outputs.size() - 1) + ": " + host::OutputLetterList(mode) + ")");
        }
        const host::OutputPlane& plane = mode.outputs[static_cast<std::size_t>(*options.plane)];
        planeValues = host::OutputPlaneValues(page, plane, width, height);
        // The plane's own maximum goes along, since planes can differ in how many levels they
        // hold.
        preview = host::PlanePreview(planeValues, host::MaxPlaneValue(plane));
    } else {
        rebuilt = host::ReconstructPage(page, mode, width, height);
        preview = host::ColourPreview(rebuilt, mode);
    }
    // Rows are produced through the callback while the file is written, so this one call serves
    // both the grey and the colour preview.
    host::WritePngRows(options.png, preview.width, preview.height, preview.channels, preview.renderRow);
    if (!Quiet(options)) {
        // With --json stdout holds the JSON alone.
        std::fprintf(options.json ? stderr : stdout, "preview of page %d (%s) written to %s: %d x %d pixels\n", options.page,
                     options.plane ? ("plane " + std::to_string(*options.plane) + " " +
                                      host::LetterName(mode.outputs[static_cast<std::size_t>(*options.plane)].letter))
                                         .c_str()
                                   : "colour",
                     options.png.c_str(), preview.width, preview.height);
    }
}

}  // namespace

// The options and callbacks keep references to the options object, so it must outlive the parsing
// of the app.
CLI::App* AddInspectCommand(CLI::App& app, InspectOptions& options) {
    CLI::App* command = app.add_subcommand(
        "inspect", "Validate and summarise a command stream with its ink coverage; optionally render what the printer would print");
    command->add_option("stream", options.input, "The command stream to inspect")->required();
    auto* png = command->add_option("--png", options.png, "Write a colour preview of the decoded page");
    command->add_option("--plane", options.plane, "Preview output plane N (0 is the first) in grey instead")->needs(png);
    // Only the lower bound can be checked here; the upper one has to wait until the stream is
    // decoded and its pages are counted.
    command->add_option("--page", options.page, "Page to preview, from 1")->capture_default_str()->check(CLI::PositiveNumber);
    auto* width = command->add_option("--width", options.width,
                                      "Canvas width in pixels, for the coverage and the preview (default: up to the rightmost ink)")
        ->check(CLI::Range(1, kMaxPreviewWidth));
    auto* height = command->add_option("--height", options.height,
                                       "Canvas height in pixels, for the coverage and the preview (default: down to the last inked row)")
        ->check(CLI::Range(1, kMaxPreviewHeight));
    // Paper fixes both dimensions, so it cannot be combined with --width or --height, while
    // --resolution is accepted only together with it.
    auto* paper = command->add_option("--paper", options.paper,
                                      "Make the canvas the whole sheet the pages were printed onto (as print --paper: a4, "
                                      "letter, ..., WIDTHxHEIGHTmm), for the coverage and the preview")
                      ->excludes(width)
                      ->excludes(height);
    command->add_option("--resolution", options.resolution,
                        "Dots per inch of the stream, for --paper (default: 600 or 300, from the rows per band)")
        ->check(CLI::Range(1, host::kMaxDpi))
        ->needs(paper);
    AddModeOptions(*command, options.mode, "default: found from the stream");
    auto* json = command->add_flag("--json", options.json,
                                   "Write the summary as JSON to stdout (pages, plane lists, bytes, mode, coverage)");
    auto* quiet = command->add_flag_callback("-q,--quiet", [&options] { options.verbosity = Verbosity::Quiet; },
                                             "Print nothing but errors");
    // Verbose lines go to stdout, where they would break the JSON, hence the exclusion of --json
    // as well as --quiet.
    command->add_flag_callback("-v,--verbose", [&options] { options.verbosity = Verbosity::Verbose; },
                               "Also name every decoded plane list")
        ->excludes(quiet)
        ->excludes(json);
    return command;
}

void RunInspectCommand(const InspectOptions& options) {
    const std::vector<std::uint8_t> stream = ReadStream(options.input);
    const decode::StreamDecodeResult result = decode::DecodeStream(stream);

    // A paper that cannot be a canvas is a bad command line, whatever the mode.
    if (!options.paper.empty()) {
        // Called for its exceptions alone; the size is dropped and computed again when a canvas is
        // needed. It runs for malformed streams too, over the pages that were decoded.
        for (std::size_t i = 0; i < result.pages.size(); ++i) PaperCanvas(options, result.pages[i], static_cast<int>(i + 1));
    }

    // A malformed stream's pages are cut short: no mode and no coverage.
    host::StreamFindings findings;
    // Holds a mode error back until the summary has been written.
    std::optional<host::HostError> modeError;
    if (result.ok()) {
        try {
            FindMode(options, result, findings);
        } catch (const host::HostError& error) {
            // Other errors, such as a bad command line, end the command at once without a summary.
            if (error.code() != host::kExitBadMode) throw;
            modeError = error;
            // FindMode fills in the source and the mode before it checks the fit, so a rejected
            // mode is still in the findings. Clearing them keeps it out of the summary and skips
            // the coverage step below.
            findings = host::StreamFindings{};
        }
        if (findings.mode) MeasureCoverage(options, result, findings);
    }

    // JSON is tested first, so --quiet does not suppress it: with both flags the JSON is still
    // written.
    if (options.json) {
        std::fputs(host::FormatSummaryJson(result, options.input, findings).c_str(), stdout);
    } else if (!Quiet(options)) {
        std::fputs(host::FormatSummary(result, options.input, findings).c_str(), stdout);
    }
    if (options.verbosity == Verbosity::Verbose) {
        for (std::size_t p = 0; p < result.pages.size(); ++p) {
            for (const decode::PlaneListRecord& list : result.pages[p].planeLists) {
                std::printf("page %zu: plane list %s at byte %zu, band %lld\n", p + 1, host::LetterNames(list.letters).c_str(),
                            list.offset, static_cast<long long>(list.band));
            }
        }
    }
    // Flushed before the throws below, so the summary is out ahead of the error message even when
    // stdout is buffered.
    std::fflush(stdout);
    // From here on the first problem decides the exit code: the stream fault, then the held mode
    // error, then whatever stops the preview.
    if (!result.ok()) throw host::HostError(host::kExitBadStream, host::FormatFault(*result.fault));
    if (modeError) throw *modeError;
    if (options.png.empty()) return;
    // Tested before the index below is formed. The option check already guarantees at least 1, so
    // page - 1 stays in range; a stream without pages fails here for every page number.
    if (options.page > static_cast<int>(result.pages.size())) {
        throw host::HostError(host::kExitUsage, "the stream has " + std::to_string(result.pages.size()) + " page(s); no page " +
                                       std::to_string(options.page));
    }
    // Reached when no mode was given and the stream fits none or several, which is an error only
    // because a preview was asked for.
    if (!findings.mode) {
        throw host::HostError(host::kExitBadMode, "the preview needs the mode the stream was printed with: " +
                                                      host::DescribeModeFinding(findings, "give --mode"));
    }
    WritePreview(options, result.pages[static_cast<std::size_t>(options.page - 1)], *findings.mode);
}

}  // namespace inkband::cli
