// The graph view on the headless backend with the fake text system: the
// model (settings, filters, local mode, following the editor's note,
// colours) and the canvas (counts, snapshot, painting, the layout loop, the
// camera and the pointer).
#include <gtest/gtest.h>

#include <functional>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "component/init.hpp"
#include "component/theme/theme.hpp"
#include "graph/graph_view.hpp"
#include "platform/div.hpp"
#include "platform/fs.hpp"
#include "platform/scene.hpp"
#include "platform/test_app.hpp"
#include "test_support/temp_home.hpp"

namespace graph_view_test {

namespace {

using namespace std::chrono_literals;
using quorvel::GraphView;
using quorvel::Path;

struct NodeSpec {
    std::string title;
    std::vector<std::string> tags;
};

// A graph of named nodes ("/n/<title>.org") and links (source, target, kind).
std::shared_ptr<const graph::GraphData> make_graph(const std::vector<NodeSpec>& nodes,
                                                   const std::vector<std::tuple<int, int, int>>& links) {
    auto g = std::make_shared<graph::GraphData>();
    for (const NodeSpec& n : nodes) {
        graph::GraphNode node;
        node.path = "/n/" + n.title + ".org";
        node.id = graph::file_node_id(node.path);
        node.title = n.title;
        node.tags = n.tags;
        g->nodes.push_back(std::move(node));
    }
    for (auto [s, t, k] : links)
        g->links.push_back({g->nodes[s].id, g->nodes[t].id, static_cast<graph::LinkType>(k)});
    g->rebuild_indices();
    return g;
}

class GraphViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        component::init(t.app);
        window = t.open_window(
            [this](platform::Window&, platform::App&) {
                if (!view) return platform::AnyElement(platform::div());
                return platform::AnyElement(platform::div().size_full().child(platform::view(*view)));
            },
            platform::WindowOptions{.size = {600, 500}});
        view = t.app.new_entity<GraphView>([&](GraphView::Cx& cx) { return GraphView::make(*window, cx); });
    }
    void TearDown() override {
        window.reset();
        view.reset();
    }

    template <class F>
    void with(F f) {
        view->update(t.app, [&](GraphView& gv, GraphView::Cx& cx) { f(gv, cx); });
        t.run_until_parked();
    }
    // Five notes: hub links a, b, c; c links d with a dashed link; a→b is a parent link.
    void load_default() {
        load(make_graph({{"hub", {"work"}}, {"alpha", {"home"}}, {"beta", {"work", "x"}}, {"Foobar", {}}, {"delta", {}}},
                        {{0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {3, 4, 3}, {1, 2, 1}}));
    }
    void load(std::shared_ptr<const graph::GraphData> g) {
        with([&](GraphView& v, GraphView::Cx& cx) { v.set_graph({"/n", std::move(g)}, cx); });
    }
    const GraphView& v() { return view->read(t.app); }
    void draw() {
        t.run_until_parked();
        window->draw();
        t.run_until_parked();
    }
    void settle() {
        for (int i = 0; i < 400 && v().simulation_running; ++i) t.advance_clock(16ms);
        ASSERT_FALSE(v().simulation_running);
    }
    // Every shown node is drawn inside the canvas.
    void expect_nodes_inside_canvas() {
        auto canvas = *window->bounds_of("graph-canvas");
        for (std::size_t i = 0; i < v().shown_count(); ++i) {
            auto p = v().screen_point(i);
            EXPECT_GT(p.x, canvas.origin.x) << i;
            EXPECT_LT(p.x, canvas.origin.x + canvas.size.width) << i;
            EXPECT_GT(p.y, canvas.origin.y) << i;
            EXPECT_LT(p.y, canvas.origin.y + canvas.size.height) << i;
        }
    }
    std::vector<std::string> shown_titles() {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < v().shown_count(); ++i) out.push_back(v().graph->nodes[v().graph_index(i)].title);
        return out;
    }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const auto* run : window->scene().all<platform::GlyphRun>()) out.push_back(run->text);
        return out;
    }
    bool drawn(const std::string& s) {
        auto all = texts();
        return std::find(all.begin(), all.end(), s) != all.end();
    }
    std::size_t quads_in(platform::Bounds area) {
        std::size_t n = 0;
        for (const auto* q : window->scene().all<platform::Quad>()) {
            platform::Point c{q->bounds.origin.x + q->bounds.size.width / 2, q->bounds.origin.y + q->bounds.size.height / 2};
            if (c.x >= area.origin.x && c.x <= area.origin.x + area.size.width && c.y >= area.origin.y &&
                c.y <= area.origin.y + area.size.height)
                ++n;
        }
        return n;
    }
    void set_query(const std::string& q) {
        with([&](GraphView& gv, GraphView::Cx& cx) {
            gv.query = q;
            gv.apply_filter(cx);
        });
    }
    void hover(std::size_t shown) {
        platform::Point p = v().screen_point(shown);
        window->simulate_mouse_move(p);
        t.run_until_parked();
    }

    platform::TestApp t;
    std::unique_ptr<platform::Window> window;
    std::optional<platform::Entity<GraphView>> view;
};

// ---- the model

TEST_F(GraphViewTest, SettingTextsGiveModes) {
    using quorvel::ColoringMode;
    using quorvel::LabelMode;
    const std::pair<const char*, ColoringMode> colourings[] = {
        {"tag", ColoringMode::tag}, {"degree", ColoringMode::degree}, {"community", ColoringMode::community},
        {"Degree", ColoringMode::tag}, {"", ColoringMode::tag}, {"rainbow", ColoringMode::tag}};
    for (auto [text, mode] : colourings) EXPECT_EQ(quorvel::coloring_mode_from_setting(text), mode) << text;
    const std::pair<const char*, LabelMode> labels[] = {
        {"always", LabelMode::always}, {"on-highlight", LabelMode::on_highlight}, {"on-hover", LabelMode::on_hover},
        {"never", LabelMode::never}, {"on_hover", LabelMode::on_highlight}, {"", LabelMode::on_highlight}};
    for (auto [text, mode] : labels) EXPECT_EQ(quorvel::label_mode_from_setting(text), mode) << text;
}

TEST_F(GraphViewTest, ParentLinksFollowTheSettingAndOnlyRadiiRebuild) {
    load_default();
    auto kinds = [&] {
        std::vector<int> out;
        for (const auto& l : v().snapshot(false, {}).links) out.push_back(l.kind);
        return out;
    };
    EXPECT_EQ(kinds(), (std::vector<int>{0, 0, 0, 3}));
    settings::AppSettings s;
    s.graph_show_parent_links = true;
    int rebuilds = v().rebuilds;
    with([&](GraphView& gv, GraphView::Cx& cx) { gv.apply_settings(s, cx); });
    EXPECT_EQ(kinds(), (std::vector<int>{0, 0, 0, 3, 1}));
    s.graph_link_width = 3;
    with([&](GraphView& gv, GraphView::Cx& cx) { gv.apply_settings(s, cx); });
    EXPECT_EQ(v().rebuilds, rebuilds);
    EXPECT_EQ(v().visual.link_width, 3);

    with([](GraphView& gv, GraphView::Cx&) { gv.simulation.center = {12, -7}; });
    s.graph_node_base_radius = 8;
    with([&](GraphView& gv, GraphView::Cx& cx) { gv.apply_settings(s, cx); });
    EXPECT_EQ(v().rebuilds, rebuilds + 1);
    EXPECT_EQ(v().simulation.center.x, 12);
    EXPECT_EQ(v().simulation.center.y, -7);
    // hub has degree 3: 8 × (0.5 × √3 + 1).
    EXPECT_FLOAT_EQ(v().simulation.nodes[0].radius, 8 * (0.5f * std::sqrt(3.0f) + 1));
    s.graph_node_size_by_degree = 1;
    with([&](GraphView& gv, GraphView::Cx& cx) { gv.apply_settings(s, cx); });
    EXPECT_EQ(v().rebuilds, rebuilds + 2);
}

TEST_F(GraphViewTest, FilterCases) {
    load_default();
    struct Case {
        const char* query;
        std::vector<std::string> tags;
        bool local;  // around hub's neighbour "Foobar"
        std::optional<std::vector<std::string>> want;  // none: every node, no shown list
    };
    const Case cases[] = {
        {"", {}, false, std::nullopt},
        {"", {}, true, std::vector<std::string>{"hub", "Foobar", "delta"}},
        {" Foo ", {}, false, std::vector<std::string>{"Foobar"}},
        {"WORK", {}, false, std::vector<std::string>{"hub", "beta"}},  // tags are searched too
        {"", {"work"}, false, std::vector<std::string>{"hub", "beta"}},
        {"", {"Work"}, false, std::vector<std::string>{}},  // tags compare byte for byte
        {"bet", {"work"}, false, std::vector<std::string>{"beta"}},
        {"zzz", {}, false, std::vector<std::string>{}},
        {"zzz", {}, true, std::vector<std::string>{}},  // a query filters the whole graph, local mode or not
    };
    for (const Case& c : cases) {
        with([&](GraphView& gv, GraphView::Cx& cx) {
            gv.local_scope.reset();
            if (c.local) gv.local_scope = quorvel::LocalScope{{gv.graph->nodes[3].id}, 1};
            gv.selected_tags = c.tags;
            gv.query = c.query;
            gv.apply_filter(cx);
        });
        if (!c.want) {
            EXPECT_FALSE(v().visible) << c.query;
            EXPECT_EQ(v().simulation.nodes.size(), 5u) << c.query;
        } else {
            ASSERT_TRUE(v().visible) << c.query;
            EXPECT_EQ(shown_titles(), *c.want) << c.query;
            EXPECT_EQ(v().simulation.nodes.size(), c.want->size()) << c.query;
        }
    }
}

TEST_F(GraphViewTest, TypingFiltersOnce150msAfterTheLastKey) {
    load_default();
    window->focus(v().filter_input->read(t.app).focus_handle);
    draw();
    int rebuilds = v().rebuilds;
    window->simulate_input("b");
    t.advance_clock(100ms);
    window->simulate_input("e");
    t.advance_clock(149ms);
    EXPECT_EQ(v().rebuilds, rebuilds);
    EXPECT_EQ(v().query, "be");
    t.advance_clock(1ms);
    EXPECT_EQ(v().rebuilds, rebuilds + 1);
    EXPECT_EQ(shown_titles(), (std::vector<std::string>{"beta"}));
    t.advance_clock(500ms);
    EXPECT_EQ(v().rebuilds, rebuilds + 1);
}

// The search icon slides out over 100 ms when the field takes the focus, and
// back when it loses it; the bar first shows it in place.
TEST_F(GraphViewTest, TheSearchIconSlidesOutAndBack) {
    load_default();
    settle();
    draw();
    auto width = [&] {
        auto b = window->bounds_of("graph-search-icon-anim");
        return b ? b->size.width : -1.0f;
    };
    auto after = [&](std::chrono::milliseconds ms) {
        t.advance_clock(ms);
        window->draw();
        return width();
    };
    EXPECT_EQ(width(), 16);
    window->focus(v().filter_input->read(t.app).focus_handle);
    draw();
    EXPECT_NEAR(width(), 16, 0.5f);
    EXPECT_NEAR(after(50ms), 8, 0.5f);
    EXPECT_NEAR(after(60ms), 0, 0.5f);
    window->blur();
    draw();
    EXPECT_NEAR(after(50ms), 8, 0.5f);
    EXPECT_NEAR(after(60ms), 16, 0.5f);
}

TEST_F(GraphViewTest, LeavingTheNeighbourhoodLeavesNoQueryBehind) {
    load_default();
    with([&](GraphView& gv, GraphView::Cx& cx) { gv.enter_local_mode(gv.graph->nodes[4].id, 1, cx); });
    draw();
    window->focus(v().filter_input->read(t.app).focus_handle);
    draw();
    window->simulate_input("e");
    t.advance_clock(150ms);
    ASSERT_EQ(v().query, "e");
    with([](GraphView& gv, GraphView::Cx& cx) { gv.exit_local_mode(cx); });
    t.advance_clock(200ms);
    draw();
    EXPECT_FALSE(v().local_scope);
    EXPECT_EQ(v().query, "");
    EXPECT_EQ(v().filter_text(t.app), "");
    EXPECT_FALSE(v().visible);
    EXPECT_EQ(v().simulation.nodes.size(), 5u);
}

TEST_F(GraphViewTest, BackspaceEscapeAndClearAllTakeTheChips) {
    load_default();
    with([](GraphView& gv, GraphView::Cx& cx) {
        gv.selected_tags = {"work", "x"};
        gv.apply_filter(cx);
    });
    draw();
    window->focus(v().filter_input->read(t.app).focus_handle);
    draw();
    window->simulate_keystrokes("backspace");
    draw();
    EXPECT_EQ(v().selected_tags, (std::vector<std::string>{"work"}));
    EXPECT_EQ(shown_titles(), (std::vector<std::string>{"hub", "beta"}));

    // Escape empties the field and drops the chips.
    window->simulate_input("hu");
    draw();
    window->simulate_keystrokes("escape");
    t.advance_clock(200ms);
    EXPECT_EQ(v().filter_text(t.app), "");
    EXPECT_TRUE(v().selected_tags.empty());
    EXPECT_FALSE(v().visible);
    EXPECT_EQ(v().filter_input->read(t.app).placeholder, GraphView::filter_placeholder);

    // Clear-all, and a chip's remove control (ASCII case ignored).
    with([](GraphView& gv, GraphView::Cx& cx) {
        gv.selected_tags = {"work", "home"};
        gv.apply_filter(cx);
        gv.remove_tag("WORK", cx);
    });
    EXPECT_EQ(v().selected_tags, (std::vector<std::string>{"home"}));
    EXPECT_EQ(shown_titles(), (std::vector<std::string>{"alpha"}));
    draw();
    auto clear = window->bounds_of("graph-filter-clear-all");
    ASSERT_TRUE(clear);
    window->simulate_click({clear->origin.x + 4, clear->origin.y + 4});
    draw();
    EXPECT_TRUE(v().selected_tags.empty());
    EXPECT_FALSE(v().visible);
}

TEST_F(GraphViewTest, LocalModeInAndOut) {
    load_default();
    with([](GraphView& gv, GraphView::Cx& cx) { gv.enter_local_mode(gv.graph->nodes[3].id, 1, cx); });
    EXPECT_EQ(shown_titles(), (std::vector<std::string>{"hub", "Foobar", "delta"}));
    draw();
    EXPECT_TRUE(drawn("← Global"));
    EXPECT_TRUE(drawn("3 / 5 files · 2 links"));
    auto back = window->bounds_of("graph-back-global");
    ASSERT_TRUE(back);
    window->simulate_mouse_down({back->origin.x + 2, back->origin.y + 2});
    draw();
    EXPECT_FALSE(v().local_scope);
    EXPECT_FALSE(v().visible);
    EXPECT_TRUE(v().simulation_running);
}

TEST_F(GraphViewTest, FollowingTheEditorsNote) {
    load_default();
    settle();
    with([](GraphView& gv, GraphView::Cx& cx) { gv.follow_file("/n/alpha.org", cx); });
    ASSERT_TRUE(v().camera_target);
    auto target = *v().camera_target;
    const auto& node = v().simulation.nodes[1];
    EXPECT_FLOAT_EQ(target[0], -(node.x * v().zoom));
    // The same file again does nothing; the glide goes on.
    int notes = 0;
    auto counting = t.app.observe(view->id(), [&](platform::App&) { return ++notes, true; });
    with([](GraphView& gv, GraphView::Cx& cx) { gv.follow_file("/n/alpha.org", cx); });
    EXPECT_EQ(notes, 0);
    t.advance_clock(16ms * 12);
    EXPECT_FALSE(v().camera_target);

    // A filtered-out note is recorded, the camera stays.
    set_query("beta");
    platform::Point pan = v().pan;
    with([](GraphView& gv, GraphView::Cx& cx) { gv.follow_file("/n/hub.org", cx); });
    EXPECT_EQ(v().active_file, Path("/n/hub.org"));
    EXPECT_FALSE(v().camera_target);
    EXPECT_EQ(v().pan.x, pan.x);
    // A note outside the graph only repaints.
    with([](GraphView& gv, GraphView::Cx& cx) { gv.follow_file("/elsewhere.org", cx); });
    EXPECT_FALSE(v().camera_target);
}

TEST_F(GraphViewTest, TheSharedScanArrivingAfterFollowFile) {
    with([](GraphView& gv, GraphView::Cx& cx) { gv.follow_file("/n/beta.org", cx); });
    draw();
    EXPECT_TRUE(drawn("No notes found. Open a notes directory to visualize."));
    load_default();
    EXPECT_EQ(v().active_shown_index(), 2u);
    EXPECT_TRUE(v().camera_target);
    EXPECT_TRUE(v().simulation_running);
    EXPECT_EQ(v().simulation.nodes.size(), 5u);
}

TEST_F(GraphViewTest, NodeColours) {
    // Palette rank mod 9 with the theme's lightness shift.
    auto expect_colour = [](platform::Hsla got, platform::Hsla want) {
        EXPECT_FLOAT_EQ(got.h, want.h);
        EXPECT_FLOAT_EQ(got.s, want.s);
        EXPECT_FLOAT_EQ(got.l, want.l);
        EXPECT_EQ(got.a, want.a);
    };
    expect_colour(quorvel::graph_palette_color(0, false), {0.60f, 0.70f, 0.55f, 1});
    expect_colour(quorvel::graph_palette_color(9, true), {0.60f, 0.70f, 0.70f, 1});
    expect_colour(quorvel::graph_palette_color(14, false), {0.10f, 0.70f, 0.55f, 1});
    struct Degree {
        std::size_t degree, max;
        bool dark;
        float t;
    };
    const Degree degrees[] = {{0, 0, false, 0}, {1, 1, false, 1}, {1, 0, true, 1}, {2, 4, true, 0.5f}, {4, 4, false, 1}};
    for (const Degree& d : degrees) {
        platform::Hsla c = quorvel::graph_degree_color(d.degree, d.max, d.dark);
        EXPECT_FLOAT_EQ(c.h, 0.65f - 0.55f * d.t) << d.degree << "/" << d.max;
        EXPECT_FLOAT_EQ(c.s, 0.5f + 0.3f * d.t);
        EXPECT_FLOAT_EQ(c.l, d.dark ? 0.55f + 0.15f * d.t : 0.45f - 0.05f * d.t);
    }

    load_default();  // tags by frequency: work (2) first
    platform::Hsla fallback{0.5f, 0.5f, 0.5f, 1};
    EXPECT_EQ(v().node_color(0, false, fallback), quorvel::graph_palette_color(0, false));
    EXPECT_EQ(v().node_color(3, false, fallback), fallback);  // no tags
    EXPECT_EQ(v().node_color(2, false, fallback), quorvel::graph_palette_color(0, false));  // its first ranked tag
    with([](GraphView& gv, GraphView::Cx&) { gv.visual.coloring = quorvel::ColoringMode::community; });
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(v().node_color(i, true, fallback), quorvel::graph_palette_color(v().communities[i] % 9, true));
    with([](GraphView& gv, GraphView::Cx&) { gv.visual.coloring = quorvel::ColoringMode::degree; });
    EXPECT_EQ(v().node_color(0, false, fallback), quorvel::graph_degree_color(3, 3, false));
}

// ---- the canvas

TEST_F(GraphViewTest, CountAndEmptyStateTexts) {
    draw();
    EXPECT_TRUE(drawn("No notes found. Open a notes directory to visualize."));
    load_default();
    draw();
    EXPECT_TRUE(drawn("5 files · 5 links"));
    set_query("e");  // alpha (tagged home), beta, delta: a filtered graph counts what it shows
    draw();
    EXPECT_TRUE(drawn("3 / 5 files · 0 links"));
    set_query("zzz");
    draw();
    EXPECT_TRUE(drawn("0 / 5 files · 0 links"));
    EXPECT_TRUE(drawn("No matching notes."));
    EXPECT_FALSE(window->bounds_of("graph-canvas"));
}

TEST_F(GraphViewTest, LabelsAreCutAtACharacterBoundary) {
    const std::tuple<const char*, std::size_t, const char*> cases[] = {
        {"short", 30, "short"},
        {"exactly", 7, "exactly"},
        {"abcdef", 3, "abc…"},
        {"caf\xc3\xa9s", 4, "caf…"},  // the cut falls inside é
        {"caf\xc3\xa9s", 5, "caf\xc3\xa9…"},
        {"x", 0, "…"},
    };
    for (auto [title, max, want] : cases) EXPECT_EQ(quorvel::graph_label(title, max), want) << title << " " << max;
}

TEST_F(GraphViewTest, SnapshotHighlightAndCulling) {
    load_default();
    settle();
    draw();
    hover(0);  // hub
    ASSERT_EQ(v().hovered, 0u);
    auto f = v().snapshot(false, {});
    EXPECT_EQ(f.highlight, (std::unordered_set<std::size_t>{0, 1, 2, 3}));  // not delta, not through the hidden parent link
    hover(4);
    f = v().snapshot(false, {});
    EXPECT_EQ(f.highlight, (std::unordered_set<std::size_t>{3, 4}));

    // A node moved far off the canvas paints no disc.
    window->simulate_mouse_move({1, 1});
    with([](GraphView& gv, GraphView::Cx&) {
        gv.simulation.nodes[4].x = 100000;
        gv.simulation.alpha = 0;
    });
    draw();
    auto canvas = *window->bounds_of("graph-canvas");
    std::size_t discs = 0;
    for (const auto* q : window->scene().all<platform::Quad>())
        if (q->corner_radii.top_left > 0 && q->bounds.size.width == 2 * q->corner_radii.top_left &&
            q->bounds.origin.y >= canvas.origin.y)
            ++discs;
    EXPECT_EQ(discs, 4u);
}

TEST_F(GraphViewTest, LabelModesAgainstZoomAndTheTimer) {
    load_default();
    settle();
    draw();
    auto labels = [&] {
        std::vector<std::string> out;
        for (const std::string& s : texts())
            for (const char* title : {"hub", "alpha", "beta", "Foobar", "delta"})
                if (s == title) out.push_back(s);
        return out;
    };
    auto mode = [&](quorvel::LabelMode m, float zoom) {
        with([&](GraphView& gv, GraphView::Cx& cx) {
            gv.visual.labels = m;
            gv.zoom = zoom;
            cx.notify();
        });
        draw();
    };
    mode(quorvel::LabelMode::always, 3);
    EXPECT_EQ(labels().size(), 5u);
    mode(quorvel::LabelMode::always, 0.3f);
    EXPECT_TRUE(labels().empty());
    mode(quorvel::LabelMode::on_hover, 1);
    hover(4);
    draw();
    EXPECT_TRUE(labels().empty());  // not yet: 500 ms after entering
    t.advance_clock(500ms);
    draw();
    EXPECT_EQ(labels(), (std::vector<std::string>{"delta"}));
    mode(quorvel::LabelMode::on_highlight, 1);
    EXPECT_EQ(labels().size(), 2u);  // delta and Foobar
    mode(quorvel::LabelMode::never, 1);
    EXPECT_TRUE(labels().empty());
    // The Label Font Size setting sets the labels' text size, at once.
    for (float size : {6.0f, 10.0f, 24.0f}) {
        settings::AppSettings s;
        s.graph_label_font_size = size;
        s.graph_label_mode = "always";
        with([&](GraphView& gv, GraphView::Cx& cx) { gv.apply_settings(s, cx); });
        draw();
        // Whichever labels have room are drawn at that size.
        std::size_t drawn = 0, sized = 0;
        for (const auto* run : window->scene().all<platform::GlyphRun>())
            for (const char* title : {"hub", "alpha", "beta", "Foobar", "delta"})
                if (run->text == title) ++drawn, sized += run->font_size == size;
        EXPECT_GT(drawn, 0u) << size;
        EXPECT_EQ(sized, drawn) << size;
    }
}

TEST_F(GraphViewTest, TheLoopEndsWhenSettledAndFitsTheCamera) {
    load_default();
    settle();
    EXPECT_FALSE(t.dispatcher->has_pending_timers());
    // A canvas not laid out yet (size 0) when the layout settles: the fit waits for a frame with a size.
    view->update(t.app, [](GraphView& gv, GraphView::Cx& cx) {
        gv.canvas_size = {0, 0};
        gv.zoom = 1;
        EXPECT_FALSE(gv.layout_frame(cx));
    });
    EXPECT_TRUE(v().fit_pending);
    EXPECT_EQ(v().zoom, 1);
    draw();
    EXPECT_FALSE(v().fit_pending);
    EXPECT_NE(v().zoom, 1);
    EXPECT_GE(v().zoom, 0.05f);
    EXPECT_LE(v().zoom, 5.0f);
    // Every node inside the canvas after the fit.
    expect_nodes_inside_canvas();
    // A single node: the box is 1 × 1 at most, and the fit stops at 5.
    load(make_graph({{"one", {}}}, {}));
    draw();
    settle();
    EXPECT_EQ(v().zoom, 5.0f);
}

// A hidden graph costs the window nothing: a graph that arrives while the
// pane is hidden waits with its layout unstarted, and lays itself out once
// shown; hiding it again halfway holds the layout where it is.
TEST_F(GraphViewTest, TheLayoutRunsOnlyWhileTheGraphIsShown) {
    with([](GraphView& gv, GraphView::Cx& cx) { gv.set_shown(false, cx); });
    load_default();
    for (int i = 0; i < 50; ++i) t.advance_clock(16ms);
    EXPECT_EQ(v().simulation.alpha, 1.0f);
    EXPECT_TRUE(v().simulation_running);
    EXPECT_FALSE(t.dispatcher->has_pending_timers());

    with([](GraphView& gv, GraphView::Cx& cx) { gv.set_shown(true, cx); });
    for (int i = 0; i < 10; ++i) t.advance_clock(16ms);
    const float alpha = v().simulation.alpha;
    EXPECT_LT(alpha, 1.0f);
    with([](GraphView& gv, GraphView::Cx& cx) { gv.set_shown(false, cx); });
    for (int i = 0; i < 50; ++i) t.advance_clock(16ms);
    EXPECT_NEAR(v().simulation.alpha, alpha, alpha * 0.06f);  // at most the one frame already asked for
    with([](GraphView& gv, GraphView::Cx& cx) { gv.set_shown(true, cx); });
    settle();
    draw();
    expect_nodes_inside_canvas();
}

// A frame that comes late (the one before took long to paint, as thousands
// of links do) takes further layout steps; frames in time take one each.
TEST_F(GraphViewTest, ALateFrameTakesFurtherLayoutSteps) {
    load_default();
    t.advance_clock(16ms);
    t.advance_clock(16ms);
    EXPECT_FLOAT_EQ(v().simulation.alpha, 0.95f * 0.95f);
    const float before = v().simulation.alpha;
    with([](GraphView& gv, GraphView::Cx& cx) { gv.last_layout_frame = cx.app().dispatcher().now() - 400ms; });
    t.advance_clock(16ms);
    // The test's clock stands still during the steps: the late frame takes the most steps there are.
    EXPECT_NEAR(v().simulation.alpha, before * std::pow(0.95f, GraphView::late_steps_max), 1e-4f);
    const float after = v().simulation.alpha;
    t.advance_clock(16ms);
    EXPECT_NEAR(v().simulation.alpha, after * 0.95f, 1e-5f);
    settle();
}

// The fit of the settled layout is the camera's last word: a glide to the
// note followed while the layout ran (aimed where that note stood then)
// ends there instead of taking the camera away from the whole graph.
TEST_F(GraphViewTest, TheFitOfTheSettledLayoutEndsAGlide) {
    load_default();
    draw();
    with([](GraphView& gv, GraphView::Cx& cx) {
        gv.camera_target = std::array<float, 3>{120, -60, 2};
        gv.animate_camera(cx);
        gv.simulation.alpha = gv.simulation.params.alpha_min / 2;  // settles at the next frame
    });
    for (int f = 0; f < 5 && v().simulation_running; ++f) t.advance_clock(16ms);
    ASSERT_FALSE(v().simulation_running);
    const float fitted_zoom = v().zoom;
    const auto fitted_pan = v().pan;
    EXPECT_NE(fitted_zoom, 2.0f);
    for (int f = 0; f < 20; ++f) t.advance_clock(16ms);
    EXPECT_EQ(v().zoom, fitted_zoom);
    EXPECT_EQ(v().pan.x, fitted_pan.x);
    EXPECT_EQ(v().pan.y, fitted_pan.y);
    EXPECT_FALSE(v().camera_target.has_value());
    EXPECT_FALSE(t.dispatcher->has_pending_timers());
    draw();
    expect_nodes_inside_canvas();
}

// A hub's disc grows with the square root of its number of links (its area
// with the number): a note of degree 1 is as large as before, and a hub
// linked from 400 notes stays a large node among them instead of a disc
// as wide as the whole settled graph.
TEST_F(GraphViewTest, AHubsDiscStaysSmallBesideTheGraph) {
    std::vector<NodeSpec> nodes{{"hub", {}}};
    std::vector<std::tuple<int, int, int>> links;
    for (int i = 1; i <= 400; ++i) {
        nodes.push_back({"n" + std::to_string(i), {}});
        links.emplace_back(i, 0, 0);
    }
    links.emplace_back(1, 2, 0);
    load(make_graph(nodes, links));
    // 5 × (0.5 × √degree + 1): degree 400 gives 55, degree 1 gives 7.5.
    EXPECT_FLOAT_EQ(v().simulation.nodes[0].radius, 55.0f);
    EXPECT_FLOAT_EQ(v().simulation.nodes[3].radius, 7.5f);
    settle();
    float min_x = v().simulation.nodes[0].x, max_x = min_x;
    for (const auto& n : v().simulation.nodes) min_x = std::min(min_x, n.x), max_x = std::max(max_x, n.x);
    EXPECT_LT(v().simulation.nodes[0].radius * 2, (max_x - min_x) / 4);
}

TEST_F(GraphViewTest, TheCameraGlidesIn12Frames) {
    load_default();
    settle();
    draw();
    with([](GraphView& gv, GraphView::Cx& cx) {
        gv.pan = {0, 0};
        gv.zoom = 2;
        gv.camera_target = std::array<float, 3>{120, -60, 2};
        gv.animate_camera(cx);
    });
    std::vector<float> xs;
    for (int f = 1; f <= 12; ++f) {
        t.advance_clock(16ms);
        xs.push_back(v().pan.x);
    }
    for (int f = 1; f <= 12; ++f) {
        float tt = f / 12.0f, e = 1 - (1 - tt) * (1 - tt) * (1 - tt);
        EXPECT_NEAR(xs[f - 1], 120 * e, 1e-3) << f;
    }
    EXPECT_FALSE(v().camera_target);
    EXPECT_EQ(v().pan.y, -60);
    EXPECT_FALSE(v().camera_user_moved);
}

TEST_F(GraphViewTest, TheWheelZoomsAroundThePointer) {
    load_default();
    settle();
    draw();
    auto canvas = *window->bounds_of("graph-canvas");
    platform::Point at{canvas.origin.x + 100, canvas.origin.y + 80};
    auto world = [&] {
        return platform::Point{(at.x - v().canvas_origin.x - v().canvas_size.x / 2 - v().pan.x) / v().zoom,
                               (at.y - v().canvas_origin.y - v().canvas_size.y / 2 - v().pan.y) / v().zoom};
    };
    platform::Point before = world();
    float zoom = v().zoom;
    window->simulate_scroll(at, platform::ScrollDelta{{0, 1}, true});
    t.run_until_parked();
    EXPECT_FLOAT_EQ(v().zoom, zoom * 1.1f);
    EXPECT_NEAR(world().x, before.x, 1e-3);
    EXPECT_NEAR(world().y, before.y, 1e-3);
    EXPECT_TRUE(v().camera_user_moved);
    window->simulate_scroll(at, platform::ScrollDelta{{0, 0}, false});
    t.run_until_parked();
    EXPECT_FLOAT_EQ(v().zoom, zoom * 1.1f * 0.9f);
    for (int i = 0; i < 80; ++i) window->simulate_scroll(at, platform::ScrollDelta{{0, 3}, true});
    t.run_until_parked();
    EXPECT_EQ(v().zoom, 10);
}

TEST_F(GraphViewTest, DragThresholdRestartAndClick) {
    std::vector<std::pair<Path, std::size_t>> clicks;
    with([&](GraphView& gv, GraphView::Cx&) {
        gv.set_on_node_click([&](const Path& p, std::size_t offset, platform::Window&, platform::App&) {
            clicks.emplace_back(p, offset);
        });
    });
    load_default();
    settle();
    draw();
    hover(1);
    platform::Point p = v().screen_point(1);
    float x = v().simulation.nodes[1].x;
    // Less than 3 px: nothing moves, the layout stays settled, and the click opens the note.
    window->simulate_mouse_down(p);
    window->simulate_mouse_move({p.x + 2, p.y}, platform::MouseButton::left);
    window->simulate_mouse_up({p.x + 2, p.y});
    t.run_until_parked();
    EXPECT_EQ(v().simulation.nodes[1].x, x);
    EXPECT_FALSE(v().simulation_running);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], (std::pair<Path, std::size_t>{"/n/alpha.org", 0}));

    // A real drag restarts the settled layout and pins the node while held.
    hover(1);
    p = v().screen_point(1);
    window->simulate_mouse_down(p);
    window->simulate_mouse_move({p.x + 40, p.y + 10}, platform::MouseButton::left);
    t.run_until_parked();
    EXPECT_TRUE(v().simulation_running);
    EXPECT_EQ(v().simulation.alpha, 1.0f);
    EXPECT_TRUE(v().simulation.nodes[1].pinned);
    EXPECT_NEAR(v().screen_point(1).x, p.x + 40, 1e-2);
    window->simulate_mouse_up({p.x + 40, p.y + 10});
    t.run_until_parked();
    EXPECT_FALSE(v().simulation.nodes[1].pinned);
    EXPECT_FALSE(v().dragged);
    // The drag opened nothing; a click after it opens the note again.
    EXPECT_EQ(clicks.size(), 1u);
    settle();
    draw();
    hover(1);
    p = v().screen_point(1);
    window->simulate_mouse_down(p);
    window->simulate_mouse_up(p);
    t.run_until_parked();
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(GraphViewTest, DoubleClicksEnterMoveAndLeaveLocalMode) {
    load_default();
    settle();
    draw();
    auto double_click = [&](platform::Point p) {
        window->simulate_mouse_move(p);
        window->simulate_mouse_down(p, platform::MouseButton::left, {}, 2);
        window->simulate_mouse_up(p, platform::MouseButton::left, {}, 2);
        t.run_until_parked();
        draw();
    };
    double_click(v().screen_point(4));  // delta
    ASSERT_TRUE(v().local_scope);
    EXPECT_EQ(shown_titles(), (std::vector<std::string>{"Foobar", "delta"}));
    settle();
    draw();
    double_click(v().screen_point(0));  // Foobar, now shown first
    ASSERT_TRUE(v().local_scope);
    EXPECT_EQ(shown_titles(), (std::vector<std::string>{"hub", "Foobar", "delta"}));
    auto canvas = *window->bounds_of("graph-canvas");
    settle();
    draw();
    double_click({canvas.origin.x + 3, canvas.origin.y + canvas.size.height - 3});
    EXPECT_FALSE(v().local_scope);
    EXPECT_FALSE(v().visible);
}

// A node hovered when the pointer leaves the canvas is hovered no more.
TEST_F(GraphViewTest, LeavingTheCanvasEndsTheHover) {
    load_default();
    settle();
    draw();
    hover(1);
    ASSERT_EQ(v().hovered, std::optional<std::size_t>(1));
    draw();
    const auto canvas = *window->bounds_of("graph-canvas");
    window->simulate_mouse_move({canvas.origin.x + 10, canvas.origin.y - 10});  // the filter bar above it
    t.run_until_parked();
    EXPECT_FALSE(v().hovered);
}

// The first click of a double click opens the note, and the camera glides to
// it, away from the pointer: the second click still goes to that note.
TEST_F(GraphViewTest, ADoubleClickGoesToTheNoteItsFirstClickOpened) {
    load_default();
    settle();
    draw();
    const platform::Point p = v().screen_point(4);  // delta
    window->simulate_mouse_move(p);
    window->simulate_mouse_down(p, platform::MouseButton::left, {}, 1);
    window->simulate_mouse_up(p, platform::MouseButton::left, {}, 1);
    t.run_until_parked();
    with([](GraphView& gv, GraphView::Cx& cx) { gv.follow_file("/n/delta.org", cx); });
    for (int f = 0; f < 13; ++f) t.advance_clock(16ms);
    draw();
    ASSERT_GT(std::abs(v().screen_point(4).x - p.x) + std::abs(v().screen_point(4).y - p.y), 10);
    window->simulate_mouse_down(p, platform::MouseButton::left, {}, 2);
    window->simulate_mouse_up(p, platform::MouseButton::left, {}, 2);
    t.run_until_parked();
    ASSERT_TRUE(v().local_scope);
    EXPECT_EQ(shown_titles(), (std::vector<std::string>{"Foobar", "delta"}));
}

// A folder of thousands of notes: the layout steps on the pool, a frame on
// the UI thread takes no step of its own, and a node the pointer holds stays
// where the pointer put it while rounds come back.
TEST_F(GraphViewTest, AFolderOfThousandsLaysOutOnThePoolAndKeepsAHeldNode) {
    std::vector<NodeSpec> nodes;
    std::vector<std::tuple<int, int, int>> links;
    constexpr int n = 3000;
    for (int i = 0; i < n; ++i) {
        nodes.push_back({"note " + std::to_string(i), {}});
        links.emplace_back(i, (i + 1) % n, 0);
        links.emplace_back(i, (i * 7 + 3) % n, 0);
    }
    load(make_graph(nodes, links));
    draw();
    ASSERT_TRUE(v().layout_off_thread());
    settle();
    EXPECT_NE(v().zoom, 1.0f);  // the camera followed the layout
    // A drag holds node 5 at the pointer and restarts the layout.
    platform::Point held;
    view->update(t.app, [&](GraphView& gv, GraphView::Cx& cx) {
        gv.dragged = 5;
        gv.drag_moved = true;
        gv.simulation.nodes[5].pinned = true;
        gv.pointer_move({gv.canvas_origin.x + 20, gv.canvas_origin.y + 20}, cx);
        held = {gv.simulation.nodes[5].x, gv.simulation.nodes[5].y};
        EXPECT_EQ(gv.simulation.alpha, 1.0f);
        EXPECT_TRUE(gv.layout_frame(cx));
        EXPECT_EQ(gv.simulation.alpha, 1.0f);  // the round is on the pool, not on this thread
    });
    settle();
    EXPECT_LT(v().simulation.alpha, v().simulation.params.alpha_min);
    EXPECT_EQ(v().simulation.nodes[5].x, held.x);
    EXPECT_EQ(v().simulation.nodes[5].y, held.y);
    with([](GraphView& gv, GraphView::Cx& cx) { gv.pointer_up(cx); });
    view->update(t.app, [&](GraphView& gv, GraphView::Cx& cx) {
        gv.dragged = 5;
        gv.drag_moved = true;
        gv.pointer_move({gv.canvas_origin.x + 20, gv.canvas_origin.y + 20}, cx);
        gv.pointer_up(cx);  // let go at once: the node drifts with the layout
    });
    settle();
    draw();
    EXPECT_NE(v().simulation.nodes[5].x, held.x);
    for (const auto& node : v().simulation.nodes) ASSERT_TRUE(std::isfinite(node.x) && std::isfinite(node.y));
}

// Labels go only where they have room, the hovered node's first: a hub
// hovered among thirty neighbours laid on top of each other shows its own
// name and no two boxes overlap.
TEST_F(GraphViewTest, LabelsOnlyWhereTheyHaveRoomTheHoveredFirst) {
    std::vector<NodeSpec> nodes{{"the hub", {}}};
    std::vector<std::tuple<int, int, int>> links;
    for (int i = 1; i <= 30; ++i) {
        nodes.push_back({"neighbour " + std::to_string(i), {}});
        links.emplace_back(i, 0, 0);
    }
    load(make_graph(nodes, links));
    settle();
    draw();
    with([](GraphView& gv, GraphView::Cx& cx) {
        gv.visual.labels = quorvel::LabelMode::on_highlight;
        // The neighbours in a tight ring around the hub: their labels would cover each other.
        for (std::size_t i = 1; i < gv.simulation.nodes.size(); ++i) {
            gv.simulation.nodes[i].x = gv.simulation.nodes[0].x + 3.0f * std::cos(static_cast<float>(i));
            gv.simulation.nodes[i].y = gv.simulation.nodes[0].y + 3.0f * std::sin(static_cast<float>(i)) + 12.0f;
        }
        cx.notify();
    });
    draw();
    window->simulate_mouse_move(v().screen_point(0));
    t.advance_clock(600ms);
    draw();
    ASSERT_EQ(v().hovered, 0u);
    EXPECT_TRUE(drawn("the hub"));
    std::size_t shown = 0;
    for (const std::string& text : texts()) shown += text.starts_with("neighbour") ? 1 : 0;
    EXPECT_LT(shown, 30u);
    std::vector<platform::Bounds> boxes;
    for (const auto* q : window->scene().all<platform::Quad>())
        if (q->corner_radii.top_left == 6 && q->border_widths.top == 1) boxes.push_back(q->bounds);
    ASSERT_GE(boxes.size(), 1u);
    for (std::size_t a = 0; a < boxes.size(); ++a)
        for (std::size_t b = a + 1; b < boxes.size(); ++b)
            EXPECT_FALSE(boxes[a].left() < boxes[b].right() && boxes[b].left() < boxes[a].right() &&
                         boxes[a].top() < boxes[b].bottom() && boxes[b].top() < boxes[a].bottom())
                << a << " and " << b;
}

// After a pan, fitting is off only until the canvas changes size, another
// folder's graph arrives or "Fit" is pressed; the fit takes the bulk of the
// layout, not a note flung far out; and every disc is big enough to click.
TEST_F(GraphViewTest, FittingComesBackAfterAPanAndTakesTheBulk) {
    load_default();
    settle();
    draw();
    auto pan_away = [&] {
        const auto canvas = *window->bounds_of("graph-canvas");
        const platform::Point corner{canvas.origin.x + 4, canvas.origin.y + 4};
        with([&](GraphView& gv, GraphView::Cx& cx) {
            gv.pointer_down(corner, cx);
            gv.pointer_move({corner.x + 200, corner.y + 150}, cx);
            gv.pointer_up(cx);
        });
        draw();
        ASSERT_TRUE(v().camera_user_moved);
    };
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"a resize", [&] { window->resize({800, 650}); }},
        {"the Fit control",
         [&] {
             const auto fit = *window->bounds_of("graph-fit");
             window->simulate_click({fit.origin.x + 2, fit.origin.y + fit.size.height / 2});
         }},
        {"another folder", [&] { with([&](GraphView& gv, GraphView::Cx& cx) {
             gv.set_graph({"/other", make_graph({{"x", {}}, {"y", {}}, {"z", {}}}, {{0, 1, 0}, {1, 2, 0}})}, cx);
         }); settle(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pan_away();
        c.act();
        draw();
        draw();
        EXPECT_FALSE(v().camera_user_moved);
        expect_nodes_inside_canvas();
    }

    // One note far out: the rest are fitted as if it were not there.
    std::vector<NodeSpec> nodes;
    std::vector<std::tuple<int, int, int>> links;
    for (int i = 0; i < 100; ++i) {
        nodes.push_back({"n" + std::to_string(i), {}});
        if (i > 0) links.emplace_back(i, i - 1, 0);
    }
    with([&](GraphView& gv, GraphView::Cx& cx) { gv.set_graph({"/bulk", make_graph(nodes, links)}, cx); });
    settle();
    draw();
    with([](GraphView& gv, GraphView::Cx& cx) {
        gv.simulation.nodes[7].x += 1.0e5f;
        gv.fit(cx);
    });
    draw();
    const auto canvas = *window->bounds_of("graph-canvas");
    std::size_t inside = 0;
    for (std::size_t i = 0; i < v().shown_count(); ++i) {
        const auto p = v().screen_point(i);
        inside += canvas.contains(p) ? 1 : 0;
    }
    EXPECT_EQ(inside, 99u);
    EXPECT_GT(v().zoom, 0.05f);
    // However far the camera zooms out, a disc keeps a clickable size.
    with([](GraphView& gv, GraphView::Cx& cx) {
        gv.zoom = 0.05f;
        cx.notify();
    });
    draw();
    EXPECT_EQ(v().node_at(v().screen_point(50)), std::optional<std::size_t>(50));
    EXPECT_GE(quorvel::graph_node_pixels(v().simulation.nodes[50].radius, v().zoom), 4.0f);
}

// A double click pressed without a move before it still finds its node, and
// Escape in the filter field leaves the neighbourhood once the field is empty.
TEST_F(GraphViewTest, ADoubleClickWithoutAMoveAndEscapeInTheFilter) {
    load_default();
    settle();
    draw();
    const platform::Point p = v().screen_point(4);  // delta
    window->simulate_mouse_down(p, platform::MouseButton::left, {}, 1);
    window->simulate_mouse_up(p, platform::MouseButton::left, {}, 1);
    window->simulate_mouse_down(p, platform::MouseButton::left, {}, 2);
    window->simulate_mouse_up(p, platform::MouseButton::left, {}, 2);
    t.run_until_parked();
    ASSERT_TRUE(v().local_scope);
    EXPECT_EQ(shown_titles(), (std::vector<std::string>{"Foobar", "delta"}));

    with([](GraphView& gv, GraphView::Cx& cx) { gv.filter_text_changed("foo", cx); });
    with([](GraphView& gv, GraphView::Cx& cx) { gv.filter_input->update(cx.app(), [](auto& s, auto& icx) { s.set_value("foo", icx); }); });
    with([](GraphView& gv, GraphView::Cx& cx) { gv.filter_escape(cx); });  // clears the field first
    t.advance_clock(200ms);
    EXPECT_TRUE(v().query.empty());
    with([](GraphView& gv, GraphView::Cx& cx) { EXPECT_TRUE(gv.filter_escape(cx)); });  // then leaves the neighbourhood
    EXPECT_FALSE(v().local_scope);
    EXPECT_FALSE(v().visible);
    // Then nothing is left for it: the keys go back to the editor (the caller's part).
    with([](GraphView& gv, GraphView::Cx& cx) { EXPECT_FALSE(gv.filter_escape(cx)); });
}

}  // namespace

}  // namespace graph_view_test
