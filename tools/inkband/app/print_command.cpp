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
        bar_ = std::make_unique<ProgressBar>("page " + std::to_string(page) + "/" + std::to_string(pages_), height,
                                             enabled_);
    }
    void OnRowDone(int /*page*/, int row) override { bar_->Update(row + 1); }
    void OnPageEnd(int /*page*/, std::size_t /*bytes*/) override { bar_->Finish(); }

private:
    bool enabled_;
    std::size_t pages_;
    std::unique_ptr<ProgressBar> bar_;
};

}  // namespace

CLI::App* AddPrintCommand(CLI::App& app, PrintOptions& options) {
    CLI::App* command = app.add_subcommand("print", "Print images (PNG or PNM, one page each) into a command stream");
    command->add_option("images", options.images, "Images to print, one page each")->required();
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
