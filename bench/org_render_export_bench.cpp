// The exports of the generated 880 KB note: Org to Markdown (the export
// command should feel instant: goal 100 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "generated_render_note.hpp"
#include "org_render/md_export.hpp"

namespace {

void BM_OrgToMarkdown(benchmark::State& state) {
    const std::string& text = rendered_note();
    for (auto _ : state) benchmark::DoNotOptimize(md_export::org_to_markdown(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_OrgToMarkdown)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
