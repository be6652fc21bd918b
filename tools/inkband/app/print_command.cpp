#include "app/print_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "app/dry_run_report.h"
#include "app/page_selection.h"
#include "app/print_input.h"
#include "app/progress.h"
#include "app/reported_errors.h"
#include "inkband/host_error.h"
#include "inkband/output_file.h"
#include "inkband/page_limits.h"
#include "inkband/print_modes.h"
#include "inkband/print_settings.h"
#include "print/image_job.h"

namespace inkband::cli {
namespace {

bool ShowsProgress(const PrintOptions& options) { return options.verbosity != Verbosity::Quiet && StderrIsTerminal(); }

void PrintDryRunHeader(const PrintOptions& options) {
    if (options.verbosity != Verbosity::Quiet) std::printf("dry run: nothing is printed and no file is written\n");
}

// PNG and PNM images, one image pixel to one printer pixel.
void RunImagePrint(const PrintOptions& options, const host::PrintSettings& settings, const PageSelection& selection,
                   const std::vector<PrintInput>& inputs) {
    std::vector<std::unique_ptr<host::ImageRows>> pages;
    std::vector<std::string> sources;
    for (const PrintInput& input : inputs) {
        for (const int index : selection.PagesOf(input.pageCount, input.path)) {
            pages.push_back(Reporting([&] { return PageRows(input.openPage(index, host::PageOptions{})); }));
            sources.push_back(input.path);
        }
    }
    const host::ModeDescription mode = host::CheckJob(settings, pages);
    const bool verbose = options.verbosity == Verbosity::Verbose;
    if (verbose) {
        std::fprintf(stderr, "mode: %s\nlayout %d: planes %s; %s; %d rows per band\n", host::DescribeCodes(settings.codes).c_str(),
                     mode.layout, host::OutputLetterList(mode).c_str(), host::DescribeInputPlanes(mode).c_str(),
                     host::RowsPerBand(settings.resolution, settings.variant));
    }
    if (options.dryRun) {
        if (options.verbosity == Verbosity::Quiet) return;
        PrintDryRunHeader(options);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            std::fputs(DescribeImagePage(i + 1, sources[i], host::ReadAllRows(*pages[i]), PrinterDpi(settings)).c_str(), stdout);
        }
        std::printf("%zu page%s would print in layout %d\n", pages.size(), pages.size() == 1 ? "" : "s", mode.layout);
        return;
    }

    host::AtomicOutputFile output(options.output);
    std::size_t total = 0;
    JobProgress progress(stderr, ShowsProgress(options), pages.size());
    host::RunPrintJob(
        settings, pages,
        [&output, &total, &progress](const std::uint8_t* data, std::size_t length) {
            output.Write(data, length);
            total += length;
            progress.CountBytes(length);
        },
        &progress);
    progress.Finish();
    output.Commit();

    if (verbose) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            std::fprintf(stderr, "page %zu: %s, %d x %d pixels\n", i + 1, sources[i].c_str(), pages[i]->width(),
                         pages[i]->height());
        }
    }
    if (options.verbosity != Verbosity::Quiet) {
        std::printf("wrote %zu bytes (%zu page%s, layout %d) to %s\n", total, pages.size(), pages.size() == 1 ? "" : "s",
                    mode.layout, options.output.c_str());
    }
}

// Documents and photos placed onto paper.
void RunPaperPrint(const PrintOptions& options, const host::PrintSettings& settings, const PageSelection& selection,
                   std::vector<PrintInput> inputs) {
    const int dpi = PrinterDpi(settings);
    const PaperJob plan = PlanPaperJob(std::move(inputs), options.paper, selection, dpi);
    if (options.dryRun) {
        // What opening the job would refuse: a mode without layout, a paper
        // too wide for the mode.
        const host::ModeDescription mode = host::PrintableMode(settings.codes);
        host::CheckPageWidth(mode, host::RowsPerBand(settings.resolution, settings.variant), plan.geometry.page.width,
                             "the job's widest page");
        const std::vector<PaperPageReport> pages = PrintPaperPages(plan, options.paper, dpi, nullptr);
        if (options.verbosity == Verbosity::Quiet) return;
        PrintDryRunHeader(options);
        std::fputs(DescribePaper(plan, options.paper.paper).c_str(), stdout);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            std::fputs(DescribePaperPage(i + 1, pages[i], plan.geometry).c_str(), stdout);
        }
        std::printf("%zu page%s would print on %s in layout %d\n", pages.size(), pages.size() == 1 ? "" : "s",
                    options.paper.paper.c_str(), mode.layout);
        return;
    }

    host::AtomicOutputFile output(options.output);
    std::size_t total = 0;
    JobProgress progress(stderr, ShowsProgress(options), plan.pages.size());
    host::PrintJob job(
        settings, plan.geometry.page.width,
        [&output, &total, &progress](const std::uint8_t* data, std::size_t length) {
            output.Write(data, length);
            total += length;
            progress.CountBytes(length);
        },
        &progress);
    const std::vector<PaperPageReport> pages = PrintPaperPages(plan, options.paper, dpi, &job);
    job.Finish();
    progress.Finish();
    output.Commit();
    if (options.verbosity == Verbosity::Verbose) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            std::fprintf(stderr, "page %zu: %s on %d x %d pixels of paper\n", i + 1, pages[i].source.c_str(),
                         plan.geometry.page.width, plan.geometry.page.height);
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
    command->add_option("-o,--output", options.output, "The command stream to write (not with --dry-run)");
    command->add_flag("--dry-run", options.dryRun,
                      "Read and place every page and report sizes and placement; print nothing, write no file");
    command->add_option("--pages", options.pages,
                        "Pages to print within each document, from 1, e.g. 2-5,8 (PDF and multi-page TIFF)");
    command->parse_complete_callback([&options] {
        if (!options.dryRun && options.output.empty()) throw CLI::RequiredError("--output");
    });
    AddModeOptions(*command, options.mode, "default: " + std::string(host::kDefaultPreset));
    command->add_option("--resolution", options.resolution, "300: 8 rows per band, 600: 16, other values: 1")
        ->check(CLI::Range(-32768, 32767))
        ->capture_default_str()
        ->group("Print mode");
    command->add_flag("--variant", options.variant, "Set the setup block's variant flag (the variant call order)")
        ->group("Print mode");
    command->add_option("--dither", options.dither, "Halftoning: diffusion (error diffusion) or ordered (Bayer matrix)")
        ->check(CLI::IsMember({"diffusion", "ordered"}))
        ->capture_default_str();
    command->add_option("--threads", options.threads,
                        "Threads that separate and halftone rows (0: one per core); the output is the same for any")
        ->check(CLI::Range(0, 256))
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
    settings.threads = options.threads;
    const PageSelection selection = options.pages ? PageSelection::Parse(*options.pages) : PageSelection();

    std::vector<PrintInput> inputs;
    bool onPaper = options.onPaper;
    for (const std::string& path : options.images) {
        inputs.push_back(OpenPrintInput(path));
        onPaper = onPaper || inputs.back().NeedsPaper();
    }
    if (onPaper) return RunPaperPrint(options, settings, selection, std::move(inputs));
    RunImagePrint(options, settings, selection, inputs);
}

}  // namespace inkband::cli
