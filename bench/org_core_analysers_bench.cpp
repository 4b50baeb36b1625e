// One full decoration pass (every inline and line analyser the editor runs
// after each edit) over generated Org files of 64 KB and 1 MB.

#include "org_core/org_ops.hpp"
#include "org_core/org_ops/decorations.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>

namespace org_core_analysers_bench {
namespace {

// The fixed seed makes the text depend on the target alone, so benchmarks that ask for the same
// size measure the same bytes, in each run.
std::string generate_org(std::size_t target) {
    // Each entry ends with a newline and closes the blocks or drawers it opens, so entries can
    // follow each other in any order and the next heading's stars still start a line. Keep both
    // when adding one.
    static const char* const paragraphs[] = {
        "Some *bold* text, /italic/ words and _underlined_ ones; ~code~ and =verbatim= too.\n",
        "A link [[https://example.org][example]] and a footnote[fn:1] with +strike+ text.\n",
        "Inline math $a^2 + b^2 = c^2$ and \\(x_i\\) next to H_2O, x^{n+1} and \\alpha{} -- \\beta --- ok...\n",
        "- [ ] a task item with *emphasis*\n  - [X] a nested item\n1. first\n2. second\n",
        "| Name | Value |\n|------+-------|\n| *a*  | $1$   |\n| b    | 2     |\n",
        "#+BEGIN_SRC python -n 1 -r\ndef f(x):  # (ref:def)\n    return x ** 2 * 3\n#+END_SRC\n",
        "#+BEGIN_QUOTE\nA quoted line with /style/.\n#+END_QUOTE\n",
        "\\begin{equation}\nE = mc^2\n\\end{equation}\n",
        "#+CAPTION: A table caption\n#+NAME: tbl\n",
        ":PROPERTIES:\n:ID: 1234\n:END:\n",
        "-----\n",
        "[fn:1] The footnote text, with ~code~.\n",
        "\n",
    };
    std::mt19937 rng(42);
    std::string text = "#+TITLE: Benchmark\n#+AUTHOR: Quorvel\n#+STARTUP: overview\n\n";
    int heading = 0;
    // Sections are added whole, so the text is usually a little longer than the target.
    while (text.size() < target) {
        int level = 1 + static_cast<int>(rng() % 3);
        // The run of spaces before the tags gives the tag padding analyser something to find on
        // each heading.
        text += std::string(static_cast<std::size_t>(level), '*') + " Heading " + std::to_string(++heading) +
                "         :work:notes:\n";
        // n is drawn once, in the loop's initialiser, giving 2 to 6 paragraphs; a draw in the
        // condition would change the bound at each step.
        for (int i = 0, n = 2 + static_cast<int>(rng() % 5); i < n; ++i) {
            text += paragraphs[rng() % (sizeof paragraphs / sizeof paragraphs[0])];
        }
    }
    return text;
}

// The analysers run one after another, each over the whole text, so the time is the sum of twelve
// separate calls. The text is made before the loop and is not timed.
void decoration_pass(benchmark::State& state) {
    const std::string text = generate_org(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(org_ops::compute_inline_emphasis_ranges(text));
        benchmark::DoNotOptimize(org_ops::compute_latex_fragment_ranges(text));
        benchmark::DoNotOptimize(org_ops::compute_special_symbol_ranges(text));
        benchmark::DoNotOptimize(org_ops::compute_sub_superscript_ranges(text, org_ops::SubSuperMode::All));
        benchmark::DoNotOptimize(org_ops::compute_keyword_prefix_ranges(text));
        benchmark::DoNotOptimize(org_ops::compute_block_contexts(text));
        benchmark::DoNotOptimize(org_ops::detect_metadata_block(text));
        benchmark::DoNotOptimize(org_ops::compute_caption_ranges(text));
        benchmark::DoNotOptimize(org_ops::compute_ref_label_ranges(text));
        benchmark::DoNotOptimize(org_ops::compute_tag_padding_ranges(text));
        benchmark::DoNotOptimize(org_ops::compute_horizontal_rule_lines(text));
        benchmark::DoNotOptimize(org_ops::compute_org_line_indents(text));
    }
    // Counts the text once per iteration although twelve calls take it, so the rate is that of the
    // whole pass. It uses the real length, not range(0), because the generator overshoots.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(decoration_pass)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The same results from the one shared scan.
void shared_decoration_pass(benchmark::State& state) {
    // Same generator and sizes as decoration_pass, so the two rates compare directly.
    const std::string text = generate_org(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(org_ops::compute_org_decorations(text, org_ops::SubSuperMode::All));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(shared_decoration_pass)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The look for a #+STARTUP line when a note is opened, in a 10 MB note that
// has none: every line is read.
void startup_visibility_of_a_note_without_one(benchmark::State& state) {
    std::string text = generate_org(10 << 20);
    // Cuts the one header line that generate_org writes; no paragraph holds another. The literal
    // must match that header: a longer or shorter value there would leave a remnant or eat into
    // the next line, and without the keyword find returns npos and erase throws.
    text.erase(text.find("#+STARTUP:"), std::string_view("#+STARTUP: overview\n").size());
    for (auto _ : state) benchmark::DoNotOptimize(org_ops::parse_startup_visibility(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(startup_visibility_of_a_note_without_one)->Unit(benchmark::kMillisecond);

// What the editor decorates after a keystroke: 60 shown lines of a 1 MB note,
// at its top, its middle and its end (range(0) in percent of the text).
void visible_lines(benchmark::State& state) {
    const std::string text = generate_org(1 << 20);
    // With 50, a text of 1,048,576 bytes would give offset 524,288, which can fall inside a line;
    // the next step moves it back to that line's start.
    std::size_t start = text.size() * static_cast<std::size_t>(state.range(0)) / 100;
    start = org_ops::line_span_at(text, start).start;
    std::size_t end = start;
    // Adding 1 steps over the newline, so the next call looks at the following line; the loop
    // stops early when the text runs out.
    for (int i = 0; i < 59 && end < text.size(); ++i) end = org_ops::line_span_at(text, end).end + 1;
    // If the last line had no newline, the added 1 would put end past the text.
    end = std::min(end, text.size());
    for (auto _ : state) {
        // The analyser still gets the full text along with the range, so comparing the three
        // positions shows whether the cost depends on where the lines are.
        benchmark::DoNotOptimize(
            org_ops::compute_org_decorations_in_range(text, {start, end}, org_ops::SubSuperMode::All));
    }
}
BENCHMARK(visible_lines)->Arg(0)->Arg(50)->Arg(99)->Unit(benchmark::kMicrosecond);

// Each analyser alone over 1 MB, to see where the pass spends its time.
template <class F>
void single(benchmark::State& state, F f) {
    // All captures below get the same text, so their times can be set against each other. The
    // capture's name becomes the suffix of the benchmark's name, as in single/emphasis.
    const std::string text = generate_org(1 << 20);
    for (auto _ : state) benchmark::DoNotOptimize(f(text));
}
BENCHMARK_CAPTURE(single, emphasis, [](const std::string& t) { return org_ops::compute_inline_emphasis_ranges(t); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(single, latex, [](const std::string& t) { return org_ops::compute_latex_fragment_ranges(t); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(single, symbols, [](const std::string& t) { return org_ops::compute_special_symbol_ranges(t); })->Unit(benchmark::kMillisecond);
// Uses the same mode as decoration_pass, so this time is comparable to its share there.
BENCHMARK_CAPTURE(single, sub_super, [](const std::string& t) { return org_ops::compute_sub_superscript_ranges(t, org_ops::SubSuperMode::All); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(single, keyword_prefixes, [](const std::string& t) { return org_ops::compute_keyword_prefix_ranges(t); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(single, line_indents, [](const std::string& t) { return org_ops::compute_org_line_indents(t); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(single, tag_padding, [](const std::string& t) { return org_ops::compute_tag_padding_ranges(t); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(single, captions, [](const std::string& t) { return org_ops::compute_caption_ranges(t); })->Unit(benchmark::kMillisecond);
// decoration_pass does not call this analyser, so leave its time out when adding these up against
// the pass.
BENCHMARK_CAPTURE(single, footnotes, [](const std::string& t) { return org_ops::compute_footnote_ranges(t); })->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace org_core_analysers_bench
