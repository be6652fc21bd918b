/*
 * Declares the print command's flags, turns their values into a job ticket and runs it. Parsing
 * fills PrintOptions, TicketFor translates its strings and optionals into the host library's
 * types, and PlanDocumentJob joins the ticket with the files. PrintDocumentPages then feeds the
 * planned pages to a RasterJob, whose bytes pass through a callback to the output file and the
 * progress line. The output is committed only after the job has finished without a failure. A dry
 * run uses the same plan but branches off before the output file and the job are made.
 */
#include "app/print_command.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/dry_run_report.h"
#include "app/progress.h"
#include "app/reported_errors.h"
#include "inkband/document_job.h"
#include "inkband/host_error.h"
#include "inkband/output_file.h"
#include "inkband/page_limits.h"
#include "inkband/print_modes.h"
#include "inkband/print_settings.h"
#include "inkband/raster_job.h"
#include "layout/layout_error.h"
#include "layout/margins.h"
#include "layout/paper_size.h"
#include "layout/paper_table.h"

namespace inkband::cli {
namespace {

// When this is false the JobProgress is still built and still gets every call, but it draws
// nothing, so the code that feeds it needs no cases of its own.
bool ShowsProgress(const PrintOptions& options) { return options.verbosity != Verbosity::Quiet && StderrIsTerminal(); }

// Runs one of the host library's keyword parsers, which fill their result by reference and return
// false for an unknown word. The false becomes a usage error that names the option, such as
// "--scaling 'big' is not one of its values".
template <typename Parsed>
Parsed Keyword(const std::string& option, const std::string& value, bool (*parse)(std::string_view, Parsed&)) {
    Parsed parsed{};
    if (!parse(value, parsed)) throw host::HostError(host::kExitUsage, option + " '" + value + "' is not one of its values");
    return parsed;
}

// Runs `work` and hands back its result, turning a LayoutError into a usage error with the same
// message. Other exceptions pass through unchanged, so it suits parsing option text and not
// reading files.
template <typename Work>
auto Layout(Work&& work) -> decltype(work()) {
    try {
        return work();
    } catch (const host::LayoutError& error) {
        throw host::HostError(host::kExitUsage, error.what());
    }
}

// Writes to stderr, which leaves stdout to the closing summary or the dry-run report.
void DescribeMode(const host::PrintSettings& settings) {
    const host::ModeDescription mode = host::PrintableMode(settings.codes);
    std::fprintf(stderr, "mode: %s\nlayout %d: planes %s; %s; %d rows per band\n",
                 host::DescribeCodes(settings.codes).c_str(), mode.layout, host::OutputLetterList(mode).c_str(),
                 host::DescribeInputPlanes(mode).c_str(), host::RowsPerBand(settings.resolution, settings.variant));
}

// The paper as the user typed it, or the default paper's short name. The fallback matters because
// a plan can be on paper without --paper, as PDF, JPEG and TIFF files are.
std::string PaperName(const PrintOptions& options) {
    return options.paper.value_or(std::string(host::DefaultPaper().shortName));
}

void RunDryRun(const PrintOptions& options, const host::DocumentJobPlan& plan) {
    // What opening the job would refuse: a mode without layout, a page too
    // wide for the mode.
    const host::ModeDescription mode = host::PrintableMode(plan.settings.codes);
    host::CheckPageWidth(mode, host::RowsPerBand(plan.settings.resolution, plan.settings.variant), plan.lineWidth,
                         "the job's widest page");
    // A null job makes this pass read and place the pages without printing them. It runs before
    // the quiet check below, so a quiet dry run still throws for a file that cannot be read.
    const std::vector<host::DocumentPageReport> pages = host::PrintDocumentPages(plan, nullptr);
    if (options.verbosity == Verbosity::Quiet) return;
    std::printf("dry run: nothing is printed and no file is written\n");
    if (plan.onPaper) std::fputs(DescribePaper(plan, PaperName(options)).c_str(), stdout);
    const int dpi = host::LayoutDpi(plan.settings);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        std::fputs((plan.onPaper ? DescribePaperPage(i + 1, pages[i], plan.geometry)
                                 : DescribeImagePage(i + 1, pages[i], dpi))
                       .c_str(),
                   stdout);
    }
    // Counts printed pages, not planned ones: 3 selected pages with --copies 2 are reported as 6.
    const int sheets = static_cast<int>(pages.size()) * plan.ticket.copies;
    if (plan.onPaper) {
        std::printf("%d page%s would print on %s in layout %d\n", sheets, sheets == 1 ? "" : "s",
                    PaperName(options).c_str(), mode.layout);
    } else {
        std::printf("%d page%s would print in layout %d\n", sheets, sheets == 1 ? "" : "s", mode.layout);
    }
}

}  // namespace

// The options and the callbacks hold references into `options`, so that object has to outlive the
// parse. Its initial values also serve as the defaults that capture_default_str shows in the help.
CLI::App* AddPrintCommand(CLI::App& app, PrintOptions& options) {
    CLI::App* command = app.add_subcommand(
        "print", "Print documents and photos onto paper, or images pixel for pixel, into a command stream");
    command->add_option("images", options.images,
                        "Files to print (PDF, JPEG, PNG, TIFF, PNM, told apart by their content): PNG and PNM "
                        "without --paper pixel for pixel, one page each; the rest, and everything with --paper, "
                        "placed on the paper")
        ->required();
    command->add_option("-o,--output", options.output, "The command stream to write (not with --dry-run)");
    command->add_flag("--dry-run", options.dryRun,
                      "Read and place every page and report sizes and placement; print nothing, write no file");
    // --output is needed only without --dry-run, so it cannot simply be marked required. The test
    // waits until the command's arguments are all parsed, which makes the order of the two flags
    // on the command line irrelevant.
    command->parse_complete_callback([&options] {
        if (!options.dryRun && options.output.empty()) throw CLI::RequiredError("--output");
    });

    command->add_option("--pages", options.pages,
                        "page-ranges: pages to print within each document, from 1, e.g. 2-5,8")
        ->group("Job");
    command->add_option("--copies", options.copies, "copies: of the whole job")
        ->check(CLI::Range(1, 999))
        ->capture_default_str()
        ->group("Job");
    command->add_flag("--uncollated", options.uncollated, "Each page's copies together, instead of whole sets")
        ->group("Job");
    command->add_option("--color-mode", options.colorMode,
                        "print-color-mode: auto (black ink only when every page is grey), color, monochrome")
        ->check(CLI::IsMember({"auto", "color", "monochrome"}))
        ->capture_default_str()
        ->group("Job");
    command->add_option("--print-quality", options.printQuality, "print-quality: draft (300 dpi), normal, high")
        ->check(CLI::IsMember({"draft", "normal", "high"}))
        ->capture_default_str()
        ->group("Job");
    // No IsMember check here, unlike the other keyword options: the text goes into the ticket as
    // typed.
    command->add_option("--media-type", options.mediaType,
                        "media-type: stationery, photographic, photographic-matte, photographic-glossy")
        ->capture_default_str()
        ->group("Job");
    command->add_option("--content", options.content,
                        "print-content-optimize: auto (photo for images), photo, graphic, text, text-and-graphic")
        ->check(CLI::IsMember({"auto", "photo", "graphic", "text", "text-and-graphic"}))
        ->capture_default_str()
        ->group("Job");

    // The accepted words come from the host library's own array, so an intent added there is
    // accepted here at once; the help text is separate and has to be kept in step by hand.
    command->add_option("--intent", options.intent,
                        "print-rendering-intent for images' colour profiles: auto (perceptual for photos, "
                        "relative for documents), perceptual, relative, relative-bpc, saturation, absolute")
        ->check(CLI::IsMember(std::vector<std::string>(std::begin(host::kRenderingIntents),
                                                       std::end(host::kRenderingIntents))))
        ->capture_default_str()
        ->group("Job");

    AddModeOptions(*command, options.mode, "default: from --color-mode, --print-quality and --media-type");
    // The range is that of a signed 16-bit number, as for the mode codes.
    command->add_option("--resolution", options.resolution,
                        "300: 8 rows per band, 600: 16, other values: 1 (default: the print quality's)")
        ->check(CLI::Range(-32768, 32767))
        ->group("Print mode");
    command->add_flag("--variant", options.variant, "Set the setup block's variant flag (the variant call order)")
        ->group("Print mode");
    command->add_option("--dither", options.dither,
                        "Halftoning: diffusion (error diffusion) or ordered (Bayer matrix); default: diffusion "
                        "for photo content, ordered otherwise")
        ->check(CLI::IsMember({"diffusion", "ordered"}));
    command->add_option("--threads", options.threads,
                        "Threads that separate and halftone rows (0: one per core); the output is the same for any")
        ->check(CLI::Range(0, 256))
        ->capture_default_str();

    command->add_option("--paper", options.paper,
                        "Print onto paper: a4, letter, legal, a5, a6, 4x6, 5x7, WIDTHxHEIGHTmm or WIDTHxHEIGHTin")
        ->group("Paper");
    command->add_option("--margins", options.margins,
                        "Unprinted edges: one length (5mm, 0.25in), vertical,horizontal, or top,right,bottom,left; "
                        "0 is borderless (default: the paper's, 3mm)")
        ->group("Paper");
    auto* scaling = command->add_option("--scaling", options.scaling,
                                        "print-scaling: auto, auto-fit, fit, fill or none")
                        ->check(CLI::IsMember({"auto", "auto-fit", "fit", "fill", "none"}))
                        ->capture_default_str()
                        ->group("Paper");
    auto* fit = command->add_flag_callback("--fit", [&options] { options.scaling = "fit"; },
                                           "--scaling fit: the largest size that fits the printable area, centred")
                    ->group("Paper");
    auto* fill = command->add_flag_callback("--fill", [&options] { options.scaling = "fill"; },
                                            "--scaling fill: fill the printable area, cropping what passes it")
                     ->group("Paper");
    auto* actual = command->add_flag_callback("--actual-size", [&options] { options.scaling = "none"; },
                                              "--scaling none: the content's own size, from its dpi or --image-dpi")
                       ->group("Paper");
    // All four options write options.scaling, so any two together would compete for one value. The
    // three lines rule out each of the six pairs; a new shorthand flag has to be excluded against
    // all the others too. The captured default "auto" does not count as --scaling being given.
    scaling->excludes(fit)->excludes(fill)->excludes(actual);
    fit->excludes(fill)->excludes(actual);
    fill->excludes(actual);
    auto* orientation =
        command->add_option("--orientation", options.orientation,
                            "orientation-requested: none (turned when that shows it larger), portrait, landscape, "
                            "reverse-landscape, reverse-portrait")
            ->check(CLI::IsMember({"none", "portrait", "landscape", "reverse-landscape", "reverse-portrait"}))
            ->capture_default_str()
            ->group("Paper");
    // Shares options.orientation with --orientation, hence the exclusion.
    command->add_flag_callback("--no-rotate", [&options] { options.orientation = "portrait"; },
                               "--orientation portrait: never turn the content")
        ->excludes(orientation)
        ->group("Paper");
    command->add_option("--image-dpi", options.imageDpi, "Pixels per inch of images that do not say")
        ->check(CLI::Range(1.0, 10000.0))
        ->group("Paper");
    // Quiet and verbose set the same field, so the parser refuses them together instead of letting
    // one overwrite the other.
    auto* quiet = command->add_flag_callback("-q,--quiet", [&options] { options.verbosity = Verbosity::Quiet; },
                                             "Print nothing but errors");
    command->add_flag_callback("-v,--verbose", [&options] { options.verbosity = Verbosity::Verbose; },
                               "Describe the mode and every page")
        ->excludes(quiet);
    return command;
}

// Works from the options alone and does not look at options.images, so a bad margin or keyword is
// reported before PlanDocumentJob is given the files.
host::JobTicket TicketFor(const PrintOptions& options) {
    host::JobTicket ticket;
    if (options.paper) ticket.paper = Layout([&] { return host::ParsePaperSize(*options.paper); });
    // `named` is null when FindPaper has no entry for the text given, so it must be tested before
    // use. Margins are chosen in this order: --margins, the named paper's own, then the default
    // paper's. Without --paper the ticket's paper stays unset, yet its margins are still the
    // default paper's.
    const host::Paper* named = options.paper ? host::FindPaper(*options.paper) : &host::DefaultPaper();
    ticket.margins = options.margins ? Layout([&] { return host::ParseMargins(*options.margins); })
                                     : (named != nullptr ? named->margins : host::DefaultPaper().margins);
    ticket.scaling = Keyword("--scaling", options.scaling, host::ParsePrintScaling);
    ticket.orientation = Keyword<host::Orientation>("--orientation", options.orientation, host::ParseOrientation);
    ticket.copies = options.copies;
    ticket.collate = !options.uncollated;
    if (options.pages) ticket.pageRanges = host::ParsePageRanges(*options.pages, "--pages");
    ticket.colorMode = Keyword("--color-mode", options.colorMode, host::ParseColorMode);
    ticket.quality = Keyword("--print-quality", options.printQuality, host::ParseQuality);
    ticket.mediaType = options.mediaType;
    ticket.content = Keyword("--content", options.content, host::ParseContentKind);
    ticket.renderingIntent = Keyword("--intent", options.intent, host::ParseRenderingIntent);
    // An absent --resolution becomes 0, so an explicit --resolution 0 gives the same ticket as
    // leaving the option out.
    ticket.resolution = options.resolution.value_or(0);
    // ResolveModeCodes falls back to the default preset, so calling it with no mode flag would fix
    // a mode and override the choice by colour mode, quality and media type. The guard leaves
    // ticket.mode unset in that case.
    if (ModeGiven(options.mode)) ticket.mode = ResolveModeCodes(options.mode);
    if (options.dither) {
        host::DitherKind dither{};
        // The result is not tested because the option's IsMember check has already limited the
        // text to the two known words.
        host::ParseDitherKind(*options.dither, dither);
        ticket.dither = dither;
    }
    ticket.imageDpi = options.imageDpi;
    ticket.variant = options.variant;
    ticket.threads = options.threads;
    return ticket;
}

void RunPrintCommand(const PrintOptions& options) {
    const host::JobTicket ticket = TicketFor(options);
    // The plan is not const because the warning callback is attached to it afterwards, which has
    // to happen before PrintDocumentPages runs.
    host::DocumentJobPlan plan = host::PlanDocumentJob(ticket, options.images);
    const bool verbose = options.verbosity == Verbosity::Verbose;
    // A dry run lists the warnings with its pages.
    if (!options.dryRun && options.verbosity != Verbosity::Quiet) {
        plan.warn = [](const std::string& message) { std::fprintf(stderr, "warning: %s\n", message.c_str()); };
    }
    if (verbose) DescribeMode(plan.settings);
    // Leaves before the output file object exists, so --output has no effect on a dry run even
    // when it is given.
    if (options.dryRun) return RunDryRun(options, plan);

    // Declared before the job, as are `total` and `progress`, because the job's callback keeps
    // references to all three. Locals are destroyed in reverse order, so the job goes first and
    // never outlives what it writes to.
    host::AtomicOutputFile output(options.output);
    std::size_t total = 0;
    // The page count is that of the plan, without copies, so 3 pages printed twice show as "of 3".
    JobProgress progress(stderr, ShowsProgress(options), plan.pages.size());
    host::RasterJob job(
        ticket,
        [&output, &total, &progress](const std::uint8_t* data, std::size_t length) {
            // The write comes first, so a write that throws adds nothing to the byte counts.
            output.Write(data, length);
            total += length;
            progress.CountBytes(length);
        },
        plan.rasterSetup(&progress));
    const std::vector<host::DocumentPageReport> pages = host::PrintDocumentPages(plan, &job);
    job.Finish();
    // A failure inside the job can be held as a value instead of thrown, so it has to be looked at
    // after Finish. Skipping this test would let a broken stream be committed and reported as
    // written.
    if (const std::optional<host::JobFailure>& failure = job.failure()) {
        throw host::HostError(failure->exitCode, failure->message);
    }
    // Reached only on success. When something throws earlier, the destructor of `progress` ends a
    // half-drawn line instead, and no job total appears.
    progress.Finish();
    // Every error path above leaves by an exception, so none of them reaches this commit.
    output.Commit();

    // Taken from the job itself, where the dry run has to multiply pages by copies.
    const int sheets = job.sheetsPrinted();
    if (verbose) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (plan.onPaper) {
                std::fprintf(stderr, "page %zu: %s on %d x %d pixels of paper\n", i + 1, pages[i].source.c_str(),
                             plan.geometry.page.width, plan.geometry.page.height);
            } else {
                std::fprintf(stderr, "page %zu: %s, %d x %d pixels\n", i + 1, pages[i].source.c_str(),
                             pages[i].content.width, pages[i].content.height);
            }
        }
    }
    // Quiet drops only this closing line; by now the file is committed.
    if (options.verbosity == Verbosity::Quiet) return;
    if (plan.onPaper) {
        std::printf("wrote %zu bytes (%d page%s on %s) to %s\n", total, sheets, sheets == 1 ? "" : "s",
                    PaperName(options).c_str(), options.output.c_str());
    } else {
        std::printf("wrote %zu bytes (%d page%s, layout %d) to %s\n", total, sheets, sheets == 1 ? "" : "s",
                    host::PrintableMode(plan.settings.codes).layout, options.output.c_str());
    }
}

}  // namespace inkband::cli
