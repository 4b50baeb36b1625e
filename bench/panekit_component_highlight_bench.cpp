// Highlighting cost on large files: initial parse, re-parse after a one-character
// edit, and the styles of one screen (60 lines), for Rust, Python and Markdown
// with code blocks, at 256 KiB and 1 MiB.

#include "component/highlighter/highlighter.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace panekit_component_highlight_bench {
namespace {

using highlighter::SyntaxHighlighter;

class AllStyles : public platform::HighlightStyleResolver {
public:
    std::optional<platform::HighlightStyle> style(std::string_view name) const override {
        platform::HighlightStyle s;
        s.font_weight = static_cast<float>(name.size());
        return s;
    }
};

std::string sample(std::string_view language, std::size_t bytes) {
    std::string unit;
    if (language == "rust") {
        unit = "/// Adds things.\npub fn add(a: i32, b: i32) -> i32 {\n    let s = format!(\"{} {}\", a, b);\n"
               "    if a > b { return a - b; }\n    a + b // sum\n}\n\n";
    } else if (language == "python") {
        unit = "class Point:\n    \"\"\"A point.\"\"\"\n    def __init__(self, x, y):\n        self.x = x  # x\n"
               "        self.y = [y, None, True]\n\n    def norm(self):\n        return (self.x ** 2) ** 0.5\n\n";
    } else {
        unit = "## Section\n\nSome *emphasis* and `code` with a [link](http://x).\n\n```rust\nfn main() {\n"
               "    let v = vec![1, 2];\n}\n```\n\n- item one\n- item two\n\n";
    }
    std::string text;
    while (text.size() < bytes) text += unit;
    return text;
}

void args(benchmark::internal::Benchmark* b) {
    for (int language = 0; language < 3; ++language) {
        for (int size : {256 * 1024, 1024 * 1024}) b->Args({language, size});
    }
    b->Unit(benchmark::kMillisecond);
}

const char* language_of(const benchmark::State& state) {
    static const char* names[] = {"rust", "python", "markdown"};
    return names[state.range(0)];
}

void BM_InitialParse(benchmark::State& state) {
    platform::Rope text(sample(language_of(state), state.range(1)));
    for (auto _ : state) {
        auto h = SyntaxHighlighter::make(language_of(state));
        benchmark::DoNotOptimize(h.update(std::nullopt, text));
    }
    state.SetLabel(language_of(state));
}
BENCHMARK(BM_InitialParse)->Apply(args);

// Flips the byte at `at` and back, re-highlighting after each change.
void reparse_after_edits_at(benchmark::State& state, const std::string& source, std::size_t at) {
    auto h = SyntaxHighlighter::make(language_of(state));
    platform::Rope text(source);
    h.update(std::nullopt, text);
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        TSInputEdit edit{};
        edit.start_byte = static_cast<uint32_t>(at);
        edit.old_end_byte = static_cast<uint32_t>(at + 1);
        edit.new_end_byte = static_cast<uint32_t>(at + 1);
        edit.start_point = highlighter::point_at(text, at);
        edit.old_end_point = highlighter::point_at(text, at + 1);
        edit.new_end_point = edit.old_end_point;
        char c = text.byte_at(at);
        text.replace(at, at + 1, flip ? std::string_view(&c, 1) : std::string_view(c == 'x' ? "y" : "x"));
        flip = !flip;
        state.ResumeTiming();
        benchmark::DoNotOptimize(h.update(edit, text));
    }
    state.SetLabel(language_of(state));
}

// The byte in the middle of the text, wherever it falls: at 1 MiB of Rust the
// first "/" of a doc comment between two functions, so the edit breaks the
// top-level structure.
void BM_ReparseAfterEdit(benchmark::State& state) {
    std::string source = sample(language_of(state), state.range(1));
    reparse_after_edits_at(state, source, source.size() / 2);
}
BENCHMARK(BM_ReparseAfterEdit)->Apply(args);

// Typing as it mostly happens: one identifier letter inside a function body
// (for Markdown, a word of a paragraph) near the middle of the text.
void BM_ReparseAfterEditInBody(benchmark::State& state) {
    std::string source = sample(language_of(state), state.range(1));
    static const char* needles[] = {"a + b //", "self.x = x", "Some *emphasis*"};
    std::size_t at = source.find(needles[state.range(0)], source.size() / 2);
    if (at == std::string::npos) {
        state.SkipWithError("no edit site in the sample");
        return;
    }
    reparse_after_edits_at(state, source, at);
}
BENCHMARK(BM_ReparseAfterEditInBody)->Apply(args);

void BM_StylesOfOneScreen(benchmark::State& state) {
    auto h = SyntaxHighlighter::make(language_of(state));
    platform::Rope text(sample(language_of(state), state.range(1)));
    h.update(std::nullopt, text);
    std::size_t line = text.line_count() / 2;
    highlighter::ByteRange screen{text.line_to_offset(line), text.line_to_offset(line + 60)};
    AllStyles resolver;
    for (auto _ : state) benchmark::DoNotOptimize(h.styles(screen, resolver));
    state.SetLabel(language_of(state));
}
BENCHMARK(BM_StylesOfOneScreen)->Apply(args);

}  // namespace
}  // namespace panekit_component_highlight_bench
