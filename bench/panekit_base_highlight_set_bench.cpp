// The Org editor's highlights of a 10 MiB note (about 250,000 entries in a few
// dozen styles) as the text element meets them in every frame and as every
// typed character moves them: the entries meeting the shown 4 KB, one
// character typed in the middle of the note (noted, and applied to every entry
// once per so many edits), and a keystroke's share: a character typed, then
// the entries of the lines shown around it.

#include <benchmark/benchmark.h>

#include <random>

#include "base/input/highlight_set.hpp"

namespace panekit_base_highlight_set_bench {
namespace {

input::HighlightList note_highlights(std::size_t text_len = 10u << 20, std::size_t count = 250'000) {
    std::mt19937 rng(9);
    input::HighlightList list;
    list.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        platform::HighlightStyle s;
        s.color = platform::Hsla{static_cast<float>(rng() % 24) / 24, 0.5f, 0.5f, 1};
        if (i % 7 == 0) s.font_weight = 700;
        std::size_t start = rng() % text_len;
        list.push_back({{start, start + 3 + rng() % 40}, s});
    }
    return list;
}

void BM_HighlightsMeetingTheShownLines(benchmark::State& state) {
    input::HighlightSet set(note_highlights());
    std::size_t at = 5u << 20;
    for (auto _ : state) {
        benchmark::DoNotOptimize(set.meeting({at, at + 4096}));
        at = (at + 4096) % (10u << 20);
    }
}
BENCHMARK(BM_HighlightsMeetingTheShownLines)->Unit(benchmark::kMicrosecond);

void BM_HighlightsMovedThroughATypedCharacter(benchmark::State& state) {
    input::HighlightSet set(note_highlights());
    std::size_t at = 5u << 20;
    for (auto _ : state) {
        set.move_through_edit({at, at}, 1);
        ++at;
    }
}
BENCHMARK(BM_HighlightsMovedThroughATypedCharacter)->Unit(benchmark::kMicrosecond);

void BM_HighlightsTypedCharacterThenShownLines(benchmark::State& state) {
    input::HighlightSet set(note_highlights());
    std::size_t at = 5u << 20;
    for (auto _ : state) {
        set.move_through_edit({at, at}, 1);
        ++at;
        benchmark::DoNotOptimize(set.meeting({at - 2048, at + 2048}));
    }
}
BENCHMARK(BM_HighlightsTypedCharacterThenShownLines)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace panekit_base_highlight_set_bench
