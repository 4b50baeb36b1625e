// Property, tag and column-view operations over note-sized and large buffers.
#include "org_core/properties.hpp"
#include "org_core/tags.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace org_core_metadata_bench {
namespace {

// Times tag alignment, tag search, column views and property key collection on Org text held in
// memory. The first four benchmarks share one generated outline, with the benchmark argument as
// its heading count, while the last builds its own text of mostly blank lines. Each text is built
// before the timed loop and stays const, so every pass reads the same input.
std::string outline(std::size_t headings) {
    std::string text = "#+FILETAGS: :notes:\n#+TAGS: [ GTD : work home {p@.+} ]\n#+PROPERTY: Effort_ALL 0:10 0:30 1:00\n";
    for (std::size_t i = 0; i < headings; ++i) {
        // Levels cycle from one to four stars and the second tag from t0 to t6: heading 5 gets two
        // stars and :work:t5:.
        text += std::string(1 + i % 4, '*') + " TODO Heading number " + std::to_string(i) + " :work:t" +
                std::to_string(i % 7) + ":\n";
        // Headings 0, 3, 6 and so on get a drawer, so 1000 headings hold 334 of them.
        if (i % 3 == 0) text += ":PROPERTIES:\n:Effort: 0:30\n:ID: id-" + std::to_string(i) + "\n:END:\n";
        text += "Some body text under the heading, long enough to look like a note.\n\n";
    }
    return text;
}

void BM_AlignAllTags(benchmark::State& state) {
    const std::string text = outline(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(tags::align_all_tags(text, 77));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_AlignAllTags)->Arg(1000)->Arg(10000);

void BM_TagSparseTree(benchmark::State& state) {
    const std::string text = outline(static_cast<std::size_t>(state.range(0)));
    // No heading carries GTD itself: it is the group tag of the #+TAGS line, and its member work
    // stands on every heading.
    for (auto _ : state) benchmark::DoNotOptimize(tags::sparse_tree_tag_search(text, "GTD"));
}
BENCHMARK(BM_TagSparseTree)->Arg(1000)->Arg(10000);

void BM_ColumnViewForBuffer(benchmark::State& state) {
    const std::string text = outline(static_cast<std::size_t>(state.range(0)));
    const auto columns = properties::parse_column_format("%ITEM %TODO %Effort{:} %ID");
    for (auto _ : state) {
        // Built afresh in every pass, so the summaries go into new rows and not into ones already
        // summarised.
        auto rows = properties::build_column_view_for_buffer(text, columns);
        properties::apply_column_summaries(rows, columns);
        benchmark::DoNotOptimize(properties::column_view_to_org_table(columns, rows));
    }
}
BENCHMARK(BM_ColumnViewForBuffer)->Arg(200)->Arg(1000);

void BM_PropertyKeys(benchmark::State& state) {
    const std::string text = outline(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(properties::collect_property_keys_with_standard(text));
}
BENCHMARK(BM_PropertyKeys)->Arg(1000)->Arg(10000);

// Long runs of blank lines are where patterns that skip leading white space
// could turn quadratic.
void BM_PropertyKeysBlankRun(benchmark::State& state) {
    const std::string text = "* H\n:PROPERTIES:\n:A: 1\n" + std::string(static_cast<std::size_t>(state.range(0)), '\n') +
                             ":END:\n" + std::string(static_cast<std::size_t>(state.range(0)), '\n');
    for (auto _ : state) {
        benchmark::DoNotOptimize(properties::collect_property_keys(text));
        // Offset 0 is the start of the only heading, whose drawer holds the first blank run
        // between :A: and :END:.
        benchmark::DoNotOptimize(properties::find_property_drawer_for_heading(text, 0));
    }
}
BENCHMARK(BM_PropertyKeysBlankRun)->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace org_core_metadata_bench
