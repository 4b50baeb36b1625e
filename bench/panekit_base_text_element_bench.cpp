// Frames of a code editor showing 60 lines of a 1 MB document with the real
// text system: a first frame, an idle frame after no change, a frame after one
// typed character, a frame in which only the caret blinks; and soft-wrapping
// the whole document.

#include <benchmark/benchmark.h>

#include <string>

#include "base/input/state.hpp"
#include "base/input/text_element.hpp"
#include "platform/div.hpp"
#include "platform/pango_text_system.hpp"
#include "platform/test_app.hpp"

namespace panekit_base_text_element_bench {
namespace {

using namespace platform;
using State = input::InputBaseState<input::EditorMode>;

std::string document() {
    std::string s;
    std::size_t n = 0;
    while (s.size() < (1u << 20)) {
        s += "    let value_" + std::to_string(n) + " = compute(alpha, beta, gamma) + offset * " +
             std::to_string(n % 97) + ";\n";
        ++n;
    }
    return s;
}

struct Editor {
    TestApp t;
    std::unique_ptr<Window> window;
    std::optional<Entity<State>> state;

    Editor() {
        register_bundled_fonts();
        t.app.set_text_system(make_pango_text_system());
        // 60 lines of 20 px.
        WindowOptions options;
        options.size = {900, 1200};
        window = t.open_window(
            [this](Window&, App&) -> AnyElement {
                if (!state) return div();
                return div().w(px(900)).h(px(1200)).child(input::text_element(*state, ""));
            },
            options);
        state = t.app.new_entity<State>([&](State::Cx& cx) {
            auto s = State::make(*window, cx);
            s.view.mode = input::LayoutMode::code_editor("text");
            s.view.animations = false;
            return s;
        });
        state->update(t.app, [](State& s, State::Cx& cx) { s.set_value(document(), cx); });
        window->focus(state->read(t.app).focus_handle);
        frame();
    }
    void frame() {
        window->refresh();
        window->draw();
    }
};

void BM_CodeEditorFrame(benchmark::State& st) {
    Editor e;
    if (e.window->scene().all<GlyphRun>().size() < 60) st.SkipWithError("the editor did not show 60 lines");
    for (auto _ : st) {
        e.state->update(e.t.app, [](State& s, State::Cx& cx) { cx.notify(); (void)s; });
        e.frame();
    }
}
BENCHMARK(BM_CodeEditorFrame)->Unit(benchmark::kMillisecond);

void BM_CodeEditorIdleFrame(benchmark::State& st) {
    Editor e;
    e.frame();
    for (auto _ : st) e.frame();
}
BENCHMARK(BM_CodeEditorIdleFrame)->Unit(benchmark::kMillisecond);

void BM_CodeEditorFrameAfterTyping(benchmark::State& st) {
    Editor e;
    input::InputStateHandler<input::EditorMode> handler(e.t.app, *e.state);
    for (auto _ : st) {
        handler.replace_text_in_range(std::nullopt, "x");
        e.frame();
    }
}
BENCHMARK(BM_CodeEditorFrameAfterTyping)->Unit(benchmark::kMillisecond);

// A typed character with every frame it asks for, until the window settles
// ("frames": whole frames per character).
void BM_CodeEditorTypedCharacterUntilSettled(benchmark::State& st) {
    Editor e;
    input::InputStateHandler<input::EditorMode> handler(e.t.app, *e.state);
    const std::uint64_t before = e.window->frame_count();
    for (auto _ : st) {
        handler.replace_text_in_range(std::nullopt, "x");
        e.window->run_until_settled();
    }
    st.counters["frames"] =
        benchmark::Counter(static_cast<double>(e.window->frame_count() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CodeEditorTypedCharacterUntilSettled)->Unit(benchmark::kMillisecond);

// The caret's blink draws a frame that paints only the caret (compare
// BM_CodeEditorFrame, the whole frame a blink used to draw).
void BM_CodeEditorCaretBlinkFrame(benchmark::State& st) {
    Editor e;
    e.t.advance_clock(input::BlinkCursor::PAUSE_DELAY);  // the caret blinks from here on
    const auto live_before = e.window->live_frame_count();
    for (auto _ : st) {
        e.t.dispatcher->advance_clock(input::BlinkCursor::BLINK_INTERVAL);
        e.t.dispatcher->run_until_parked();
        e.window->draw();
    }
    if (e.window->live_frame_count() == live_before) st.SkipWithError("the blink drew whole frames");
}
BENCHMARK(BM_CodeEditorCaretBlinkFrame)->Unit(benchmark::kMicrosecond);

// Argument 0: the width is known before the text comes; 1: as an opened note
// meets its first layout, the text is prepared first, then wrapped at the width.
void BM_SoftWrapOneMegabyte(benchmark::State& st) {
    register_bundled_fonts();
    auto ts = make_pango_text_system();
    input::Rope text(document());
    const bool width_after_text = st.range(0) == 1;
    for (auto _ : st) {
        input::DisplayMap map(ts.get(), Font{"IBM Plex Mono", {}, FontStyle::normal, {}}, 14);
        if (!width_after_text) map.on_layout_changed(600.0f);
        map.ensure_text_prepared(text);
        if (width_after_text) map.on_layout_changed(600.0f);
        benchmark::DoNotOptimize(map.display_row_count());
    }
}
BENCHMARK(BM_SoftWrapOneMegabyte)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace panekit_base_text_element_bench
