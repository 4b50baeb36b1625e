// Parsing and HTML writing of generated Org files (64 KB and 1 MB), and of
// long lines of markup characters that must stay linear.
#include <benchmark/benchmark.h>

#include <string>

#include "org_syntax/html.hpp"
#include "org_syntax/parser.hpp"

namespace {

std::string generated_org(std::size_t size) {
    static const char* const sections[] = {
        "* TODO [#A] Project *alpha* with [[https://example.org][a link]] :work:plan:\n"
        "SCHEDULED: <2024-03-01 Fri 10:00 +1w>\n:PROPERTIES:\n:ID: 1234-abcd\n:END:\n"
        "Some /italic/ and _underlined_ text, =verbatim= and ~code~, with \\alpha and x^{2} and H_2O.\n"
        "A second line of the paragraph with a footnote[fn:1] and a [[file:notes.org::*Heading][file link]].\n\n",
        "** Lists\n- [ ] first item with *bold*\n- [X] second item\n  - nested one\n  - nested two\n"
        "- term :: description of the term\n1. one\n2. two\n\n",
        "** Table\n| Name | Value | Note |\n|------+-------+------|\n| a    |   1.5 | x    |\n| b    |  2,25 | /y/  |\n\n",
        "** Code\n#+begin_src python -n 1\ndef f(x):\n    return x * 2\n#+end_src\n#+begin_quote\nA quote with "
        "@@html:<b>@@raw@@html:</b>@@.\n#+end_quote\n: fixed width\n-----\n",
        "*** DONE Notes :home:\nCLOSED: [2024-02-01 Thu 09:00]\n:LOGBOOK:\nCLOCK: [2024-02-01 Thu 08:00]--[2024-02-01 Thu "
        "09:00] =>  1:00\n:END:\n#+CAPTION: A caption\n[[./image.png]]\n[fn:1] The footnote text.\n\n",
    };
    std::string out;
    out.reserve(size + 1024);
    std::size_t i = 0;
    while (out.size() < size) out += sections[i++ % std::size(sections)];
    return out;
}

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
    static const char* const patterns[] = {"*a ", "[[a][", "[fn::", "<<a ", "$a ", "src_a{", "call_a(", "\\a[", "_a^", "@@a:", "{{{a(", "[[\\[", "- "};
    const std::string pattern = patterns[state.range(0)];
    std::string text;
    while (text.size() < (1u << 20)) text += pattern;
    for (auto _ : state) benchmark::DoNotOptimize(org_syntax::org_to_html(text));
    state.SetLabel(pattern);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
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
BENCHMARK(BM_ManyLines)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

// Deep structure: nested headlines, indented list items, quote blocks.
void BM_DeepStructure(benchmark::State& state) {
    std::string text;
    for (int i = 1; i <= 2000; ++i) text += std::string(static_cast<std::size_t>(i), '*') + " h\n";
    for (int i = 0; i < 2000; ++i) text += std::string(static_cast<std::size_t>(i), ' ') + "- item\n";
    for (int i = 0; i < 2000; ++i) text += "#+begin_quote\n";
    for (int i = 0; i < 2000; ++i) text += "#+end_quote\n";
    for (auto _ : state) benchmark::DoNotOptimize(org_syntax::org_to_html(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DeepStructure)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
