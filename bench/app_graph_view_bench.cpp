// The graph view at the size of large notes folders: 2,000, 10,000 and
// 50,000 notes with eight links a note, tagged, one
// node hovered and its labels due (after 20 layout steps, not 60). A graph frame is the snapshot and the
// three paint passes (links, discs, labels) into the window's display list;
// the whole window frame adds the render of the header and filter bar and the
// layout; the raster is the cairo painting of a whole graph frame's display
// list, as the window backend does it after a resize.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <chrono>
#include <memory>
#include <optional>
#include <random>

#include "component/init.hpp"
#include "component/theme/theme.hpp"
#include "generated_notes.hpp"
#include "graph/graph_view.hpp"
#include "platform/div.hpp"
#include "platform/pango_text_system.hpp"
#include "platform/raster.hpp"
#include "platform/scene.hpp"
#include "platform/test_app.hpp"

namespace app_graph_view_bench {
namespace {

using quorvel::GraphView;

std::shared_ptr<const graph::GraphData> large_graph(int count) {
    auto g = std::make_shared<graph::GraphData>();
    for (int i = 0; i < count; ++i) {
        graph::GraphNode n;
        n.path = fmt::format("/notes/f{}/note-{}.org", i % 20, i);
        n.id = graph::file_node_id(n.path);
        n.title = fmt::format("Note {} about a topic of some length", i);
        n.tags = {fmt::format("t{}", i % 30), "all"};
        g->nodes.push_back(std::move(n));
    }
    std::mt19937 rng(11);
    for (int i = 0; i < count; ++i)
        for (int round = 0; round < 2; ++round)
            for (int t : generated_notes::link_targets(rng, i, count))
                g->links.push_back({g->nodes[i].id, g->nodes[t].id, graph::LinkType::Reference});
    g->rebuild_indices();
    return g;
}

struct GraphWindow {
    platform::TestApp t;
    std::unique_ptr<platform::Window> window;
    std::optional<platform::Entity<GraphView>> view;

    explicit GraphWindow(int nodes) {
        platform::register_bundled_fonts();
        t.app.set_text_system(platform::make_pango_text_system());
        component::init(t.app);
        window = t.open_window(
            [this](platform::Window&, platform::App&) {
                if (!view) return platform::AnyElement(platform::div());
                return platform::AnyElement(platform::div().size_full().child(platform::view(*view)));
            },
            platform::WindowOptions{.size = {900, 700}});
        view = t.app.new_entity<GraphView>([&](GraphView::Cx& cx) { return GraphView::make(*window, cx); });
        auto g = large_graph(nodes);
        view->update(t.app, [&](GraphView& v, GraphView::Cx& cx) {
            v.set_graph({"/notes", g}, cx);
            for (int i = 0; i < 20; ++i) v.simulation.tick();
            v.layout_frame(cx);  // the layout's first frame, as the view runs it
            v.simulation_task = {};  // the clock stands still: no frames of their own
        });
        t.run_until_parked();
        view->update(t.app, [](GraphView& v, GraphView::Cx& cx) {
            v.fit_camera();
            v.hovered = 0;
            v.hover_started = cx.app().dispatcher().now() - std::chrono::seconds(1);  // labels due
        });
        t.run_until_parked();
    }
    const GraphView& read() { return view->read(t.app); }
};

void BM_GraphFrame(benchmark::State& state) {
    GraphWindow w(static_cast<int>(state.range(0)));
    const auto& theme = component::Theme::global(w.t.app);
    const auto& c = theme.colors;
    auto style = quorvel::GraphPaintStyle::themed(theme);
    style.hovered = 0;
    style.label_recent = false;
    style.pan = w.read().pan;
    style.zoom = w.read().zoom;
    std::size_t links = 0;
    for (auto _ : state) {
        w.window->paint_scene().clear();
        quorvel::GraphFrame frame = w.read().snapshot(false, c.accent_foreground);
        quorvel::paint_graph_frame(frame, style, *w.window, w.t.app);
        links = frame.links.size();
        benchmark::DoNotOptimize(w.window->paint_scene());
    }
    state.counters["nodes"] = static_cast<double>(w.read().shown_count());
    state.counters["links"] = static_cast<double>(links);
}
BENCHMARK(BM_GraphFrame)->Arg(2000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_GraphWindowFrame(benchmark::State& state) {
    GraphWindow w(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        w.view->update(w.t.app, [](GraphView&, GraphView::Cx& cx) { cx.notify(); });
        w.window->draw();
    }
}
BENCHMARK(BM_GraphWindowFrame)->Arg(2000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_GraphWindowRaster(benchmark::State& state) {
    GraphWindow w(static_cast<int>(state.range(0)));
    w.view->update(w.t.app, [](GraphView&, GraphView::Cx& cx) { cx.notify(); });
    w.window->draw();
    for (auto _ : state) {
        auto image = platform::rasterize_scene(w.window->scene(), {900, 700}, &w.t.app.text_system());
        benchmark::DoNotOptimize(image.pixels.data());
    }
}
BENCHMARK(BM_GraphWindowRaster)->Arg(2000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace app_graph_view_bench
