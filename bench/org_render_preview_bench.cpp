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
#include "org_render/preview.hpp"

namespace {

constexpr std::size_t note_size = 880 * 1024;

std::string generated_note() {
    std::string out;
    out.reserve(note_size + 4096);
    out += "#+TITLE: Generated\n#+TAG_FACES: (\"urgent\" . (:foreground \"#fff\" :background \"#c0392b\"))\n\n";
    std::size_t section = 0;
    std::size_t inline_math = 0;
    std::size_t display_math = 0;
    while (out.size() < note_size) {
        const std::string n = std::to_string(section);
        out += "* TODO [#B] Project " + n + " with a [[https://example.org/" + n + "][link]] [1/3] :work:urgent:\n";
        out += "SCHEDULED: <2024-03-01 Fri> DEADLINE: <2024-03-08 Fri>\n";
        out += "Some *bold* and /italic/ text, =verbatim= and ~code~, a ==highlight== and a note[fn:" + n +
               "] with a [[file:notes.org::*Heading][file link]] and https://bare.example.org/" + n + ".\n";
        if (inline_math < 200 && section % 2 == 0) {
            out += "An inline formula $x_{" + n + "}^2$ in the text.\n";
            ++inline_math;
        }
        out += "More prose follows here -- with dashes --- and dots... and \\alpha entities and <https://x.org>.\n\n";
        out += "** DONE Details " + n + " :home:\n";
        out += "- [ ] first item with *bold*\n- [X] second item\n- [-] third item\n\n";
        out += "| <l> | <c> | <r> |\n| Name | Value | Note |\n|------+-------+------|\n| a " + n +
               " | 1.5 |  |\n| b | 2 | /y/ |\n\n";
        out += "#+begin_src python -n 3\ndef f(x):\n    return x * 2  # SCHEDULED: not an icon\n#+end_src\n\n";
        if (display_math < 50 && section % 8 == 0) {
            out += "\\begin{equation}\nE_{" + n + "} = mc^2\n\\end{equation}\n\n";
            ++display_math;
        }
        out += "[fn:" + n + "] The footnote text of " + n + ".\n\n";
        ++section;
    }
    return out;
}

const std::string& note() {
    static const std::string text = generated_note();
    return text;
}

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
    const std::string& text = note();
    benchmark::DoNotOptimize(preview::org_to_html(text, std::string("/tmp"), "1a1a1a", 16.0f));
    for (auto _ : state) benchmark::DoNotOptimize(preview::org_to_html(text, std::string("/tmp"), "1a1a1a", 16.0f));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_OrgToHtml)->Unit(benchmark::kMillisecond);

void BM_OrgTextPasses(benchmark::State& state) {
    const std::string& text = note();
    for (auto _ : state) benchmark::DoNotOptimize(preview::run_org_text_passes(text));
}
BENCHMARK(BM_OrgTextPasses)->Unit(benchmark::kMillisecond);

void BM_Writer(benchmark::State& state) {
    const preview::PreparedText prepared = preview::run_org_text_passes(note());
    for (auto _ : state) benchmark::DoNotOptimize(preview::run_writer(prepared.text));
}
BENCHMARK(BM_Writer)->Unit(benchmark::kMillisecond);

void BM_HtmlPasses(benchmark::State& state) {
    use_private_cache();
    const preview::PreparedText prepared = preview::run_org_text_passes(note());
    const std::string html = preview::run_writer(prepared.text);
    for (auto _ : state)
        benchmark::DoNotOptimize(preview::run_html_passes(html, prepared, std::string("/tmp"), "1a1a1a", 16.0f));
}
BENCHMARK(BM_HtmlPasses)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
