// inkband_host_bench: the host pipeline on an A4 photo at 600 dpi, next to
// netpbm's `pamditherbw -fs` on the same page in grey. `./run bench-host`
// builds and runs it.
//   inkband_host_bench INKBAND WORK_DIRECTORY [REPETITIONS [BASELINE_INKBAND]] [--pdf PDF]
// Writes the picture as PPM, PGM, PNG, JPEG, TIFF and PDF into the work
// directory, then times the programs as children, repetitions interleaved,
// and prints medians and their ratios to the reference. A baseline program
// (an older build) is timed in the same rounds, for before-and-after figures.
// Then the PDF rows (pdf_bench.h): a generated text document, and PDF when
// given, next to pdftoppm.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child_run.h"
#include "medians.h"
#include "pdf_bench.h"
#include "inkband/readers/document.h"
#include "picture_files.h"
#include "profile_bench.h"

namespace inkband::host::bench {
namespace {

constexpr int kWidth = 4960;  // A4 at 600 dpi
constexpr int kHeight = 7016;
constexpr int kDpi = 600;
constexpr double kMemoryTargetMegabytes = 160;

struct Samples {
    std::vector<double> cpu, wall;
    void Add(const ChildCost& cost) {
        cpu.push_back(cost.cpuSeconds);
        wall.push_back(cost.wallSeconds);
    }
};

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Decodes the PNG as `inkband print` does (the host readers, a row at a
// time), in this process.
ChildCost DecodePng(const std::string& path) {
    const double cpu = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const std::unique_ptr<PageReader> page = OpenDocument(path)->OpenPage(0);
    if (page->Info().width != kWidth) throw std::runtime_error("the PNG decoded to the wrong size");
    std::vector<std::uint8_t> row(static_cast<std::size_t>(kWidth) * static_cast<std::size_t>(ChannelCount(page->Info().format)));
    for (int y = 0; y < page->Info().height; ++y) page->ReadRows(1, row.data());
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    return {ProcessCpuSeconds() - cpu, wall.count(), 0};
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void PrintRow(const char* name, const Samples& samples, const Samples& reference) {
    const double cpu = Median(samples.cpu), wall = Median(samples.wall);
    std::printf("%-44s %8.2f %8.2f %9.2f %9.2f\n", name, cpu, wall, cpu / Median(reference.cpu), wall / Median(reference.wall));
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

// The photo printed from PNG, as users print one: with the default threads
// and with one, against the reference, and the PNG decoding alone (zlib's
// inflate, serial), which bounds the threaded print's wall time.
class PngPrintRows {
public:
    PngPrintRows(std::vector<std::string> threaded, std::vector<std::string> single)
        : threadedArgv_(std::move(threaded)), singleArgv_(std::move(single)) {}

    void RunRound() {
        threaded_.Add(RunChild(threadedArgv_));
        single_.Add(RunChild(singleArgv_));
    }

    void PrintRows(const Samples& reference) const {
        PrintRow("inkband print --mode fine-h, PNG", threaded_, reference);
        PrintRow("  the same, --threads 1", single_, reference);
    }

    void PrintTargets(const Samples& reference, const Samples& decode) const {
        const double refCpu = Median(reference.cpu), refWall = Median(reference.wall);
        const double cpu = Median(threaded_.cpu), wall = Median(threaded_.wall), decodeWall = Median(decode.wall);
        const unsigned cores = std::thread::hardware_concurrency();
        std::printf("  PNG page CPU <= pamditherbw CPU        %5.2f x  %s\n", cpu / refCpu, Verdict(cpu <= refCpu));
        if (cores < 4) {
            std::printf("  PNG page wall <= 0.35 x pamditherbw    %5.2f x  not judged: %u cores (needs 4)\n", wall / refWall,
                        cores);
            return;
        }
        std::printf("  PNG page wall <= 0.35 x pamditherbw    %5.2f x  %s\n", wall / refWall, Verdict(wall <= 0.35 * refWall));
        if (decodeWall > 0.35 * refWall) {
            std::printf("    the PNG decoding alone takes %.2f s (%.2f x): it bounds the print's wall time (%.2f s)\n",
                        decodeWall, decodeWall / refWall, wall);
        }
    }

private:
    std::vector<std::string> threadedArgv_, singleArgv_;
    Samples threaded_, single_;
};

int Run(const std::string& inkband, const std::string& work, int repetitions, const std::string& baseline) {
    const auto file = [&work](const char* name) { return work + "/" + name; };
    const PhotoPicture picture(kWidth, kHeight);
    std::fprintf(stderr, "writing the %d x %d photo as PPM, PGM, PNG, JPEG, TIFF and PDF into %s\n", kWidth, kHeight,
                 work.c_str());
    WritePpm(picture, file("photo.ppm"));
    WritePgm(picture, file("photo.pgm"));
    WritePngFile(picture, file("photo.png"));
    WriteJpeg(picture, file("photo.jpg"));
    WriteTiff(picture, file("photo.tif"));
    WriteJpegPdf(file("photo.jpg"), kWidth, kHeight, kDpi, file("photo.pdf"));

    const std::vector<std::string> reference = {"pamditherbw", "-fs", file("photo.pgm")};
    const auto print = [&](const std::string& input, const std::string& output, std::vector<std::string> extra) {
        std::vector<std::string> argv = {inkband, "print", input, "-o", output, "--mode", "fine-h", "-q"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return argv;
    };
    const std::vector<std::string> printThreaded = print(file("photo.ppm"), file("threads.prn"), {});
    const std::vector<std::string> printSingle = print(file("photo.ppm"), file("single.prn"), {"--threads", "1"});
    PngPrintRows png(print(file("photo.png"), file("png-threads.prn"), {}),
                     print(file("photo.png"), file("png-single.prn"), {"--threads", "1"}));
    const std::vector<std::string> inspect = {inkband, "inspect", file("threads.prn"), "--png", file("preview.png"),
                                              "--mode", "fine-h", "-q"};

    std::vector<std::string> printBaseline = print(file("photo.ppm"), file("baseline.prn"), {});
    printBaseline[0] = baseline;
    std::vector<std::string> inspectBaseline = inspect;
    inspectBaseline[0] = baseline;

    std::fprintf(stderr, "warming up, then %d interleaved repetitions\n", repetitions);
    RunChild(reference);
    RunChild(printThreaded);
    Samples ditherbw, threaded, single, decode, preview, baselinePrint, baselinePreview;
    for (int r = 0; r < repetitions; ++r) {
        ditherbw.Add(RunChild(reference));
        threaded.Add(RunChild(printThreaded));
        single.Add(RunChild(printSingle));
        decode.Add(DecodePng(file("photo.png")));
        png.RunRound();
        preview.Add(RunChild(inspect));
        if (!baseline.empty()) {
            baselinePrint.Add(RunChild(printBaseline));
            baselinePreview.Add(RunChild(inspectBaseline));
        }
    }
    const std::string singleStream = ReadFile(file("single.prn"));
    const bool sameStream = ReadFile(file("threads.prn")) == singleStream && ReadFile(file("png-threads.prn")) == singleStream &&
                            ReadFile(file("png-single.prn")) == singleStream;

    std::map<std::string, double> peaks, baselinePeaks;
    for (const char* format : {"png", "ppm", "jpg", "tif", "pdf"}) {
        std::vector<std::string> argv = print(file((std::string("photo.") + format).c_str()), file("memory.prn"), {});
        peaks[format] = RunChild(argv).peakMegabytes;
        if (baseline.empty()) continue;
        argv[0] = baseline;
        baselinePeaks[format] = RunChild(argv).peakMegabytes;
    }

    std::printf("\nHost pipeline: A4 photo at 600 dpi (%d x %d), medians of %d interleaved runs, %u cores\n\n", kWidth,
                kHeight, repetitions, std::thread::hardware_concurrency());
    std::printf("%-44s %8s %8s %9s %9s\n", "", "CPU s", "wall s", "CPU/ref", "wall/ref");
    PrintRow("pamditherbw -fs, grey PGM (reference)", ditherbw, ditherbw);
    PrintRow("inkband print --mode fine-h, PPM", threaded, ditherbw);
    PrintRow("  the same, --threads 1", single, ditherbw);
    png.PrintRows(ditherbw);
    PrintRow("PNG decoding alone (the host readers')", decode, ditherbw);
    PrintRow("inkband inspect --png", preview, ditherbw);
    if (!baseline.empty()) {
        PrintRow("baseline: inkband print --mode fine-h, PPM", baselinePrint, ditherbw);
        PrintRow("baseline: inkband inspect --png", baselinePreview, ditherbw);
    }
    std::printf("\nPeak memory (ru_maxrss) of inkband print --mode fine-h, MB:");
    double worst = 0;
    for (const char* format : {"png", "ppm", "jpg", "tif", "pdf"}) {
        std::printf(" %s %.0f", format, peaks[format]);
        worst = std::max(worst, peaks[format]);
    }
    if (!baseline.empty()) {
        std::printf("\n  baseline:");
        for (const char* format : {"png", "ppm", "jpg", "tif", "pdf"}) std::printf(" %s %.0f", format, baselinePeaks[format]);
    }
    std::printf("\nStreams from PPM and PNG, default threads and --threads 1, identical: %s\n", sameStream ? "yes" : "NO");

    const double refCpu = Median(ditherbw.cpu), refWall = Median(ditherbw.wall);
    std::printf("\nTargets:\n");
    std::printf("  page CPU <= pamditherbw CPU            %5.2f x  %s\n", Median(threaded.cpu) / refCpu,
                Verdict(Median(threaded.cpu) <= refCpu));
    std::printf("  page wall <= 0.6 x pamditherbw wall    %5.2f x  %s\n", Median(threaded.wall) / refWall,
                Verdict(Median(threaded.wall) <= 0.6 * refWall));
    std::printf("  peak memory <= %.0f MB                 %5.0f MB %s\n", kMemoryTargetMegabytes, worst,
                Verdict(worst <= kMemoryTargetMegabytes));
    png.PrintTargets(ditherbw, decode);
    RunProfileBench(inkband, picture, work, repetitions);
    return sameStream ? 0 : 1;
}

}  // namespace
}  // namespace inkband::host::bench

int main(int argc, char** argv) {
    // --pdf PATH, anywhere: a PDF of one's own timed too, next to the generated one.
    std::vector<std::string> args;
    std::string extraPdf;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--pdf" && i + 1 < argc) {
            extraPdf = argv[++i];
        } else {
            args.emplace_back(argv[i]);
        }
    }
    if (args.size() < 2 || args.size() > 4) {
        std::fprintf(stderr, "usage: %s INKBAND WORK_DIRECTORY [REPETITIONS [BASELINE_INKBAND]] [--pdf PDF]\n", argv[0]);
        return 2;
    }
    try {
        const int repetitions = args.size() >= 3 ? std::max(1, std::atoi(args[2].c_str())) : 3;
        const std::string baseline = args.size() == 4 ? args[3] : "";
        const int photo = inkband::host::bench::Run(args[0], args[1], repetitions, baseline);
        const bool pdf = inkband::host::bench::RunPdfBench(args[0], args[1], repetitions, baseline, extraPdf);
        return photo != 0 ? photo : (pdf ? 0 : 1);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "inkband_host_bench: %s\n", error.what());
        return 1;
    }
}
