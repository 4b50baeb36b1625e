// Rich text parsing on a background thread: the preview's HTML of generated Org
// files (64 KB and 880 KB of Org) through html::parse, the same through the
// two-parse reference, and 1 MB of Markdown through markdown::parse.
#include <benchmark/benchmark.h>

#include <string>

#include "base/text/format/html.hpp"
#include "base/text/format/markdown.hpp"
#include "generated_org.hpp"
#include "org_syntax/html.hpp"

namespace {

const std::string& preview_html(std::size_t org_size) {
    static std::string small = org_syntax::org_to_html(generated_org(64 << 10));
    static std::string large = org_syntax::org_to_html(generated_org(880 << 10));
    return org_size == (64u << 10) ? small : large;
}

void BM_HtmlParse(benchmark::State& state) {
    const std::string& html = preview_html(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(html::parse(html));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}
BENCHMARK(BM_HtmlParse)->Arg(64 << 10)->Arg(880 << 10)->Unit(benchmark::kMillisecond);

void BM_HtmlParseReparsed(benchmark::State& state) {
    const std::string& html = preview_html(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(html::parse_reparsed(html));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}
BENCHMARK(BM_HtmlParseReparsed)->Arg(64 << 10)->Arg(880 << 10)->Unit(benchmark::kMillisecond);

std::string generated_markdown(std::size_t size) {
    static const char* const sections[] = {
        "# Heading with *emphasis* and `code`\n\nA paragraph with **bold**, a [link](https://example.org \"t\"), "
        "an autolink https://example.org/x and ~strike~.\nA second line with a footnote[^1].\n\n",
        "- [ ] task one\n- [x] task two\n  1. nested\n  2. items\n\n> A quote\n> over two lines.\n\n",
        "| Name | Value |\n|:-----|------:|\n| a | 1.5 |\n| b | 2 |\n\n```python\ndef f(x):\n    return x * 2\n```\n\n",
        "Inline <b>html</b> and an image ![alt](image.png).\n\n<div><p>block html</p></div>\n\n---\n\n",
    };
    std::string out;
    for (std::size_t i = 0; out.size() < size; ++i) out += sections[i % std::size(sections)];
    return out + "\n[^1]: The footnote.\n";
}

void BM_MarkdownParse(benchmark::State& state) {
    const std::string markdown = generated_markdown(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        base::NodeContext context;
        benchmark::DoNotOptimize(markdown::parse(markdown, context));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * markdown.size()));
}
BENCHMARK(BM_MarkdownParse)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace


BENCHMARK_MAIN();
