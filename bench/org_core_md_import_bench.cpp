// Converting a long Markdown note with every common construct.

#include "org_core/md_import.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace org_core_md_import_bench {
namespace {

// Measures how fast md_import::markdown_to_org turns Markdown into Org text. The note is built
// once before the timed loop, from a front matter block and the given number of sections that
// differ only in their index, so 10 and 1000 sections show how the cost grows with length.
std::string sample_note(std::size_t sections) {
    std::string markdown = "---\ntitle: Sample\ntags: [a, b]\n---\n";
    for (std::size_t i = 0; i < sections; ++i) {
        markdown += "## Section " + std::to_string(i) + "\n\n";
        markdown += "Some *emphasis*, **strong** text, `code`, $x^2$ and a [link](https://example.org)[^" +
                    std::to_string(i) + "].\n\n";
        markdown += "- item\n  - [ ] task\n- [x] done\n\n";
        markdown += "> [!NOTE]\n> A note.\n\n";
        markdown += "| a | b |\n|:--|--:|\n| 1 | 2 |\n\n";
        markdown += "```cpp\nint main() { return 0; }\n```\n\n";
        // Uses the same index as the reference above, so each label is defined once: section 2 has
        // [^2] and then its footnote.
        markdown += "[^" + std::to_string(i) + "]: Footnote " + std::to_string(i) + ".\n\n";
    }
    return markdown;
}

void BM_MarkdownToOrg(benchmark::State& state) {
    const std::string markdown = sample_note(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(md_import::markdown_to_org(markdown));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * markdown.size()));
}
BENCHMARK(BM_MarkdownToOrg)->Arg(10)->Arg(1000);

}  // namespace
}  // namespace org_core_md_import_bench
