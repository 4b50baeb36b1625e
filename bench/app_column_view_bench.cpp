// The column view over a note of 1,000 headings (three levels, an Effort and
// an Owner property on each) and five columns, one with a sum: a frame of
// the panel (render, layout and scene of the headless window, Pango text;
// the list builds the rows in view), one with an edit in progress, and the
// refresh that rebuilds the table from the text; the table of 20,000
// headings.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "column_view/column_view_pane.hpp"
#include "component/init.hpp"
#include "platform/pango_text_system.hpp"
#include "platform/test_app.hpp"
#include "platform/window.hpp"

namespace app_column_view_bench {
namespace {

std::string thousand_headings() {
    std::string text = "#+COLUMNS: %30ITEM %TODO %PRIORITY %Effort(Time){:} %Owner\n";
    for (int i = 0; i < 1000; ++i) {
        const int level = i % 3 + 1;
        text += std::string(level, '*') + (i % 4 == 0 ? " TODO" : "") + " Heading number " + std::to_string(i) + "\n";
        text += ":PROPERTIES:\n:Effort: " + std::to_string(i % 5) + ":" + std::to_string(10 + i % 50) +
                "\n:Owner: person" + std::to_string(i % 17) + "\n:END:\nSome body text of the heading.\n";
    }
    return text;
}

struct ColumnWindow {
    platform::TestApp t;
    std::shared_ptr<quorvel::ColumnViewPane> pane;
    std::unique_ptr<platform::Window> window;
    std::string text = thousand_headings();

    ColumnWindow() {
        platform::register_bundled_fonts();
        t.app.set_text_system(platform::make_pango_text_system());
        component::init(t.app);
        pane = quorvel::ColumnViewPane::create(t.app);
        window = t.open_window([this](platform::Window& w, platform::App& app) { return pane->render(w, app); },
                               platform::WindowOptions{.size = {900, 700}});
        pane->refresh(text, 0, t.app);
        t.run_until_parked();
        window->draw();
    }
    template <class F>
    void with(F f) {
        pane->view().update(t.app, [&](quorvel::ColumnView& v, quorvel::ColumnView::Cx& cx) { f(v, cx); });
    }
};

void BM_ColumnViewFrame1000Headings(benchmark::State& state) {
    ColumnWindow w;
    for (auto _ : state) {
        w.with([](quorvel::ColumnView&, quorvel::ColumnView::Cx& cx) { cx.notify(); });
        w.window->draw();
    }
    state.counters["rows"] = static_cast<double>(w.pane->rows().size());
}
BENCHMARK(BM_ColumnViewFrame1000Headings)->Unit(benchmark::kMillisecond);

// A typed character while a cell is edited: the key and the frame after it.
void BM_ColumnViewTypedCharacter(benchmark::State& state) {
    ColumnWindow w;
    w.with([](quorvel::ColumnView& v, quorvel::ColumnView::Cx& cx) { v.start_editing(3, 4, cx); });
    const platform::Keystroke typed{{}, "x", "x"}, back{{}, "backspace", std::nullopt};
    int i = 0;
    for (auto _ : state) {
        w.with([&](quorvel::ColumnView& v, quorvel::ColumnView::Cx& cx) { v.handle_key_down(i++ % 2 ? back : typed, *w.window, cx); });
        w.window->draw();
    }
}
BENCHMARK(BM_ColumnViewTypedCharacter)->Unit(benchmark::kMillisecond);

void BM_ColumnViewRefresh1000Headings(benchmark::State& state) {
    ColumnWindow w;
    for (auto _ : state) w.pane->refresh(w.text, w.text.size() / 2, w.t.app);
}
BENCHMARK(BM_ColumnViewRefresh1000Headings)->Unit(benchmark::kMillisecond);

// The table of a 20,000-heading outline (a drawer on every seventh
// heading), as the pool builds it after typing pauses.
void BM_ColumnViewTable20000Headings(benchmark::State& state) {
    std::string text = "#+COLUMNS: %30ITEM %TODO %Effort(Time){:}\n";
    for (int i = 0; i < 20000; ++i) {
        const int level = i % 7 == 0 ? 1 : i % 7 % 2 == 1 ? 2 : 3;
        text += std::string(level, '*') + (level == 1 && i % 3 == 0 ? " TODO" : "") + " Heading number " +
                std::to_string(i) + "\n";
        if (level == 1) text += ":PROPERTIES:\n:ID: " + std::to_string(i) + "\n:EFFORT: 1:00\n:END:\n";
        text += "Some body text of the heading, a line of prose as long as a real one tends to be.\n\n";
    }
    for (auto _ : state) benchmark::DoNotOptimize(quorvel::build_column_view_table(text, text.size() / 2, true));
}
BENCHMARK(BM_ColumnViewTable20000Headings)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace app_column_view_bench
