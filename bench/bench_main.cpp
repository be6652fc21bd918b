// inkband_bench: whole pages against reference encoders, and micro benchmarks.
// Google Benchmark flags apply (--benchmark_filter, --benchmark_repetitions, ...).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>

#include "bench_registry.h"
#include "ratio_report.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    inkband::bench::RegisterPageBenchmarks();
    inkband::bench::RegisterMicroBenchmarks();
    // Colours only on a terminal, so that a saved report reads as text.
    inkband::bench::RatioReporter reporter(isatty(fileno(stdout)) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                                  : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
