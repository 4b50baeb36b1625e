// The "org" language's provider on the generated 1 MB note: the captures of a
// 60-line viewport and the fold ranges just after a one-character edit (the
// section-wise re-parse included), and a parse from cold for comparison.
#include <benchmark/benchmark.h>

#include <string>

#include "generated_org.hpp"
#include "org_editor/syntax_provider.hpp"

namespace {

struct EditedNote {
    platform::Rope rope;
    std::size_t at = 0;  // where the character goes: inside a paragraph line mid-text
    std::size_t view_start = 0;
    std::size_t view_end = 0;
    bool inserted = false;

    EditedNote() {
        const std::string text = generated_org(1 << 20);
        rope = platform::Rope(text);
        at = text.find("Some /italic/", text.size() / 2) + 5;
        const std::size_t line = rope.offset_to_line(at);
        view_start = rope.line_to_offset(line - 30);
        view_end = rope.line_to_offset(line + 30);
    }
    // Types or deletes one character, so the text keeps its size.
    void edit() {
        if (inserted) rope.remove(at, at + 1);
        else rope.insert(at, "x");
        inserted = !inserted;
    }
};

// Each iteration types or deletes one character, then asks the provider.
template <class Ask>
void after_each_edit(benchmark::State& state, const char* counter, Ask ask) {
    EditedNote note;
    org_highlight::OrgSyntaxProvider provider;
    benchmark::DoNotOptimize(ask(provider, note));
    std::size_t found = 0;
    for (auto _ : state) {
        note.edit();
        auto answer = ask(provider, note);
        found = answer.size();
        benchmark::DoNotOptimize(answer);
    }
    state.counters[counter] = static_cast<double>(found);
}

void BM_ViewportCapturesAfterEdit(benchmark::State& state) {
    after_each_edit(state, "captures", [](const org_highlight::OrgSyntaxProvider& p, const EditedNote& n) {
        return p.captures(n.rope, n.view_start, n.view_end);
    });
}
BENCHMARK(BM_ViewportCapturesAfterEdit)->Unit(benchmark::kMicrosecond);

void BM_FoldRangesAfterEdit(benchmark::State& state) {
    after_each_edit(state, "folds", [](const org_highlight::OrgSyntaxProvider& p, const EditedNote& n) {
        return p.fold_ranges(n.rope);
    });
}
BENCHMARK(BM_FoldRangesAfterEdit)->Unit(benchmark::kMicrosecond);

// What an editor pays once the viewport's captures were taken after the edit.
void BM_FoldRangesOfTheEditedText(benchmark::State& state) {
    EditedNote note;
    org_highlight::OrgSyntaxProvider provider;
    note.edit();
    benchmark::DoNotOptimize(provider.captures(note.rope, note.view_start, note.view_end));
    for (auto _ : state) benchmark::DoNotOptimize(provider.fold_ranges(note.rope));
}
BENCHMARK(BM_FoldRangesOfTheEditedText)->Unit(benchmark::kMicrosecond);

void BM_ViewportCapturesFromCold(benchmark::State& state) {
    EditedNote note;
    for (auto _ : state) {
        org_highlight::OrgSyntaxProvider provider;
        benchmark::DoNotOptimize(provider.captures(note.rope, note.view_start, note.view_end));
    }
}
BENCHMARK(BM_ViewportCapturesFromCold)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
