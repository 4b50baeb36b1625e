// The whole edit path of one typed character: ranged replacement, history,
// selections and the change event.

#include <benchmark/benchmark.h>

#include <string>

#include "base/input/input_core.hpp"

namespace panekit_base_typing_bench {
namespace {

// Times one inserted character on an InputCore directly, with no window and no drawing. One
// benchmark types at the middle of about 1 MB and reports the plain total of events counted by the
// host; the other types at a thousand cursors at once. The core holds a pointer to the host, so
// the host is declared first and destroyed last.
struct CountingHost : input::InputHost {
    std::size_t events = 0;
    void emit(const input::InputEvent&) override { ++events; }
};

std::string megabyte_text() {
    std::string line = "The quick brown fox jumps over the lazy dog, again and again.\n";
    std::string text;
    while (text.size() < (1u << 20)) text += line;
    return text;
}

void BM_TypeOneCharacterInto1MB(benchmark::State& state) {
    CountingHost host;
    input::InputCore core(input::FieldKind::Editor, &host);
    core.default_value(megabyte_text());
    core.move_to_with_affinity(core.text.len() / 2, false);
    // The text is not reset between passes, so it grows as the run goes on.
    for (auto _ : state) {
        core.replace_text_in_range(std::nullopt, "x");
        benchmark::DoNotOptimize(core.text.len());
    }
    state.counters["events"] = static_cast<double>(host.events);
}
BENCHMARK(BM_TypeOneCharacterInto1MB);

void BM_ThousandCursorsTypeOneCharacter(benchmark::State& state) {
    CountingHost host;
    input::InputCore core(input::FieldKind::Textarea, &host);
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "line of text\n";
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass starts again from the same 1,000 lines, untimed, since the previous insert
        // lengthened every line and shifted the line starts the cursors are built from.
        core.set_value(text);
        std::vector<input::Selection> cursors;
        for (std::size_t row = 0; row < 1000; ++row)
            cursors.push_back(input::Selection::cursor(row, input::line_start_offset(core.text, row)));
        core.selections.replace_all(std::move(cursors));
        state.ResumeTiming();
        core.replace_text_in_range(std::nullopt, "x");
        benchmark::DoNotOptimize(core.text.len());
    }
}
BENCHMARK(BM_ThousandCursorsTypeOneCharacter);

}  // namespace
}  // namespace panekit_base_typing_bench
