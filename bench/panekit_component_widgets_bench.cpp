// Frames of the kit's small widgets with the real text system: a turning
// spinner redraws its window on every frame, so a 900 × 700 root frame with
// a spinner and 60 text lines is what an idle window with a busy input costs;
// a frame of 100 labels with highlighted search matches, and the match runs
// of those labels alone.

#include <benchmark/benchmark.h>

#include <string>

#include "component/init.hpp"
#include "component/label.hpp"
#include "component/progress.hpp"
#include "component/root.hpp"
#include "platform/div.hpp"
#include "platform/pango_text_system.hpp"
#include "platform/test_app.hpp"
#include "platform/text.hpp"

namespace panekit_component_widgets_bench {
namespace {

using namespace platform;

struct SpinnerView {
    AnyElement render(Window&, Context<SpinnerView>&) {
        Div d = div().size_full().flex_col().child(component::Spinner().id("busy").into_element());
        for (int i = 0; i < 60; ++i)
            d = std::move(d).child(div().h(px(11)).child(platform::text("Line " + std::to_string(i) + " of the notes in this view")));
        return d;
    }
};

struct LabelsView {
    AnyElement render(Window&, Context<LabelsView>&) {
        Div d = div().size_full().flex_col();
        for (int i = 0; i < 100; ++i)
            d = std::move(d).child(component::Label("Reopen the note " + std::to_string(i) + " from the notes folder")
                                       .highlights(component::HighlightsMatch::Anywhere("no"))
                                       .into_element());
        return d;
    }
};

template <class V>
struct Frames {
    TestApp t;
    Entity<V> view;
    std::unique_ptr<Window> window;

    Frames() {
        register_bundled_fonts();
        t.app.set_text_system(make_pango_text_system());
        component::init(t.app);
        view = t.app.new_entity<V>([](Context<V>&) { return V{}; });
        WindowOptions options;
        options.size = {900, 700};
        window = t.open_window(component::Root::window_root(view), options);
        window->run_until_settled(1);
    }
};

void BM_SpinnerRootFrame(benchmark::State& st) {
    Frames<SpinnerView> f;
    for (auto _ : st) {
        // The spinner asked for this frame; the clock moves as a display's would.
        f.t.dispatcher->advance_clock(std::chrono::milliseconds(16));
        if (!f.window->is_dirty()) st.SkipWithError("the spinner asked for no next frame");
        f.window->draw();
    }
}
BENCHMARK(BM_SpinnerRootFrame)->Unit(benchmark::kMicrosecond);

void BM_HighlightedLabelsFrame(benchmark::State& st) {
    Frames<LabelsView> f;
    for (auto _ : st) {
        f.view.update(f.t.app, [](LabelsView&, Context<LabelsView>& cx) { cx.notify(); });
        f.window->draw();
    }
}
BENCHMARK(BM_HighlightedLabelsFrame)->Unit(benchmark::kMicrosecond);

// The labels' own share: the match runs of 100 labels, without drawing.
void BM_HighlightedLabelRuns(benchmark::State& st) {
    std::vector<component::Label> labels;
    for (int i = 0; i < 100; ++i)
        labels.push_back(component::Label("Reopen the note " + std::to_string(i) + " from the notes folder")
                             .highlights(component::HighlightsMatch::Anywhere("no")));
    for (auto _ : st)
        for (const auto& l : labels) benchmark::DoNotOptimize(l.runs());
}
BENCHMARK(BM_HighlightedLabelRuns)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace panekit_component_widgets_bench
