#include "graph/graph_view.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "component/theme/theme.hpp"
#include "platform/app.hpp"
#include "platform/fs.hpp"
#include "platform/unicode.hpp"
#include "platform/window.hpp"
#include "globals/app_globals.hpp"

namespace quorvel {

namespace {

std::string lower(std::string_view s) { return platform::unicode::to_lower(s); }

bool contains_lower(std::string_view haystack, const std::string& needle) {
    return lower(haystack).find(needle) != std::string::npos;
}

const std::shared_ptr<const graph::GraphData>& empty_graph() {
    static const auto g = std::make_shared<const graph::GraphData>();
    return g;
}

}  // namespace

// ---- setting texts, parameters, colours

ColoringMode coloring_mode_from_setting(std::string_view text) {
    if (text == "degree") return ColoringMode::degree;
    if (text == "community") return ColoringMode::community;
    return ColoringMode::tag;
}

LabelMode label_mode_from_setting(std::string_view text) {
    if (text == "always") return LabelMode::always;
    if (text == "on-hover") return LabelMode::on_hover;
    if (text == "never") return LabelMode::never;
    return LabelMode::on_highlight;
}

void VisualConfig::apply(const settings::AppSettings& s) {
    node_base_radius = s.graph_node_base_radius;
    size_by_degree = s.graph_node_size_by_degree;
    link_width = s.graph_link_width;
    label_font_size = s.graph_label_font_size;
    label_max_chars = static_cast<std::size_t>(s.graph_label_max_chars);
    coloring = coloring_mode_from_setting(s.graph_coloring_mode);
    labels = label_mode_from_setting(s.graph_label_mode);
    link_kind_visible[1] = link_kind_visible[2] = s.graph_show_parent_links;
    show_arrows = s.graph_show_arrows;
}

force_layout::ForceParams graph_layout_params() {
    force_layout::ForceParams p;
    p.charge_strength = -700.0f;
    p.collide_padding = 20.0f;
    p.link_strength = 0.3f;
    p.link_iterations = 1;
    p.alpha_decay = 0.05f;
    p.alpha_target = 0.0f;
    p.alpha_min = 0.001f;
    p.velocity_decay = 0.25f;
    p.center_strength = 0.3f;
    p.enable_collide = true;
    p.enable_center = true;
    // A folder of thousands of notes is laid out through a quadtree and a
    // collision grid: all pairs would cost seconds a step at 50,000 notes.
    p.theta = 0.9f;
    p.exact_up_to = 2000;
    return p;
}

platform::Hsla graph_palette_color(std::size_t entry, bool dark) {
    struct Entry {
        float h, s, l;
    };
    static constexpr Entry palette[9] = {{0.60f, 0.70f, 0.60f}, {0.35f, 0.70f, 0.55f}, {0.30f, 0.65f, 0.60f},
                                         {0.85f, 0.60f, 0.60f}, {0.45f, 0.65f, 0.55f}, {0.10f, 0.70f, 0.60f},
                                         {0.55f, 0.50f, 0.65f}, {0.95f, 0.55f, 0.55f}, {0.15f, 0.60f, 0.55f}};
    const Entry& e = palette[entry % 9];
    float adjust = dark ? 0.10f : -0.05f;
    return platform::Hsla{e.h, e.s, std::clamp(e.l + adjust, 0.0f, 1.0f), 1.0f};
}

platform::Hsla graph_degree_color(std::size_t degree, std::size_t max_degree, bool dark) {
    float t = std::min(static_cast<float>(degree) / static_cast<float>(std::max<std::size_t>(max_degree, 1)), 1.0f);
    return platform::Hsla{0.65f - 0.55f * t, 0.5f + 0.3f * t, dark ? 0.55f + 0.15f * t : 0.45f - 0.05f * t, 1.0f};
}

std::string graph_label(std::string_view title, std::size_t max_bytes) {
    if (title.size() <= max_bytes) return std::string(title);
    return std::string(title.substr(0, platform::unicode::floor_char_boundary(title, max_bytes))) + "…";
}

// ---- construction and the shared graph

GraphView GraphView::make(platform::Window& window, Cx& cx) {
    GraphView v;
    platform::App& app = cx.app();
    v.focus_handle = window.focus_handle();
    v.graph = empty_graph();
    if (app.has_global<SettingsGlobal>()) v.visual.apply(in_memory_settings(app));
    v.filter_input = app.new_entity<FilterInput>(
        [&](FilterInput::Cx& icx) -> FilterInput { return FilterInput::make(window, icx).with_placeholder(filter_placeholder); });
    v.subscriptions_.push_back(cx.subscribe<input::InputEvent>(*v.filter_input, [](GraphView& self, const input::InputEvent& e, Cx& c) {
        switch (e.kind) {
        case input::InputEvent::Kind::Change: self.filter_text_changed(self.filter_text(c.app()), c); break;
        case input::InputEvent::Kind::Focus: self.filter_focused = true, c.notify(); break;
        case input::InputEvent::Kind::Blur: self.filter_focused = false, c.notify(); break;
        default: break;
        }
    }));
    return v;
}

void GraphView::set_graph(const NotesGraph& scanned, Cx& cx) {
    // A graph that follows one already shown (a note was written or added):
    // the nodes it kept stay where they are, and the filter and local mode stay.
    const bool follows_shown = graph && !graph->nodes.empty() && notes_dir == scanned.folder;
    // Another folder is another graph: it is fitted, whatever the last one's camera.
    if (notes_dir != scanned.folder) camera_user_moved = false;
    std::unordered_map<std::string, force_layout::ForceNode> placed;
    if (follows_shown)
        for (std::size_t i = 0; i < shown_count() && i < simulation.nodes.size(); ++i)
            placed.emplace(graph->nodes[graph_index(i)].id, simulation.nodes[i]);
    graph = scanned.data ? scanned.data : empty_graph();
    notes_dir = scanned.folder;
    tag_rank.clear();
    std::size_t rank = 0;
    const std::vector<std::string> by_frequency =
        scanned.tags_by_frequency ? *scanned.tags_by_frequency : graph->all_tags_by_frequency();
    for (const std::string& tag : by_frequency) tag_rank.emplace(tag, rank++);
    communities = scanned.communities ? *scanned.communities : graph->detect_communities();
    if (follows_shown) {
        hovered.reset();
        dragged.reset();
        if (local_scope && !std::all_of(local_scope->centers.begin(), local_scope->centers.end(),
                                        [&](const std::string& id) { return graph->node_index.contains(id); }))
            local_scope.reset();
        apply_filter(cx);
        for (std::size_t i = 0; i < shown_count() && i < simulation.nodes.size(); ++i) {
            auto kept = placed.find(graph->nodes[graph_index(i)].id);
            if (kept == placed.end()) continue;
            simulation.nodes[i].x = kept->second.x;
            simulation.nodes[i].y = kept->second.y;
        }
        // Settles gently around what moved instead of laying everything out anew.
        simulation.alpha = std::min(simulation.alpha, 0.3f);
        cx.notify();
        return;
    }
    visible.reset();
    local_scope.reset();
    rebuild_simulation();
    restart_simulation(cx);
    // A note followed before the graph came: the camera goes to it now.
    if (active_file) {
        Path file = *active_file;
        active_file.reset();
        follow_file(file, cx);
    }
    cx.notify();
}

void GraphView::apply_settings(const settings::AppSettings& s, Cx& cx) {
    float radius = visual.node_base_radius, factor = visual.size_by_degree;
    visual.apply(s);
    // Only the radii change the layout; the shown nodes stay as they are.
    if (visual.node_base_radius != radius || visual.size_by_degree != factor) {
        rebuild_layout();
        restart_simulation(cx);
    }
    cx.notify();
}

void GraphView::set_active_file(const Path& path, Cx& cx) {
    active_file = platform::fs::canonical_or_self(path);
    cx.notify();
}

void GraphView::follow_file(const Path& path, Cx& cx) {
    Path file = platform::fs::canonical_or_self(path);
    if (active_file && *active_file == file) return;
    active_file = file;
    auto index = graph->node_index_for_file(file);
    if (!index) {
        cx.notify();
        return;
    }
    hovered.reset();
    std::optional<std::size_t> shown;
    if (!visible) shown = *index;
    else if (auto it = std::find(visible->begin(), visible->end(), *index); it != visible->end())
        shown = static_cast<std::size_t>(it - visible->begin());
    if (shown && *shown < simulation.nodes.size()) {
        const force_layout::ForceNode& n = simulation.nodes[*shown];
        camera_target = std::array<float, 3>{-(n.x * zoom), -(n.y * zoom), zoom};
        animate_camera(cx);
    }
    cx.notify();
}

// ---- layout

void GraphView::rebuild_simulation() {
    visible.reset();
    rebuild_layout();
}

void GraphView::rebuild_layout() {
    ++rebuilds;
    std::size_t count = shown_count();
    // Graph index → shown index, for the links between shown nodes.
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::vector<std::size_t> shown_of(graph->nodes.size(), none);
    for (std::size_t i = 0; i < count; ++i) shown_of[graph_index(i)] = i;
    std::vector<std::pair<std::size_t, std::size_t>> links;
    shown_links.clear();
    for (const graph::GraphLink& l : graph->links) {
        auto s = graph->node_index.find(l.source), t = graph->node_index.find(l.target);
        if (s == graph->node_index.end() || t == graph->node_index.end()) continue;
        if (shown_of[s->second] == none || shown_of[t->second] == none) continue;
        links.emplace_back(shown_of[s->second], shown_of[t->second]);
        shown_links.push_back({shown_of[s->second], shown_of[t->second], static_cast<std::uint8_t>(l.link_type)});
    }
    force_layout::Point centre = simulation.center;
    simulation = force_layout::ForceSimulation(count, std::move(links), graph_layout_params());
    simulation.center = centre;
    // A round still out belongs to the old layout: what it brings back is dropped.
    layout_worker_.reset();
    layout_round_task_ = {};
    layout_round_out_ = false;
    last_round_start_.reset();
    // A disc's area grows with the note's number of links: a hub linked from
    // every note of a large folder stays a large node among the others
    // instead of a disc wider than the rest of the graph.
    for (std::size_t i = 0; i < count; ++i) {
        float degree = static_cast<float>(graph->degree(graph->nodes[graph_index(i)].id));
        simulation.nodes[i].radius = visual.node_base_radius * (visual.size_by_degree * std::sqrt(degree) + 1);
    }
    if (layout_off_thread()) layout_worker_ = std::make_shared<force_layout::ForceSimulation>(simulation);
}

bool GraphView::layout_off_thread() const {
    const auto& p = simulation.params;
    return p.theta > 0 && simulation.nodes.size() > p.exact_up_to;
}

void GraphView::start_layout_round(Cx& cx) {
    if (layout_round_out_) return;
    if (!layout_worker_) layout_worker_ = std::make_shared<force_layout::ForceSimulation>(simulation);
    struct Round {
        std::shared_ptr<force_layout::ForceSimulation> worker;
        std::vector<force_layout::ForceNode> nodes;
        float alpha = 0;
        float alpha_sent = 0;
        int generation = 0;
        std::chrono::nanoseconds budget{0};
    };
    // A round lasts about as long as the last one took to come back, so the
    // pool keeps stepping while the window paints a slow frame.
    const auto started = std::chrono::steady_clock::now();
    std::chrono::nanoseconds budget = layout_round_budget;
    if (last_round_start_)
        budget = std::clamp<std::chrono::nanoseconds>(started - *last_round_start_, layout_round_budget, 8 * layout_round_budget);
    last_round_start_ = started;
    Round out{std::move(layout_worker_), simulation.nodes, simulation.alpha, simulation.alpha, rebuilds, budget};
    out.worker->center = simulation.center;
    layout_round_out_ = true;
    auto weak = cx.weak_entity();
    auto round = std::make_shared<Round>(std::move(out));
    layout_round_task_ = cx.app().background(
        [round]() {
            // Steps until the budget is spent; positions and velocities go
            // back and forth with each round, the rest stays with the copy.
            force_layout::ForceSimulation& sim = *round->worker;
            sim.nodes = std::move(round->nodes);
            sim.alpha = round->alpha;
            const auto start = std::chrono::steady_clock::now();
            do {
                sim.tick();
            } while (sim.alpha >= sim.params.alpha_min && std::chrono::steady_clock::now() - start < round->budget);
            round->nodes = std::move(sim.nodes);
            sim.nodes.clear();
            round->alpha = sim.alpha;
            return round;
        },
        [weak](std::shared_ptr<Round> back, platform::App& a) {
            (void)weak.update(a, [&](GraphView& v, Cx& c) {
                if (back->generation != v.rebuilds || !v.layout_round_out_) return;
                v.layout_round_out_ = false;
                v.layout_worker_ = std::move(back->worker);
                std::vector<force_layout::ForceNode>& here = v.simulation.nodes;
                if (back->nodes.size() != here.size()) return;
                for (std::size_t i = 0; i < here.size(); ++i) {
                    // A node the pointer holds stays where the pointer put it.
                    if (here[i].pinned) continue;
                    here[i].x = back->nodes[i].x;
                    here[i].y = back->nodes[i].y;
                    here[i].vx = back->nodes[i].vx;
                    here[i].vy = back->nodes[i].vy;
                }
                // A restart while the round was out (a drag) keeps its alpha.
                if (v.simulation.alpha == back->alpha_sent) v.simulation.alpha = back->alpha;
                v.layout_round_landed_ = true;
                // The next round starts at once: the pool keeps stepping while the window paints.
                if (v.shown && v.simulation.alpha >= v.simulation.params.alpha_min) v.start_layout_round(c);
                // Thousands of notes at the start spiral's scale are a wall of
                // discs: the camera follows the layout while it converges,
                // unless the user has taken it.
                if (!v.camera_user_moved && !v.camera_target && v.canvas_size.x > 0 && v.canvas_size.y > 0) v.fit_camera();
                c.notify();
            });
        });
}

void GraphView::restart_simulation(Cx& cx) {
    hovered.reset();
    dragged.reset();
    simulation_running = true;
    simulation.alpha = 1.0f;
    schedule_frame(cx);
}

void GraphView::schedule_frame(Cx& cx) {
    last_layout_frame.reset();
    queue_layout_frame(cx);
}

void GraphView::queue_layout_frame(Cx& cx) {
    simulation_task = cx.spawn_after(frame_interval, [](platform::WeakEntity<GraphView> weak, platform::App& a) {
        (void)weak.update(a, [](GraphView& v, Cx& c) {
            if (v.layout_frame(c)) v.queue_layout_frame(c);
        });
    });
}

void GraphView::layout_steps(Cx& cx) {
    // Painting the frame of thousands of notes and their links can take far
    // longer than a step of their layout; at one step a frame the layout
    // would then crawl for minutes. A frame that comes late by more than a
    // frame (the one before it took that long to paint) takes further steps
    // for about as long as it came late (at most `late_steps_budget` and
    // `late_steps_max` steps), so the layout keeps its pace in steps per
    // second of the UI thread; a graph that paints in time takes one step a frame.
    const platform::Instant start = now(cx);
    std::chrono::nanoseconds budget{0};
    if (last_layout_frame)
        budget = std::min<std::chrono::nanoseconds>(start - *last_layout_frame - 2 * frame_interval, late_steps_budget);
    int steps = 0;
    do {
        simulation.tick();
        ++steps;
    } while (simulation.alpha >= simulation.params.alpha_min && steps < late_steps_max && now(cx) - start < budget);
    last_layout_frame = now(cx);
}

bool GraphView::layout_frame(Cx& cx) {
    if (!shown) {
        layout_waiting = true;
        return false;
    }
    if (layout_off_thread() && (layout_round_out_ || simulation.alpha >= simulation.params.alpha_min)) {
        // Frames only show what the pool's rounds bring back.
        if (!layout_round_out_) start_layout_round(cx);
        if (std::exchange(layout_round_landed_, false)) cx.notify();
        return true;
    }
    if (simulation.alpha >= simulation.params.alpha_min) {
        layout_steps(cx);
        cx.notify();
        return true;
    }
    if (!camera_user_moved) {
        // The fit has the last word: a glide to a followed note, aimed at
        // where the note stood while the layout ran, ends here.
        camera_task = {};
        camera_target.reset();
        if (canvas_size.x > 0 && canvas_size.y > 0) {
            if (!simulation.nodes.empty()) fit_camera();
        } else {
            fit_pending = true;
        }
    }
    simulation_running = false;
    cx.notify();
    return false;
}

void GraphView::set_shown(bool on_screen, Cx& cx) {
    shown = on_screen;
    if (shown && layout_waiting) {
        layout_waiting = false;
        schedule_frame(cx);
    }
}

void GraphView::fit_camera() {
    if (simulation.nodes.empty()) return;
    // The bulk of the layout, not its extremes: a few notes flung far out
    // would otherwise squeeze the rest into a corner. The extent of each axis
    // without 2 % of the nodes on each side (none of a small graph) is the
    // bulk.
    const std::size_t n = simulation.nodes.size();
    const std::size_t trim = n >= 50 ? n / 50 : 0;
    std::vector<float> xs(n), ys(n);
    for (std::size_t i = 0; i < n; ++i) xs[i] = simulation.nodes[i].x, ys[i] = simulation.nodes[i].y;
    auto extent = [&](std::vector<float>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(trim), v.end());
        const float low = v[trim];
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n - 1 - trim), v.end());
        return std::pair<float, float>{low, v[n - 1 - trim]};
    };
    auto [low_x, high_x] = extent(xs);
    auto [low_y, high_y] = extent(ys);
    // Nodes near the bulk stay in the picture; only those far beyond it are left out.
    const float reach_x = (high_x - low_x) / 2 + 1, reach_y = (high_y - low_y) / 2 + 1;
    float min_x = high_x, max_x = low_x, min_y = high_y, max_y = low_y;
    for (const force_layout::ForceNode& node : simulation.nodes) {
        if (node.x < low_x - reach_x || node.x > high_x + reach_x || node.y < low_y - reach_y || node.y > high_y + reach_y)
            continue;
        min_x = std::min(min_x, node.x), max_x = std::max(max_x, node.x);
        min_y = std::min(min_y, node.y), max_y = std::max(max_y, node.y);
    }
    float bw = max_x - min_x, bh = max_y - min_y;
    zoom = std::clamp(std::min((canvas_size.x - 100) / std::max(bw, 1.0f), (canvas_size.y - 100) / std::max(bh, 1.0f)), 0.05f, 5.0f);
    pan = {-(min_x + bw / 2) * zoom, -(min_y + bh / 2) * zoom};
}

void GraphView::fit(Cx& cx) {
    // Fitting is on again until the next pan or zoom.
    camera_user_moved = false;
    camera_task = {};
    camera_target.reset();
    if (canvas_size.x > 0 && canvas_size.y > 0) fit_camera();
    else fit_pending = true;
    cx.notify();
}

void GraphView::canvas_laid_out(platform::Bounds bounds) {
    const platform::Point size{bounds.size.width, bounds.size.height};
    const bool resized = canvas_size.x > 0 && canvas_size.y > 0 && (size.x != canvas_size.x || size.y != canvas_size.y);
    canvas_origin = {bounds.origin.x, bounds.origin.y};
    canvas_size = size;
    // A new size fits the graph again, even after a pan or a zoom.
    if (resized) {
        camera_user_moved = false;
        fit_pending = true;
    }
    if (fit_pending && !camera_user_moved && canvas_size.x > 0 && canvas_size.y > 0) {
        if (!simulation.nodes.empty()) fit_camera();
        fit_pending = false;
    }
}

// ---- filters and local mode

std::optional<std::vector<std::size_t>> GraphView::apply_tag_filter() const {
    const std::vector<std::string>& include = visual.tag_filter.include;
    if (include.empty()) return std::nullopt;
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < graph->nodes.size(); ++i) {
        const auto& tags = graph->nodes[i].tags;
        bool keep = std::any_of(tags.begin(), tags.end(), [&](const std::string& t) {
            return std::find(include.begin(), include.end(), t) != include.end();
        });
        if (keep) out.push_back(i);
    }
    return out;
}

void GraphView::apply_filter(Cx& cx) {
    visual.tag_filter.include = selected_tags;
    std::string q = lower(platform::unicode::trim(query));
    if (q.empty() && selected_tags.empty()) {
        visual.tag_filter.include.clear();
        rebuild_visible_and_simulation(cx);
        return;
    }
    auto tagged = apply_tag_filter();
    std::vector<std::size_t> candidates;
    if (tagged) candidates = std::move(*tagged);
    else
        for (std::size_t i = 0; i < graph->nodes.size(); ++i) candidates.push_back(i);
    if (q.empty()) {
        if (tagged) visible = std::move(candidates);
        else visible.reset();
    } else {
        std::vector<std::size_t> kept;
        for (std::size_t i : candidates) {
            const graph::GraphNode& n = graph->nodes[i];
            auto any = [&](const std::vector<std::string>& texts) {
                return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return contains_lower(t, q); });
            };
            if (contains_lower(n.title, q) || any(n.tags) || any(n.heading_tags) || any(n.headings)) kept.push_back(i);
        }
        visible = std::move(kept);
    }
    rebuild_layout();
    restart_simulation(cx);
    cx.notify();
}

void GraphView::rebuild_visible_and_simulation(Cx& cx) {
    auto tagged = apply_tag_filter();
    if (!local_scope) {
        visible = std::move(tagged);
    } else {
        auto near = graph->n_hop_neighbors(local_scope->centers, local_scope->hops);
        std::vector<std::size_t> shown;
        for (std::size_t i = 0; i < graph->nodes.size(); ++i) {
            if (!near.contains(graph->nodes[i].id)) continue;
            if (tagged && !std::binary_search(tagged->begin(), tagged->end(), i)) continue;
            shown.push_back(i);
        }
        visible = std::move(shown);
    }
    rebuild_layout();
    restart_simulation(cx);
}

void GraphView::enter_local_mode(const std::string& node_id, std::size_t hops, Cx& cx) {
    local_scope = LocalScope{{node_id}, hops};
    rebuild_visible_and_simulation(cx);
}

void GraphView::exit_local_mode(Cx& cx) {
    local_scope.reset();
    // Back to the whole graph: a query or chips left in the filter bar would
    // read as applied while every note is shown.
    if (!query.empty() || !selected_tags.empty() || !filter_text(cx.app()).empty()) return clear_filter(cx);
    rebuild_simulation();
    restart_simulation(cx);
}

// ---- the filter bar's input

std::string GraphView::filter_text(const platform::App& app) const {
    return filter_input ? filter_input->read(app).core().text.to_string() : std::string();
}

void GraphView::filter_text_changed(const std::string& text, Cx& cx) {
    if (text.empty() && query_was_empty && !selected_tags.empty()) {
        // A backspace on an empty field takes the last chip.
        selected_tags.pop_back();
        if (selected_tags.empty() && filter_input)
            filter_input->update(cx.app(), [](FilterInput& s, FilterInput::Cx& icx) {
                s.placeholder = filter_placeholder;
                icx.notify();
            });
        apply_filter(cx);
        return;
    }
    query_was_empty = text.empty();
    query = text;
    filter_task = cx.spawn_after(filter_delay, [](platform::WeakEntity<GraphView> weak, platform::App& a) {
        (void)weak.update(a, [](GraphView& v, Cx& c) { v.apply_filter(c); });
    });
}

void GraphView::drop_all_tags() { selected_tags.clear(); }

bool GraphView::filter_escape(Cx& cx) {
    // With nothing in the field to clear, Escape leaves the neighbourhood, as it does outside the field.
    if (filter_text(cx.app()).empty() && query.empty() && selected_tags.empty()) {
        if (!local_scope) return false;
        exit_local_mode(cx);
        return true;
    }
    if (!filter_text(cx.app()).empty() && filter_input) {
        filter_input->update(cx.app(), [](FilterInput& s, FilterInput::Cx& icx) { s.set_value("", icx); });
        // Setting the value tells no one: the change goes the way of a typed one (a delayed filter).
        filter_text_changed("", cx);
    }
    if (!selected_tags.empty()) {
        drop_all_tags();
        if (filter_input)
            filter_input->update(cx.app(), [](FilterInput& s, FilterInput::Cx& icx) {
                s.placeholder = filter_placeholder;
                icx.notify();
            });
        apply_filter(cx);
    }
    return true;
}

void GraphView::clear_filter(Cx& cx) {
    drop_all_tags();
    query.clear();
    query_was_empty = true;
    if (filter_input)
        filter_input->update(cx.app(), [](FilterInput& s, FilterInput::Cx& icx) {
            s.set_value("", icx);
            s.placeholder = filter_placeholder;
        });
    apply_filter(cx);
}

void GraphView::remove_tag(const std::string& tag, Cx& cx) {
    std::erase_if(selected_tags, [&](const std::string& t) { return platform::unicode::ascii_iequals(t, tag); });
    if (selected_tags.empty() && filter_input)
        filter_input->update(cx.app(), [](FilterInput& s, FilterInput::Cx& icx) {
            s.placeholder = filter_placeholder;
            icx.notify();
        });
    apply_filter(cx);
}

// ---- colours

platform::Hsla GraphView::node_color(std::size_t graph_index, bool dark, platform::Hsla fallback) const {
    const graph::GraphNode& n = graph->nodes[graph_index];
    switch (visual.coloring) {
    case ColoringMode::degree: return graph_degree_color(graph->degree(n.id), graph->max_degree(), dark);
    case ColoringMode::community:
        if (graph_index < communities.size()) return graph_palette_color(communities[graph_index] % 9, dark);
        return fallback;
    case ColoringMode::tag:
        for (const std::string& tag : n.tags)
            if (auto it = tag_rank.find(tag); it != tag_rank.end()) return graph_palette_color(it->second % 9, dark);
        return fallback;
    }
    return fallback;
}

}  // namespace quorvel
