// Code-editor layer: soft wrap, display-row lookups and replace-all.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "base/input/editor/display_map.hpp"
#include "base/input/editor/editor_commands.hpp"

namespace panekit_base_editor_bench {
namespace {

// About 1 MB of prose-like lines of varied length.
std::string document(std::size_t bytes) {
    // The fixed seed makes the same text in every run, and taking rng() by remainder keeps it
    // independent of the library's distributions.
    std::mt19937 rng(3);
    const char* words[] = {"lorem ", "ipsum ", "dolor ", "sit ", "amet, ", "consectetur ", "adipiscing ", "elit "};
    std::string s;
    // Size is checked between lines, so the last line runs past bytes. The 200 covers an average
    // line (about 22 words of 7 bytes); a longer one makes the string grow once more.
    s.reserve(bytes + 200);
    while (s.size() < bytes) {
        // 3 to 42 words, so no line is empty and the shortest possible one still has 12 bytes
        // before its newline.
        std::size_t n = 3 + rng() % 40;
        for (std::size_t i = 0; i < n; ++i) s += words[rng() % 8];
        s += '\n';
    }
    return s;
}

platform::Font mono() {
    platform::Font f;
    f.family = "Mono";
    return f;
}

// The wrapper is made anew in each iteration, so every pass wraps the whole text from nothing; the
// rope is built once, outside the time.
void BM_SoftWrap1MbFake(benchmark::State& state) {
    platform::FakeTextSystem ts;
    input::Rope text(document(1 << 20));
    for (auto _ : state) {
        input::TextWrapper w(&ts, mono(), 14, 600.0f);
        w.wrap_all(text);
        benchmark::DoNotOptimize(w.total_rows());
    }
}
BENCHMARK(BM_SoftWrap1MbFake)->Unit(benchmark::kMillisecond);

// Opening a note: every line taken in before the width is known (one row
// each), then wrapped at the width of the first layout. Arg: the note's size.
void BM_OpenWrapWithoutThenWithWidth(benchmark::State& state) {
    platform::FakeTextSystem ts;
    input::Rope text(document(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        input::TextWrapper w(&ts, mono(), 14, std::nullopt);
        w.wrap_all(text);
        // This call gets the width but no text, so it works from what wrap_all took in and must
        // come after it.
        w.set_wrap_width(600.0f);
        benchmark::DoNotOptimize(w.total_rows());
    }
}
BENCHMARK(BM_OpenWrapWithoutThenWithWidth)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

// The first full wrap is outside the loop. One iteration is two edits, an insertion and its
// removal, each followed by an update, so the time shown covers both.
void BM_RewrapAfterOneLineEdit(benchmark::State& state) {
    platform::FakeTextSystem ts;
    input::Rope text(document(1 << 20));
    input::TextWrapper w(&ts, mono(), 14, 600.0f);
    w.wrap_all(text);
    // Three bytes into the middle line. Every generated line is longer than that, so the edit
    // stays inside one line and touches no newline.
    std::size_t at = text.line_to_offset(text.line_count() / 2) + 3;
    for (auto _ : state) {
        text.insert(at, "x");
        // update comes after the rope has changed, but its range is in offsets from before the
        // edit: {at, at} replaced by "x" here, then {at, at + 1} replaced by nothing. The pair
        // restores the text, so at stays valid for the next iteration.
        w.update(text, {at, at}, "x");
        text.remove(at, at + 1);
        w.update(text, {at, at + 1}, "");
    }
}
BENCHMARK(BM_RewrapAfterOneLineEdit)->Unit(benchmark::kMicrosecond);

// The continuation indents of every line of a wrapped 1 MB note set at once,
// as the Org editor's decorations of a freshly opened note set them.
void BM_IndentsOfWholeNote(benchmark::State& state) {
    platform::FakeTextSystem ts;
    input::Rope text(document(1 << 20));
    input::TextWrapper w(&ts, mono(), 14, 600.0f);
    w.wrap_all(text);
    // One indent of 2 for each line, and an empty list that takes them away again.
    std::vector<std::uint32_t> indents(text.line_count(), 2), none;
    for (auto _ : state) {
        w.set_line_indent_chars(indents);
        // Clearing makes the next iteration's indents a real change; without it, later passes
        // would set what is already there.
        w.set_line_indent_chars(none);
        benchmark::DoNotOptimize(w.total_rows());
    }
}
BENCHMARK(BM_IndentsOfWholeNote)->Unit(benchmark::kMillisecond);

void BM_DisplayRowLookups(benchmark::State& state) {
    platform::FakeTextSystem ts;
    input::Rope text(document(1 << 20));
    input::DisplayMap map(&ts, mono(), 14);
    // The width is given before the text is prepared, and both before any fold or row count is
    // asked for.
    map.on_layout_changed(600.0f);
    map.ensure_text_prepared(text);
    if (state.range(0)) {
        for (std::size_t line = 10; line + 20 < text.line_count(); line += 100) map.fold_range(line, line + 20);
    }
    std::mt19937 rng(5);
    // Counted after folding, so that rng() % rows picks a row that exists. Buffer lines are drawn
    // from the whole text, so some lookups ask for a line within a fold, such as 115.
    std::size_t rows = map.display_row_count(), lines = text.line_count();
    for (auto _ : state) {
        std::size_t line = map.display_row_to_buffer_line(rng() % rows);
        benchmark::DoNotOptimize(map.buffer_line_to_display_row(rng() % lines));
        benchmark::DoNotOptimize(map.display_row_column_to_offset(rng() % rows, 5));
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_DisplayRowLookups)->Arg(0)->Arg(1);

void BM_ReplaceAll10000Matches(benchmark::State& state) {
    std::string text;
    // The text has "Needle" and the query is "needle", so the expected 10,000 matches are reached
    // only when case is ignored.
    for (int i = 0; i < 10000; ++i) text += "some filler text around the Needle of line " + std::to_string(i) + "\n";
    for (auto _ : state) {
        // Replacing uses up the matches, so each iteration needs a fresh core and search. Building
        // them is kept out of the time.
        state.PauseTiming();
        input::InputHost host;
        input::InputCore core(input::FieldKind::Editor, &host);
        core.default_value(text);
        input::SearchSession search;
        search.update_query("needle", true);
        search.matcher.update(core.text);
        state.ResumeTiming();
        std::size_t n = input::replace_all_search_matches(core, host, search, "pin", true);
        // A wrong count is reported as an error, so a replacement that misses matches cannot pass
        // for a fast one.
        if (n != 10000) state.SkipWithError("wrong match count");
    }
}
BENCHMARK(BM_ReplaceAll10000Matches)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace panekit_base_editor_bench
