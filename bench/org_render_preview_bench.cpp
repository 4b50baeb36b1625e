// The preview conversion of a generated 880 KB note (tagged TODO headings,
// paragraphs with emphasis, links and footnotes, 200 inline and 50 display
// formulas, aligned tables, source blocks, checkbox lists, planning lines):
// the whole conversion and its three stages apart. The first iteration fills
// the icon cache; the goal is 100 ms for the whole conversion.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "conversion_stages.hpp"
#include "generated_render_note.hpp"
#include "org_render/preview.hpp"

namespace org_render_preview_bench {
namespace {

// Icons go into a cache folder of this run.
void use_private_cache() {
    static const bool done = [] {
        char folder[] = "/tmp/quorvel-render-bench-XXXXXX";
        if (::mkdtemp(folder) != nullptr) ::setenv("XDG_CACHE_HOME", folder, 1);
        return true;
    }();
    (void)done;
}

void BM_OrgToHtml(benchmark::State& state) {
    use_private_cache();
    const std::string& text = rendered_note();
    benchmark::DoNotOptimize(preview::org_to_html(text, std::string("/tmp"), "1a1a1a", 16.0f));
    for (auto _ : state) benchmark::DoNotOptimize(preview::org_to_html(text, std::string("/tmp"), "1a1a1a", 16.0f));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_OrgToHtml)->Unit(benchmark::kMillisecond);

void BM_OrgTextPasses(benchmark::State& state) {
    const std::string& text = rendered_note();
    for (auto _ : state) benchmark::DoNotOptimize(preview::run_org_text_passes(text));
}
BENCHMARK(BM_OrgTextPasses)->Unit(benchmark::kMillisecond);

void BM_Writer(benchmark::State& state) {
    const preview::PreparedText prepared = preview::run_org_text_passes(rendered_note());
    for (auto _ : state) benchmark::DoNotOptimize(preview::run_writer(prepared.text, org_ops::parse_todo_keywords(rendered_note())));
}
BENCHMARK(BM_Writer)->Unit(benchmark::kMillisecond);

void BM_HtmlPasses(benchmark::State& state) {
    use_private_cache();
    const preview::PreparedText prepared = preview::run_org_text_passes(rendered_note());
    const std::string html = preview::run_writer(prepared.text, org_ops::parse_todo_keywords(rendered_note()));
    for (auto _ : state)
        benchmark::DoNotOptimize(preview::run_html_passes(html, prepared, std::string("/tmp"), "1a1a1a", 16.0f));
}
BENCHMARK(BM_HtmlPasses)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace org_render_preview_bench
