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
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child_run.h"
#include "medians.h"
#include "pdf_bench.h"
#include "picture_files.h"
#include "png_decode_costs.h"
#include "profile_bench.h"

namespace inkband::host::bench {
namespace {

constexpr int kWidth = 4960;  // A4 at 600 dpi
// 297 mm / 25.4 * 600 is 7015.7, taken as 7016; the width, 210 mm, comes to 4960.6 and is taken as
// 4960.
constexpr int kHeight = 7016;
constexpr int kDpi = 600;
constexpr double kMemoryTargetMegabytes = 160;

// The times of one program over all rounds; entry r of both vectors comes from the same run. The
// peak memory of a ChildCost is dropped here, as Run takes it from separate runs.
struct Samples {
    std::vector<double> cpu, wall;
    void Add(const ChildCost& cost) {
        cpu.push_back(cost.cpuSeconds);
        wall.push_back(cost.wallSeconds);
    }
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The ratios divide median by median, not round by round. Run passes the reference as its own
// samples for the first row, which therefore shows 1.00 twice.
void PrintRow(const char* name, const Samples& samples, const Samples& reference) {
    const double cpu = Median(samples.cpu), wall = Median(samples.wall);
    std::printf("%-44s %8.2f %8.2f %9.2f %9.2f\n", name, cpu, wall, cpu / Median(reference.cpu), wall / Median(reference.wall));
}

// Runs `argv` after removing the file it writes (the path after -o, or
// after inspect's --png), outside the timing: replacing the last round's
// file makes the program's final rename free that file's blocks, 0.09 s for
// a 49 MB stream, which is no part of printing.
ChildCost RunAfresh(const std::vector<std::string>& argv) {
    for (std::size_t i = 0; i + 1 < argv.size(); ++i) {
        if (argv[i] == "-o" || argv[i] == "--png") std::filesystem::remove(argv[i + 1]);
    }
    return RunChild(argv);
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

// The photo printed from PNG, as users print one: with the default threads
// and with one, against the reference; and what decoding it costs on one
// thread (png_decode_costs.h). With threads the page decodes on a thread of
// its own while the pool halftones it, so the decoding bounds the print's
// wall time, and zlib's inflate bounds the decoding.
class PngPrintRows {
public:
    // `baseline`: the baseline program's threaded print, or nothing.
    PngPrintRows(std::string png, std::vector<std::string> threaded, std::vector<std::string> single,
                 std::vector<std::string> baseline)
        : png_(std::move(png)),
          threadedArgv_(std::move(threaded)),
          singleArgv_(std::move(single)),
          baselineArgv_(std::move(baseline)) {}

    void RunRound() {
        threaded_.Add(RunAfresh(threadedArgv_));
        single_.Add(RunAfresh(singleArgv_));
        if (!baselineArgv_.empty()) baseline_.Add(RunAfresh(baselineArgv_));
        decode_.Add(DecodePng(png_, kWidth));
        inflate_.Add(InflatePngData(png_));
    }

    void PrintRows(const Samples& reference) const {
        PrintRow("inkband print --mode fine-h, PNG", threaded_, reference);
        PrintRow("  the same, --threads 1", single_, reference);
        if (!baselineArgv_.empty()) PrintRow("  baseline: default threads", baseline_, reference);
        PrintRow("PNG decoding alone (the host readers')", decode_, reference);
        PrintRow("  zlib's inflate of its data alone", inflate_, reference);
    }

    void PrintTargets(const Samples& reference) const {
        const double refCpu = Median(reference.cpu), refWall = Median(reference.wall);
        const double cpu = Median(threaded_.cpu), wall = Median(threaded_.wall);
        const unsigned cores = std::thread::hardware_concurrency();
        std::printf("  PNG page CPU <= pamditherbw CPU        %5.2f x  %s\n", cpu / refCpu, Verdict(cpu <= refCpu));
        if (cores < 4) {
            std::printf("  PNG page wall <= 0.35 x pamditherbw    %5.2f x  not judged: %u cores (needs 4)\n", wall / refWall,
                        cores);
            return;
        }
        std::printf("  PNG page wall <= 0.35 x pamditherbw    %5.2f x  %s\n", wall / refWall, Verdict(wall <= 0.35 * refWall));
        if (wall > 0.35 * refWall) {
            const double decode = Median(decode_.wall), inflate = Median(inflate_.wall);
            std::printf("    bounded by the decoding, %.2f s (%.2f x), of which zlib's inflate %.2f s (%.2f x): the print %.2f s\n",
                        decode, decode / refWall, inflate, inflate / refWall, wall);
        }
    }

private:
    std::string png_;
    std::vector<std::string> threadedArgv_, singleArgv_, baselineArgv_;
    Samples threaded_, single_, baseline_, decode_, inflate_;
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
    std::vector<std::string> pngBaseline;
    if (!baseline.empty()) {
        pngBaseline = print(file("photo.png"), file("png-baseline.prn"), {});
        pngBaseline[0] = baseline;
    }
    PngPrintRows png(file("photo.png"), print(file("photo.png"), file("png-threads.prn"), {}),
                     print(file("photo.png"), file("png-single.prn"), {"--threads", "1"}), pngBaseline);
    const std::vector<std::string> inspect = {inkband, "inspect", file("threads.prn"), "--png", file("preview.png"),
                                              "--mode", "fine-h", "-q"};

    std::vector<std::string> printBaseline = print(file("photo.ppm"), file("baseline.prn"), {});
    printBaseline[0] = baseline;
    std::vector<std::string> inspectBaseline = inspect;
    inspectBaseline[0] = baseline;

    std::fprintf(stderr, "warming up, then %d interleaved repetitions\n", repetitions);
    RunChild(reference);
    RunChild(printThreaded);
    Samples ditherbw, threaded, single, preview, baselinePrint, baselinePreview;
    for (int r = 0; r < repetitions; ++r) {
        ditherbw.Add(RunChild(reference));
        threaded.Add(RunAfresh(printThreaded));
        single.Add(RunAfresh(printSingle));
        png.RunRound();
        preview.Add(RunAfresh(inspect));
        if (!baseline.empty()) {
            baselinePrint.Add(RunAfresh(printBaseline));
            baselinePreview.Add(RunAfresh(inspectBaseline));
        }
    }
    const std::string singleStream = ReadFile(file("single.prn"));
    const bool sameStream = ReadFile(file("threads.prn")) == singleStream && ReadFile(file("png-threads.prn")) == singleStream &&
                            ReadFile(file("png-single.prn")) == singleStream;

    std::map<std::string, double> peaks, baselinePeaks;
    for (const char* format : {"png", "ppm", "jpg", "tif", "pdf"}) {
        std::vector<std::string> argv = print(file((std::string("photo.") + format).c_str()), file("memory.prn"), {});
        peaks[format] = RunAfresh(argv).peakMegabytes;
        if (baseline.empty()) continue;
        argv[0] = baseline;
        baselinePeaks[format] = RunAfresh(argv).peakMegabytes;
    }

    std::printf("\nHost pipeline: A4 photo at 600 dpi (%d x %d), medians of %d interleaved runs, %u cores\n\n", kWidth,
                kHeight, repetitions, std::thread::hardware_concurrency());
    std::printf("%-44s %8s %8s %9s %9s\n", "", "CPU s", "wall s", "CPU/ref", "wall/ref");
    PrintRow("pamditherbw -fs, grey PGM (reference)", ditherbw, ditherbw);
    PrintRow("inkband print --mode fine-h, PPM", threaded, ditherbw);
    PrintRow("  the same, --threads 1", single, ditherbw);
    png.PrintRows(ditherbw);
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
    png.PrintTargets(ditherbw);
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
