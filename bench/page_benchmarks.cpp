// Whole pages. Every iteration starts from freshly copied rows (outside the
// timed region) for every engine alike, since the module packs some planes in
// place; the rows then come from memory, not from a warm cache, for all of them.
#include <benchmark/benchmark.h>

#include <exception>
#include <map>
#include <string>

#include "bench_registry.h"
#include "page_engines.h"
#include "stream_check.h"

namespace inkband::bench {
namespace {

// The stream of every page is checked once before inkband is timed on it;
// what the check counted is kept for the report.
const StreamCheck& CheckOnce(GeneratedPage& page) {
    static std::map<std::string, StreamCheck> checked;
    const std::string key = std::string(page.layout().name) + "/" + NameOf(page.kind());
    auto found = checked.find(key);
    if (found == checked.end()) found = checked.emplace(key, CheckInkbandStream(page)).first;
    return found->second;
}

void EncodePage(benchmark::State& state, const BenchLayout* layout, PageKind kind, Engine engine) {
    std::uint64_t produced = 0;
    GeneratedPage* page = nullptr;
    try {
        page = &PageFor(*layout, kind);
        if (engine == Engine::kInkband) {
            const StreamCheck& check = CheckOnce(*page);
            if (!check.fault.empty()) {
                state.SkipWithError(("wrong output: " + check.fault).c_str());
                return;
            }
            state.counters["allocs_page1"] = static_cast<double>(check.allocationsFirstPage);
            state.counters["allocs_page2"] = static_cast<double>(check.allocationsLaterPage);
        }
        const auto runner = MakeEngine(engine, *page);
        for (auto _ : state) {
            state.PauseTiming();
            page->Refresh();
            state.ResumeTiming();
            produced = runner->Run(*page);
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page->RasterBytes()));
    state.counters["page_MB"] = static_cast<double>(page->RasterBytes()) / 1e6;
    state.counters["out_MB"] = static_cast<double>(produced) / 1e6;
    state.counters["inked_rows"] = page->InkedRows();
}

}  // namespace

void RegisterPageBenchmarks() {
    for (const BenchLayout& layout : kBenchLayouts) {
        for (const PageKind kind : kPageKinds) {
            for (const Engine engine : kEngines) {
                const std::string name = std::string("page/") + layout.name + "/" + NameOf(kind) + "/" + NameOf(engine);
                benchmark::RegisterBenchmark(name.c_str(), EncodePage, &layout, kind, engine)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
}

}  // namespace inkband::bench
