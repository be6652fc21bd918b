/*
 * Compares the CPU time, wall time and peak memory of `inkband print` with those of pdftoppm on a
 * generated text PDF and an optional second one. RunPdfBench first writes the generated document
 * and builds a command line per program and document, then runs them in rounds and collects the
 * costs in the Timings of each PdfCase. Medians are taken only when the tables and targets are
 * printed, so at least one repetition is needed. The .prn files left in the work directory by the
 * last round are then compared byte for byte. That comparison alone decides the return value: a
 * missed target is printed but does not make the bench fail.
 */
#include "pdf_bench.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child_run.h"
#include "inkband/readers/document.h"
#include "medians.h"
#include "write_pdf.h"

namespace inkband::host::bench {
namespace {

constexpr int kTextPages = 12;
constexpr double kCpuTarget = 1.5;   // of pdftoppm's CPU time
constexpr double kWallTarget = 1.0;  // of pdftoppm's wall time, with 4 cores or more
// Below this many cores the wall ratio is still printed but gets no verdict.
constexpr unsigned kWallTargetCores = 4;
constexpr double kMemoryTargetMegabytes = 160;  // with one thread

// The words go into PDF literal strings unescaped, so none may contain a parenthesis or a
// backslash. The longest has eight letters, which bounds the line length in PageContent.
constexpr const char* kWords[] = {
    "printer", "page",    "ink",     "document", "paper",  "margin", "colour",  "render",  "strip",   "thread",
    "memory",  "budget",  "stream",  "module",   "nozzle", "head",   "pass",    "dither",  "error",   "plane",
    "cyan",    "magenta", "yellow",  "black",    "light",  "dark",   "grey",    "white",   "pixel",   "row",
    "column",  "width",   "height",  "inch",     "point",  "scale",  "turn",    "crop",    "fit",     "fill",
    "and",     "the",     "of",      "to",       "in",     "is",     "for",     "with",    "as",      "on",
    "that",    "each",    "every",   "which",    "when",   "where",  "before",  "after",   "between", "without"};

// A linear congruential generator whose arithmetic wraps modulo 2^32. The fixed seed makes the
// document the same on each run, so changing the seed, the constants or the order of draws changes
// what is measured.
struct Lcg {
    std::uint32_t state = 26;
    std::uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        // The lowest bits of such a generator repeat after very few steps, and the callers take
        // small remainders, so the low eight bits are dropped.
        return state >> 8;
    }
};

// One page: a heading, then paragraphs of about 85 characters a line in
// Helvetica or Times, with a subheading now and then.
std::string PageContent(int page, Lcg& random) {
    std::string content = "BT\n/F2 16 Tf 1 0 0 1 72 770 Tm (Section " + std::to_string(page) +
                          ": how the pages are printed) Tj\n/F1 10 Tf 12 TL 1 0 0 1 72 740 Tm\n";
    int linesInParagraph = 0;
    const char* font = "/F1";
    // Lines are 12 points apart (the TL above), so 54 of them starting at y 740 reach down to 740
    // - 53 * 12 = 104, still on the 842-point page.
    for (int line = 0; line < 54; ++line) {
        // A paragraph has at least seven lines, and after that each further line has one chance in
        // four of being a break instead. The random number is drawn only once the length test
        // passes, so the order of the two conditions shapes the whole sequence.
        if (linesInParagraph > 6 && random.Next() % 4 == 0) {
            content += "T*\n";
            linesInParagraph = 0;
            if (random.Next() % 3 == 0) {
                content += "/F2 12 Tf (Part " + std::to_string(line) + " of section " + std::to_string(page) +
                           ") Tj T*\n";
                // The subheading takes a line besides the blank one, so it is counted here to keep
                // the page's length bounded.
                ++line;
            }
            font = random.Next() % 2 == 0 ? "/F1" : "/F3";
            // The font is set again after each break because a subheading leaves /F2 selected. The
            // third character of the name tells the two body fonts apart: "/F1" gets 10 points and
            // "/F3" gets 11.
            content += std::string(font) + (font[2] == '1' ? " 10 Tf\n" : " 11 Tf\n");
            continue;
        }
        std::string text;
        // Words are added until the line has 80 characters. From 79, a space and an eight-letter
        // word give 88, so lines run from 80 to 88.
        while (text.size() < 80) {
            if (!text.empty()) text += ' ';
            text += kWords[random.Next() % std::size(kWords)];
        }
        content += "(" + text + ") Tj T*\n";
        ++linesInParagraph;
    }
    content += "ET\n";
    return content;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string CoresName() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test. The first processor listed speaks for the whole machine.
        if (line.rfind("model name", 0) == 0) {
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos) return line.substr(line.find_first_not_of(' ', colon + 1));
        }
    }
    return "unknown cores";
}

// pdftoppm writes each page to a file of its own, named after the root and
// the page number (padded to the page count's digits): each such name is a
// link to /dev/null, so that its rendering, not the disk, is timed.
std::string DiscardingRoot(const std::string& work, const std::string& name, int pages) {
    const std::filesystem::path directory = std::filesystem::path(work) / ("pdftoppm-" + name);
    std::filesystem::create_directories(directory);
    for (int page = 1; page <= pages; ++page) {
        // The padding pdftoppm will choose is not worked out; links for widths one to three are
        // made instead. Page 7 gets page-7, page-07 and page-007, which covers documents of up to
        // 999 pages.
        for (int digits = 1; digits <= 3; ++digits) {
            char number[16];
            std::snprintf(number, sizeof number, "%0*d", digits, page);
            const std::filesystem::path link = directory / ("page-" + std::string(number) + ".ppm");
            std::error_code ignored;
            // create_symlink throws when the name exists, and it can: from an earlier run, or
            // within this loop, where page 12 gives "12" for both one and two digits.
            std::filesystem::remove(link, ignored);
            std::filesystem::create_symlink("/dev/null", link);
        }
    }
    return (directory / "page").string();
}

// The costs of one program on one document, an entry in each vector per run. Times are later
// reduced to medians, while the peak is the highest of the runs, so a single large run decides it.
struct Timings {
    std::vector<double> cpu, wall;
    double peak = 0;
    void Add(const ChildCost& cost) {
        cpu.push_back(cost.cpuSeconds);
        wall.push_back(cost.wallSeconds);
        peak = std::max(peak, cost.peakMegabytes);
    }
};

// One document with its page count, the argument lists to run on it and the costs each gathers.
// The two baseline lists and their timings stay empty when no baseline program is given.
struct PdfCase {
    std::string name;
    std::string path;
    int pages = 0;
    std::vector<std::string> reference, threaded, single, baselineThreaded, baselineSingle;
    Timings pdftoppm, inkbandThreaded, inkbandSingle, oldThreaded, oldSingle;
};

// The ratios divide median by median, so both Timings need at least one run. The reference row is
// passed as its own reference and shows 1.00 twice.
void PrintRow(const char* name, const Timings& timings, const Timings& reference) {
    const double cpu = Median(timings.cpu), wall = Median(timings.wall);
    std::printf("  %-42s %8.2f %8.2f %9.2f %9.2f %8.0f\n", name, cpu, wall, cpu / Median(reference.cpu),
                wall / Median(reference.wall), timings.peak);
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

void WriteTextPdf(const std::string& path, int pages) {
    // An object's number is its index plus one, and the references in the strings rely on it: the
    // catalog is 1, the page tree 2 and the fonts 3 to 5. The page tree is left empty until its
    // kids are known.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>"};
    std::string kids;
    Lcg random;
    for (int page = 1; page <= pages; ++page) {
        // Each page adds two objects, itself and then its content stream: page 1 is object 6 with
        // content 7, page 2 is object 8 with content 9.
        const std::size_t pageObject = objects.size() + 1;
        kids += std::to_string(pageObject) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R "
                          "/F2 4 0 R /F3 5 0 R >> >> /Contents " +
                          std::to_string(pageObject + 1) + " 0 R >>");
        // One generator runs on through the pages, so their text differs.
        const std::string content = PageContent(page, random);
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    std::ofstream out(path, std::ios::binary);
    out << testing::AssemblePdf(objects);
    if (!out) throw std::runtime_error("cannot write " + path);
}

bool RunPdfBench(const std::string& inkband, const std::string& work, int repetitions, const std::string& baseline,
                 const std::string& extraPdf) {
    std::vector<PdfCase> cases;
    const std::string generated = work + "/text.pdf";
    WriteTextPdf(generated, kTextPages);
    const auto add = [&cases](const std::string& name, const std::string& path) {
        PdfCase c;
        c.name = name;
        c.path = path;
        cases.push_back(std::move(c));
    };
    add("generated text", generated);
    if (!extraPdf.empty()) add(std::filesystem::path(extraPdf).filename().string(), extraPdf);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        PdfCase& c = cases[i];
        c.pages = OpenDocument(c.path)->PageCount();
        // The comparison of the streams further down rebuilds this name from the same index, so
        // the two places must agree.
        const std::string tag = "pdf" + std::to_string(i);
        c.reference = {"pdftoppm", "-r", "600", c.path, DiscardingRoot(work, tag, c.pages)};
        const auto print = [&](const std::string& program, const std::string& output, bool oneThread) {
            std::vector<std::string> argv = {program, "print", c.path, "--paper", "a4", "-o", work + "/" + output, "-q"};
            if (oneThread) argv.insert(argv.end(), {"--threads", "1"});
            return argv;
        };
        // These two outputs need names of their own because they are compared at the end. The
        // baseline runs share one file, which is overwritten and not read here.
        c.threaded = print(inkband, tag + "-threads.prn", false);
        c.single = print(inkband, tag + "-single.prn", true);
        if (!baseline.empty()) {
            c.baselineThreaded = print(baseline, tag + "-baseline.prn", false);
            c.baselineSingle = print(baseline, tag + "-baseline.prn", true);
        }
    }

    std::fprintf(stderr, "PDF: warming up, then %d interleaved repetitions\n", repetitions);
    // The costs of these first runs are dropped, so that loading programs and documents into the
    // file cache does not weigh on the first round.
    for (const PdfCase& c : cases) {
        RunChild(c.reference);
        RunChild(c.threaded);
    }
    // Each round runs the programs one after another, so a slow spell of the machine touches them
    // all rather than one program's whole series.
    for (int r = 0; r < repetitions; ++r) {
        for (PdfCase& c : cases) {
            c.pdftoppm.Add(RunChild(c.reference));
            c.inkbandThreaded.Add(RunChild(c.threaded));
            c.inkbandSingle.Add(RunChild(c.single));
            if (!baseline.empty()) {
                c.oldThreaded.Add(RunChild(c.baselineThreaded));
                c.oldSingle.Add(RunChild(c.baselineSingle));
            }
        }
    }

    // This may be 0 when the number is unknown, and then the wall target is not judged.
    const unsigned cores = std::thread::hardware_concurrency();
    std::printf("\nPDF onto A4 at 600 dpi, medians of %d interleaved runs, %u cores (%s)\n", repetitions, cores,
                CoresName().c_str());
    std::printf("pdftoppm -r 600 writes every page to /dev/null (links named as its page files)\n\n");
    std::printf("  %-42s %8s %8s %9s %9s %8s\n", "", "CPU s", "wall s", "CPU/ref", "wall/ref", "peak MB");
    bool sameStreams = true;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const PdfCase& c = cases[i];
        std::printf("%s, %d pages:\n", c.name.c_str(), c.pages);
        PrintRow("pdftoppm -r 600 (reference)", c.pdftoppm, c.pdftoppm);
        PrintRow("inkband print --paper a4", c.inkbandThreaded, c.pdftoppm);
        PrintRow("  the same, --threads 1", c.inkbandSingle, c.pdftoppm);
        if (!baseline.empty()) {
            PrintRow("baseline: inkband print --paper a4", c.oldThreaded, c.pdftoppm);
            PrintRow("baseline:   the same, --threads 1", c.oldSingle, c.pdftoppm);
        }
        const std::string tag = work + "/pdf" + std::to_string(i);
        const bool same = ReadWholeFile(tag + "-threads.prn") == ReadWholeFile(tag + "-single.prn");
        std::printf("  streams with default threads and --threads 1 identical: %s\n", same ? "yes" : "NO");
        // One differing document keeps the result false, whatever the later ones give.
        sameStreams = sameStreams && same;
    }
    std::printf("\nTargets (default threads against pdftoppm):\n");
    for (const PdfCase& c : cases) {
        // The verdict uses the unrounded ratio: 1.504 prints as 1.50 x and is still MISSED against
        // 1.5.
        const double cpu = Median(c.inkbandThreaded.cpu) / Median(c.pdftoppm.cpu);
        const double wall = Median(c.inkbandThreaded.wall) / Median(c.pdftoppm.wall);
        std::printf("  %s: CPU <= %.1f x pdftoppm             %5.2f x  %s\n", c.name.c_str(), kCpuTarget, cpu,
                    Verdict(cpu <= kCpuTarget));
        if (cores >= kWallTargetCores) {
            std::printf("  %s: wall <= %.1f x pdftoppm            %5.2f x  %s\n", c.name.c_str(), kWallTarget, wall,
                        Verdict(wall <= kWallTarget));
        } else {
            std::printf("  %s: wall <= %.1f x pdftoppm            %5.2f x  not judged: fewer than %u cores\n",
                        c.name.c_str(), kWallTarget, wall, kWallTargetCores);
        }
        // Memory is judged on the single-threaded runs, unlike the two time targets, and on their
        // highest peak.
        std::printf("  %s: peak memory, --threads 1 <= %.0f MB  %5.0f MB %s\n", c.name.c_str(), kMemoryTargetMegabytes,
                    c.inkbandSingle.peak, Verdict(c.inkbandSingle.peak <= kMemoryTargetMegabytes));
    }
    return sameStreams;
}

}  // namespace inkband::host::bench
