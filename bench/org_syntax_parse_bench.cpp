// Parsing and HTML writing of generated Org files (64 KB and 1 MB), and of
// long lines of markup characters that must stay linear.
#include <benchmark/benchmark.h>

#include <string>

#include "generated_org.hpp"
#include "org_syntax/html.hpp"
#include "org_syntax/parser.hpp"

namespace org_syntax_parse_bench {
namespace {

// Times org_syntax::parse alone and org_to_html as a whole on input built before the timed loop,
// so generating text never counts. Two benchmarks read generated documents of a given size, two
// repeat one short pattern up to 1 MB, and the last nests structure 2,000 deep. state.range(0)
// carries the size or the index of the pattern. Results go through DoNotOptimize so that the work
// is not dropped, and the bytes processed turn times into a rate that can be compared across
// sizes.
void BM_Parse(benchmark::State& state) {
    const std::string text = generated_org(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(org_syntax::parse(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Parse)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_ParseAndHtml(benchmark::State& state) {
    const std::string text = generated_org(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(org_syntax::org_to_html(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseAndHtml)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// One 1 MB line of a repeated markup pattern: time must grow linearly.
void BM_MarkupLine(benchmark::State& state) {
    // No pattern holds a newline, so the repeated text stays one line. It ends on a whole pattern:
    // "*a " is repeated 349,526 times, giving 1,048,578 bytes.
    static const char* const patterns[] = {"*a ", "[[a][", "[fn::", "<<a ", "$a ", "src_a{", "call_a(", "\\a[", "_a^", "@@a:", "{{{a(", "[[\\[", "- "};
    const std::string pattern = patterns[state.range(0)];
    std::string text;
    while (text.size() < (1u << 20)) text += pattern;
    for (auto _ : state) benchmark::DoNotOptimize(org_syntax::org_to_html(text));
    state.SetLabel(pattern);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
// The range is the index into patterns, which is read unchecked: 13 entries, so 0 to 12. Change
// both together.
BENCHMARK(BM_MarkupLine)->DenseRange(0, 12)->Unit(benchmark::kMillisecond);

// 1 MB of one repeated line: every line-level decision must stay linear.
void BM_ManyLines(benchmark::State& state) {
    static const char* const lines[] = {"- a\n", "| a | b |\n", "[fn:1] x\n", "#+begin_src\n", ":A:\n",
                                        "* h\n", "a\n", "  - [ ] a :: b\n", ": x\n", "#+begin_quote\n#+end_quote\n"};
    const std::string line = lines[state.range(0)];
    std::string text;
    while (text.size() < (1u << 20)) text += line;
    for (auto _ : state) benchmark::DoNotOptimize(org_syntax::org_to_html(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
// Ten entries in lines, so 0 to 9; a new entry needs a higher end here.
BENCHMARK(BM_ManyLines)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

// Deep structure: nested headlines, indented list items, quote blocks.
void BM_DeepStructure(benchmark::State& state) {
    std::string text;
    // Headline i has i stars, so the text grows with the square of the depth: 2,001,000 stars for
    // 2,000 headlines.
    for (int i = 1; i <= 2000; ++i) text += std::string(static_cast<std::size_t>(i), '*') + " h\n";
    for (int i = 0; i < 2000; ++i) text += std::string(static_cast<std::size_t>(i), ' ') + "- item\n";
    // All openings come before the first end line, so the blocks nest instead of following one
    // another.
    for (int i = 0; i < 2000; ++i) text += "#+begin_quote\n";
    for (int i = 0; i < 2000; ++i) text += "#+end_quote\n";
    for (auto _ : state) benchmark::DoNotOptimize(org_syntax::org_to_html(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DeepStructure)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace org_syntax_parse_bench
