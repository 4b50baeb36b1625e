// What a window root costs per frame: a 900 × 700 window showing a view of
// 60 text lines, drawn bare and drawn inside a root (window border, text
// selection layer, tooltip and fallback menu overlays) with the real text
// system. The difference between the two is the root's share of a frame.

#include <benchmark/benchmark.h>

#include <string>

#include "component/init.hpp"
#include "component/root.hpp"
#include "platform/div.hpp"
#include "platform/pango_text_system.hpp"
#include "platform/test_app.hpp"
#include "platform/text.hpp"

namespace panekit_component_root_bench {
namespace {

using namespace platform;

struct Lines {
    AnyElement render(Window&, Context<Lines>&) {
        Div d = div().size_full().flex_col();
        for (int i = 0; i < 60; ++i)
            d = std::move(d).child(div().h(px(11)).child(platform::text("Line " + std::to_string(i) + " of the notes in this view")));
        return d;
    }
};

struct Frames {
    TestApp t;
    Entity<Lines> lines;
    std::unique_ptr<Window> window;

    explicit Frames(bool with_root) {
        register_bundled_fonts();
        t.app.set_text_system(make_pango_text_system());
        component::init(t.app);
        lines = t.app.new_entity<Lines>([&](platform::Context<Lines>&) { return Lines{}; });
        WindowOptions options;
        options.size = {900, 700};
        window = with_root ? t.open_window(component::Root::window_root(lines), options) : t.open_window(lines, options);
        t.run_until_parked();
    }
    // A frame after the view changed, as after any edit it shows.
    void frame() {
        lines.update(t.app, [](Lines&, Context<Lines>& cx) { cx.notify(); });
        window->draw();
    }
};

void run(benchmark::State& st, bool with_root) {
    Frames f(with_root);
    if (f.window->scene().all<GlyphRun>().size() < 60) st.SkipWithError("the view did not show 60 lines");
    for (auto _ : st) f.frame();
}

void BM_BareViewFrame(benchmark::State& st) { run(st, false); }
void BM_RootFrame(benchmark::State& st) { run(st, true); }
BENCHMARK(BM_BareViewFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RootFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace panekit_component_root_bench
