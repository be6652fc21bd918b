#include "app/print_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>

#include "app/progress.h"
#include "common/output_file.h"
#include "image/image_reader.h"
#include "inkband/host_error.h"
#include "print/halftone.h"
#include "print/image_job.h"
#include "print/page_limits.h"

namespace inkband::cli {
namespace {

// Draws a progress bar per page.
class PageProgress : public host::PrintObserver {
public:
    PageProgress(bool enabled, std::size_t pages) : enabled_(enabled), pages_(pages) {}

    void OnPageStart(int page, int /*width*/, int height) override {
        // A job onto paper learns its page count as it reads its documents.
        const std::string of = pages_ > 0 ? "/" + std::to_string(pages_) : "";
        bar_ = std::make_unique<ProgressBar>("page " + std::to_string(page) + of, height,
                                             enabled_);
    }
    void OnRowDone(int /*page*/, int row) override { bar_->Update(row + 1); }
    void OnPageEnd(int /*page*/, std::size_t /*bytes*/) override { bar_->Finish(); }

private:
    bool enabled_;
    std::size_t pages_;
    std::unique_ptr<ProgressBar> bar_;
};

void RunPaperPrint(const PrintOptions& options, const host::PrintSettings& settings) {
    host::AtomicOutputFile output(options.output);
    std::size_t total = 0;
    PageProgress progress(options.verbosity != Verbosity::Quiet && StderrIsTerminal(), 0);
    const std::vector<PaperPageReport> pages = PrintOntoPaper(
        options.images, options.paper, settings,
        [&output, &total](const std::uint8_t* data, std::size_t length) {
            output.Write(data, length);
            total += length;
        },
        &progress);
    output.Commit();
    if (options.verbosity == Verbosity::Verbose) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            std::fprintf(stderr, "page %zu: %s on %d x %d pixels of paper\n", i + 1, pages[i].source.c_str(),
                         pages[i].width, pages[i].height);
        }
    }
    if (options.verbosity != Verbosity::Quiet) {
        std::printf("wrote %zu bytes (%zu page%s on %s) to %s\n", total, pages.size(), pages.size() == 1 ? "" : "s",
                    options.paper.paper.c_str(), options.output.c_str());
    }
}

}  // namespace

CLI::App* AddPrintCommand(CLI::App& app, PrintOptions& options) {
    CLI::App* command = app.add_subcommand(
        "print", "Print images (pixels one to one) or documents and photos onto paper into a command stream");
    command->add_option("images", options.images,
                        "Files to print: PNG or PNM pixels one to one, one page each; with --paper, or for PDF, "
                        "JPEG and TIFF, every page placed on the paper")
        ->required();
    command->add_option("-o,--output", options.output, "The command stream to write")->required();
    AddModeOptions(*command, options.mode);
    command->add_option("--resolution", options.resolution, "300: 8 rows per band, 600: 16, other values: 1")
        ->check(CLI::Range(-32768, 32767))
        ->capture_default_str()
        ->group("Print mode");
    command->add_flag("--variant", options.variant, "Set the setup block's variant flag (the variant call order)")
        ->group("Print mode");
    command->add_option("--dither", options.dither, "Halftoning: diffusion (error diffusion) or ordered (Bayer matrix)")
        ->check(CLI::IsMember({"diffusion", "ordered"}))
        ->capture_default_str();
    command->add_option_function<std::string>(
               "--paper", [&options](const std::string& paper) { options.paper.paper = paper; options.onPaper = true; },
               "Print onto paper: a4, letter, legal, a5, a6, 4x6, 5x7, WIDTHxHEIGHTmm or WIDTHxHEIGHTin")
        ->group("Paper");
    command->add_option("--margins", options.paper.margins,
                        "Unprinted edges: one length (5mm, 0.25in), vertical,horizontal, or top,right,bottom,left")
        ->capture_default_str()
        ->group("Paper");
    auto* fit = command->add_flag_callback("--fit", [&options] { options.paper.fitting = "fit"; },
                                           "The largest size that fits the printable area, centred (images' default)")
                    ->group("Paper");
    auto* fill = command->add_flag_callback("--fill", [&options] { options.paper.fitting = "fill"; },
                                            "Fill the printable area, cropping what passes it")
                     ->group("Paper");
    auto* actual = command->add_flag_callback("--actual-size", [&options] { options.paper.fitting = "actual-size"; },
                                              "The content's own size, from its dpi or --image-dpi")
                       ->group("Paper");
    fit->excludes(fill)->excludes(actual);
    fill->excludes(actual);
    command->add_flag("--no-rotate", options.paper.noRotate, "Never turn landscape content onto portrait paper")
        ->group("Paper");
    command->add_option("--image-dpi", options.paper.imageDpi, "Pixels per inch of images that do not say")
        ->check(CLI::Range(1.0, 10000.0))
        ->group("Paper");
    auto* quiet = command->add_flag_callback("-q,--quiet", [&options] { options.verbosity = Verbosity::Quiet; },
                                             "Print nothing but errors");
    command->add_flag_callback("-v,--verbose", [&options] { options.verbosity = Verbosity::Verbose; },
                               "Describe the mode and every page")
        ->excludes(quiet);
    return command;
}

void RunPrintCommand(const PrintOptions& options) {
    host::PrintSettings settings;
    settings.codes = ResolveModeCodes(options.mode);
    settings.resolution = options.resolution;
    settings.variant = options.variant;
    host::ParseDitherKind(options.dither, settings.dither);

    bool onPaper = options.onPaper;
    for (const std::string& path : options.images) onPaper = onPaper || NeedsPaper(path);
    if (onPaper) return RunPaperPrint(options, settings);

    std::vector<host::RgbImage> pages;
    for (const std::string& path : options.images) pages.push_back(host::ReadImage(path));
    const host::ModeDescription mode = host::CheckJob(settings, pages);
    const bool verbose = options.verbosity == Verbosity::Verbose;
    if (verbose) {
        std::fprintf(stderr, "mode: %s\nlayout %d: planes %s; %s; %d rows per band\n", host::DescribeCodes(settings.codes).c_str(),
                     mode.layout, host::OutputLetterList(mode).c_str(), host::DescribeInputPlanes(mode).c_str(),
                     host::RowsPerBand(settings.resolution, settings.variant));
    }

    host::AtomicOutputFile output(options.output);
    std::size_t total = 0;
    PageProgress progress(options.verbosity != Verbosity::Quiet && StderrIsTerminal(), pages.size());
    host::RunPrintJob(
        settings, pages,
        [&output, &total](const std::uint8_t* data, std::size_t length) {
            output.Write(data, length);
            total += length;
        },
        &progress);
    output.Commit();

    if (verbose) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            std::fprintf(stderr, "page %zu: %s, %d x %d pixels\n", i + 1, options.images[i].c_str(), pages[i].width,
                         pages[i].height);
        }
    }
    if (options.verbosity != Verbosity::Quiet) {
        std::printf("wrote %zu bytes (%zu page%s, layout %d) to %s\n", total, pages.size(), pages.size() == 1 ? "" : "s",
                    mode.layout, options.output.c_str());
    }
}

}  // namespace inkband::cli
