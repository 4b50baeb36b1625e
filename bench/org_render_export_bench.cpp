// The exports of the generated 880 KB note: Org to Markdown and Org to Typst
// text (each should feel instant: goal 100 ms), the HTML page's body (and its size), and the
// PDF of a 50 KB note, which waits for the compiler process (measured, no
// goal), and of a 1 MiB note (goal 10 s, the typesetting included); the PDF
// of one long source block of 1,000 to 10,000 lines (goal: linear, 10 s).
#include <benchmark/benchmark.h>

#include <string>

#include "generated_render_note.hpp"
#include "org_render/html_export.hpp"
#include "org_render/md_export.hpp"
#include "org_render/typst_export.hpp"

namespace org_render_export_bench {
namespace {

void BM_OrgToMarkdown(benchmark::State& state) {
    const std::string& text = rendered_note();
    for (auto _ : state) benchmark::DoNotOptimize(md_export::org_to_markdown(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_OrgToMarkdown)->Unit(benchmark::kMillisecond);

void BM_OrgToTypst(benchmark::State& state) {
    const std::string& text = rendered_note();
    for (auto _ : state) benchmark::DoNotOptimize(typst_export::org_to_typst(text, "a4", 2.5f));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_OrgToTypst)->Unit(benchmark::kMillisecond);

// One PDF of the text per iteration, the compiler's run included.
void pdf_of(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        const auto pdf = typst_export::org_to_pdf(text, "a4", 2.5f);
        if (!pdf.ok()) {
            state.SkipWithError(pdf.error().message().c_str());
            break;
        }
        benchmark::DoNotOptimize(pdf.value());
    }
}

void BM_OrgToPdf50KB(benchmark::State& state) { pdf_of(state, generated_render_note(50 * 1024)); }
BENCHMARK(BM_OrgToPdf50KB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_OrgToPdf1MiB(benchmark::State& state) { pdf_of(state, generated_render_note(1024 * 1024)); }
BENCHMARK(BM_OrgToPdf1MiB)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A note that is one source block of `lines` lines of Python.
std::string src_block_note(int lines) {
    std::string text = "* Code\n#+begin_src python\n";
    for (int i = 0; i < lines; ++i) text += "    total_" + std::to_string(i) + " = compute(" + std::to_string(i) + ") * 2  # step\n";
    return text + "#+end_src\n";
}

// The PDF of one long source block: the time grows with its length, not its
// square (goal: 10,000 lines within 10 s, the typesetting included).
void BM_OrgToPdfSourceBlock(benchmark::State& state) { pdf_of(state, src_block_note(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_OrgToPdfSourceBlock)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The other exports of that block, for the figures beside the PDF's.
void BM_SourceBlockToHtmlAndMarkdown(benchmark::State& state) {
    const std::string text = src_block_note(10000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(preview::html_export_body(text, std::nullopt, "1a1a1a", 16, {}));
        benchmark::DoNotOptimize(md_export::org_to_markdown(text));
    }
}
BENCHMARK(BM_SourceBlockToHtmlAndMarkdown)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HtmlExportBody(benchmark::State& state) {
    const std::string& text = rendered_note();
    const std::vector<std::string> folders = preview::picture_cache_folders();
    std::size_t page = 0;
    for (auto _ : state) page = preview::html_export_body(text, std::nullopt, "1a1a1a", 16, folders).size();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    // A formula used in many places is in the page once.
    state.counters["page_bytes"] = static_cast<double>(page);
}
BENCHMARK(BM_HtmlExportBody)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace org_render_export_bench
