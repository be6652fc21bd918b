/*
 * Gathers the time per page of each page benchmark while the console report runs, then prints a
 * table that sets inkband against the reference engines. ReportRuns fills three maps keyed by
 * benchmark name, and Finalize reads them once all runs are in. The link between the two is the
 * name: PageKey must build the same string that the benchmarks were registered under, or the table
 * stays without that entry.
 */
#include "ratio_report.h"

#include <cstdio>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "bench_layouts.h"
#include "generated_page.h"
#include "page_engines.h"

namespace inkband::bench {
namespace {

// Takes the first "model name" line of /proc/cpuinfo and skips the colon and the space after it.
// Where the file or such a line does not exist, the answer is "unknown".
std::string CpuModel() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    }
    return "unknown";
}

std::string PageKey(const BenchLayout& layout, PageKind kind, Engine engine) {
    return std::string("page/") + layout.name + "/" + NameOf(kind) + "/" + NameOf(engine);
}

// Two decimals below 10 and one from there on: 6.25 stays "6.25", 12.34 becomes "12.3". The choice
// is made before rounding, so 9.999 prints as "10.00".
std::string Ratio(double value) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(value < 10 ? 2 : 1) << value;
    return text.str();
}

}  // namespace

bool RatioReporter::ReportContext(const Context& context) {
    GetOutputStream() << "CPU model: " << CpuModel() << "\n"
                      << "Compiler: " << __VERSION__ << "\n";
    return ConsoleReporter::ReportContext(context);
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // A failed or skipped benchmark leaves no time behind, so the table shows a dash for that
        // reference, or no row when inkband itself failed.
        if (run.error_occurred) continue;
        const std::string name = run.run_name.function_name;
        if (name.rfind("page/", 0) != 0) continue;
        // CPU time: on a shared machine it counts this process's work only.
        const double seconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
        if (run.run_type == Run::RT_Aggregate) {
            // Statistics keep the repetitions' common iteration count.
            if (run.aggregate_name == "median") {
                seconds_[name] = seconds;
                // Once a median is stored, single runs no longer replace it. Until then each
                // repetition overwrites the one before.
                fromMedian_[name] = true;
            }
        } else if (!fromMedian_[name]) {
            seconds_[name] = seconds;
        }
        // The spread statistics of a constant counter are 0: take the size from a run or the median.
        const bool sized = run.run_type != Run::RT_Aggregate || run.aggregate_name == "median";
        if (const auto size = run.counters.find("page_MB"); sized && size != run.counters.end()) {
            pageMegabytes_[name] = size->second.value;
        }
    }
    // The base class still gets every run, including those passed over above, so the usual console
    // lines are complete.
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    std::ostream& out = GetOutputStream();
    bool any = false;
    for (const auto& [name, seconds] : seconds_) any = any || seconds > 0;
    // With no page timed, for instance when a filter chose other benchmarks, no table is printed.
    if (!any) return;
    bool medians = false;
    for (const auto& [name, median] : fromMedian_) medians = medians || median;
    out << "\nRatios: inkband's speed over each reference's on the same rows ("
        << (medians ? "medians of the repetitions" : "single runs") << ", CPU time).\n"
        << "Targets: photo and noise >= 6x libtiff and >= 0.15x memcpy; text and blank >= 0.3x read_scan.\n\n"
        << "| layout | page | inkband ms/page | inkband MB/s | x memcpy | x read_scan | x libtiff | x classic | targets |\n"
        << "|---|---|---|---|---|---|---|---|---|\n";
    for (const BenchLayout& layout : kBenchLayouts) {
        for (const PageKind kind : kPageKinds) {
            const auto own = seconds_.find(PageKey(layout, kind, Engine::kInkband));
            if (own == seconds_.end()) continue;
            const double inkband = own->second;
            // Time of the reference divided by inkband's time, so above 1 means inkband is faster:
            // 40 ms for libtiff against 5 ms gives 8, which meets the target of 6. A reference
            // that was not timed gives -1, which no real ratio can be.
            auto ratio = [&](Engine engine) -> double {
                const auto found = seconds_.find(PageKey(layout, kind, engine));
                return found == seconds_.end() ? -1 : found->second / inkband;
            };
            auto cell = [&](Engine engine) { return ratio(engine) < 0 ? std::string("-") : Ratio(ratio(engine)); };
            std::string targets;
            auto judge = [&](Engine engine, double target) {
                const double value = ratio(engine);
                // A reference that was not run is neither met nor missed; it is left out of the
                // targets column.
                if (value < 0) return;
                targets += std::string(targets.empty() ? "" : ", ") + NameOf(engine) + (value >= target ? " met" : " MISSED");
            };
            // Dense pages are judged against encoding and copying, the others against merely
            // reading the rows.
            if (IsDense(kind)) {
                judge(Engine::kLibtiff, 6);
                judge(Engine::kMemcpy, 0.15);
            } else {
                judge(Engine::kReadScan, 0.3);
            }
            const double megabytes = pageMegabytes_[own->first];
            out << "| " << layout.name << " | " << NameOf(kind) << " | " << Ratio(inkband / 1e-3) << " | "
                << Ratio(megabytes / inkband) << " | " << cell(Engine::kMemcpy) << " | " << cell(Engine::kReadScan)
                << " | " << cell(Engine::kLibtiff) << " | " << cell(Engine::kClassicPackBits) << " | "
                << (targets.empty() ? "-" : targets) << " |\n";
        }
    }
}

}  // namespace inkband::bench
