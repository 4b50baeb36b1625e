// One typed character into a 1 MB code editor through its entity: the edit
// path with the display map, the search matches, diagnostics and the language
// feature requests, as the input method delivers it.

#include <benchmark/benchmark.h>

#include <string>

#include "base/input/state.hpp"
#include "platform/div.hpp"
#include "platform/test_app.hpp"

namespace panekit_base_editor_state_bench {
namespace {

using Editor = input::InputBaseState<input::EditorMode>;

std::string megabyte_text() {
    std::string line = "fn quick_brown_fox() { jumps_over(the_lazy_dog); }\n";
    std::string text;
    while (text.size() < (1u << 20)) text += line;
    return text;
}

void type_into(benchmark::State& state, bool with_query) {
    platform::TestApp t;
    auto window = t.open_window([](platform::Window&, platform::App&) -> platform::AnyElement { return platform::div(); });
    auto editor = t.app.new_entity<Editor>([&](Editor::Cx& cx) { return Editor::make(*window, cx); });
    editor.update(t.app, [&](Editor& e, Editor::Cx& cx) {
        e.set_value(megabyte_text(), cx);
        e.edit(cx, [](input::InputCore& c) { c.move_to_with_affinity(c.text.len() / 2, false); });
        if (with_query) {
            e.open_search(false, cx);
            e.set_search_query("lazy", true, cx);
        }
    });
    input::InputStateHandler<input::EditorMode> handler(t.app, editor);
    for (auto _ : state) {
        handler.replace_text_in_range(std::nullopt, "x");
        benchmark::DoNotOptimize(editor.read(t.app).core().text.len());
    }
}

void BM_EditorTypeOneCharacterInto1MB(benchmark::State& state) { type_into(state, false); }
void BM_EditorTypeOneCharacterInto1MBWithSearchOpen(benchmark::State& state) { type_into(state, true); }
BENCHMARK(BM_EditorTypeOneCharacterInto1MB);
BENCHMARK(BM_EditorTypeOneCharacterInto1MBWithSearchOpen);

}  // namespace
}  // namespace panekit_base_editor_state_bench
