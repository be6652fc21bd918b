// The benchmark families, registered at start-up by bench_main.
#pragma once

namespace inkband::bench {

// Whole pages: every layout, page kind and engine, named page/<layout>/<page>/<engine>.
void RegisterPageBenchmarks();

// The raster stages one at a time, named by stage and input.
void RegisterMicroBenchmarks();

}  // namespace inkband::bench
