#pragma once
// The graph view: the notes folder as a force-directed graph, one disc per
// note and one line per link between notes, with a filter bar (text and
// tag chips), a local mode around one note (double click), the editor's note
// followed by the camera, and a click that opens a note.
//
// The graph comes from the main view's one scan of the folder on the pool
// (`set_graph`); until then the view draws its empty state, and a file
// followed meanwhile is applied when the graph arrives. The view never
// rescans. Which nodes are shown (`visible`) is decided by the filter, the tag
// filter and local mode; the layout (`simulation`) holds one node per shown
// node, in shown order, and runs in 16 ms frames until it settles, then fits
// the camera once unless the user has moved it. A layout of more nodes than
// its exact limit (thousands of notes) steps on the pool instead, in rounds
// of a few steps on a copy of its own; the view takes each round's positions
// when it comes back, except for a node held by the pointer, so the window
// keeps answering keys and drags while it lays out.
//
// The pure parts (setting texts, colours, label cuts, the frame snapshot and
// its painting) are free functions below; the view only holds the state and
// wires them to timers and the pointer. UI thread only; the four timers hold
// the view weakly and end quietly when it is gone.
#include <algorithm>
#include <array>
#include <cstddef>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/input/state.hpp"
#include "ports/notes_graph.hpp"
#include "ports/panel_ports.hpp"
#include "org_core/force_layout.hpp"
#include "org_core/settings.hpp"
#include "platform/color.hpp"
#include "platform/context.hpp"
#include "platform/dispatcher.hpp"
#include "platform/element.hpp"
#include "platform/focus.hpp"
#include "platform/geometry.hpp"
#include "platform/subscription.hpp"
#include "platform/task.hpp"

namespace component {
class Theme;
}

namespace quorvel {

enum class ColoringMode : std::uint8_t { tag = 0, degree = 1, community = 2 };
enum class LabelMode : std::uint8_t { always = 0, on_highlight = 1, on_hover = 2, never = 3 };

// Unknown texts give tag colouring and on-highlight labels.
ColoringMode coloring_mode_from_setting(std::string_view text);
LabelMode label_mode_from_setting(std::string_view text);

// The tags chosen in the filter bar as of the last filter; empty: no tag filter.
struct TagFilter {
    std::vector<std::string> include;
};

// Local mode: the neighbourhood of `centers` within `hops` links.
struct LocalScope {
    std::vector<std::string> centers;
    std::size_t hops = 1;
};

struct VisualConfig {
    TagFilter tag_filter;
    std::size_t label_max_chars = 30;
    float node_base_radius = 5;
    float size_by_degree = 0.5f;
    float link_width = 1;
    float label_font_size = 10;  // px, the labels' text
    std::array<bool, 4> link_kind_visible{true, false, false, true};
    bool show_arrows = false;
    ColoringMode coloring = ColoringMode::tag;
    LabelMode labels = LabelMode::on_highlight;

    // The drawing settings; the tag filter is left as it is.
    void apply(const settings::AppSettings& s);
};

// The parameters every layout of the view is built with: a compact cluster
// held apart only by collision and the link rest length.
force_layout::ForceParams graph_layout_params();

// One of the nine palette colours, its lightness shifted for the theme.
platform::Hsla graph_palette_color(std::size_t entry, bool dark);
// Cold for few links, warm for many; t = degree / max(max_degree, 1), at most 1.
platform::Hsla graph_degree_color(std::size_t degree, std::size_t max_degree, bool dark);
// A node's drawn radius in pixels: its layout radius at the camera's zoom,
// but never less than a disc that can be seen and clicked.
constexpr float graph_min_node_pixels = 4;
inline float graph_node_pixels(float radius, float zoom) { return std::max(zoom * radius, graph_min_node_pixels); }
// The title cut to at most `max_bytes` bytes at a character boundary, with "…" when cut.
std::string graph_label(std::string_view title, std::size_t max_bytes);

// What one frame draws, taken in prepaint and painted from alone.
struct GraphLinkDraw {
    std::size_t from = 0;
    std::size_t to = 0;
    std::uint8_t kind = 0;
};

struct GraphFrame {
    std::vector<platform::Point> positions;  // world units, one per shown node
    std::vector<float> radii;
    std::vector<std::string> labels;
    std::vector<GraphLinkDraw> links;
    std::vector<platform::Hsla> colors;
    std::unordered_set<std::size_t> highlight;  // hovered node and its linked nodes
    std::optional<std::size_t> active;
    platform::Bounds bounds;
};

struct GraphPaintStyle {
    std::optional<std::size_t> hovered;
    bool label_recent = true;  // the hovered node was entered less than 500 ms ago
    std::string font_family;
    platform::Hsla muted, accent, popover_background, popover_foreground, border;
    platform::Point pan;
    float zoom = 1;
    float link_width = 1;
    float label_font_size = 14;
    bool show_arrows = false;
    LabelMode labels = LabelMode::on_highlight;

    // The theme's font and colours; the camera and the view's state left at their defaults.
    static GraphPaintStyle themed(const component::Theme& theme);
};

// Links, then nodes, then labels, all culled against the canvas.
void paint_graph_frame(const GraphFrame& frame, const GraphPaintStyle& style, platform::Window& window, platform::App& app);

class GraphView {
public:
    using Cx = platform::Context<GraphView>;
    using FilterInput = input::InputBaseState<input::InputMode>;
    using NodeClick = GraphPort::NodeClick;

    static constexpr const char* filter_placeholder = "Type to search...";
    static constexpr auto frame_interval = std::chrono::milliseconds(16);
    static constexpr auto filter_delay = std::chrono::milliseconds(150);
    static constexpr auto label_delay = std::chrono::milliseconds(500);
    // The most a late layout frame spends on further steps, in time and in steps.
    static constexpr auto late_steps_budget = std::chrono::milliseconds(500);
    static constexpr int late_steps_max = 30;

    static GraphView make(platform::Window& window, Cx& cx);
    platform::AnyElement render(platform::Window& window, Cx& cx);
    platform::AnyElement render_filter_bar(platform::Window& window, Cx& cx);

    // ---- the model
    void set_graph(const NotesGraph& graph, Cx& cx);
    void apply_settings(const settings::AppSettings& settings, Cx& cx);
    void follow_file(const Path& path, Cx& cx);
    void set_active_file(const Path& path, Cx& cx);
    void set_on_node_click(NodeClick callback) { on_node_click = std::move(callback); }
    void apply_filter(Cx& cx);
    std::optional<std::vector<std::size_t>> apply_tag_filter() const;
    void enter_local_mode(const std::string& node_id, std::size_t hops, Cx& cx);
    void exit_local_mode(Cx& cx);
    // A new layout over all graph nodes (the shown list dropped).
    void rebuild_simulation();
    // A new layout over the shown nodes, keeping the centre point; never moves the camera.
    void rebuild_layout();
    void rebuild_visible_and_simulation(Cx& cx);
    // The colour of a graph node for the view's colouring mode.
    platform::Hsla node_color(std::size_t graph_index, bool dark, platform::Hsla fallback) const;

    // ---- the filter bar
    void filter_text_changed(const std::string& text, Cx& cx);
    // False when there was nothing to clear and no neighbourhood to leave.
    bool filter_escape(Cx& cx);
    void clear_filter(Cx& cx);
    void remove_tag(const std::string& tag, Cx& cx);
    std::string filter_text(const platform::App& app) const;

    // ---- the canvas
    GraphFrame snapshot(bool dark, platform::Hsla fallback) const;
    // One layout frame; false once the layout has settled (the camera fitted),
    // or while the graph is hidden (the layout then waits to be shown).
    bool layout_frame(Cx& cx);
    // Whether the graph's pane is on screen. A hidden graph does not lay
    // itself out: a layout of thousands of notes would otherwise take the
    // UI thread for seconds while nothing of it is seen.
    void set_shown(bool on_screen, Cx& cx);
    void fit_camera();
    // The "Fit" control: fits now and lets the layout fit again until the next pan or zoom.
    void fit(Cx& cx);
    // The canvas's bounds of this frame; performs a fit owed to a known size.
    void canvas_laid_out(platform::Bounds bounds);
    std::optional<std::size_t> node_at(platform::Point window_point) const;
    void pointer_down(platform::Point p, Cx& cx);
    void pointer_move(platform::Point p, Cx& cx);
    void pointer_up(Cx& cx);
    // The pointer moved beyond the canvas: no node stays hovered.
    void pointer_left(Cx& cx);
    // A click after the button went up: a double click enters, moves or
    // leaves local mode; a single click on a node gives the note to open.
    std::optional<std::pair<Path, std::size_t>> click(int click_count, Cx& cx);
    void scroll(float delta_y, platform::Point p, Cx& cx);
    void animate_camera(Cx& cx);
    // The window point where a shown node is drawn.
    platform::Point screen_point(std::size_t shown_index) const;
    std::size_t shown_count() const { return visible ? visible->size() : graph->nodes.size(); }
    std::size_t graph_index(std::size_t shown_index) const { return visible ? (*visible)[shown_index] : shown_index; }
    // The shown index of the graph node of `active_file`, when shown.
    std::optional<std::size_t> active_shown_index() const;
    // The header's count text.
    std::string count_text() const;

    // ---- state
    std::optional<std::size_t> hovered;
    std::optional<std::size_t> dragged;
    // The node under a single click, which a double click begun there goes to.
    std::optional<std::string> first_click_node;
    std::shared_ptr<const graph::GraphData> graph;
    force_layout::ForceSimulation simulation{0, {}, graph_layout_params()};
    VisualConfig visual;
    std::vector<std::size_t> communities;
    std::vector<std::string> selected_tags;
    std::string query;
    std::optional<Path> notes_dir;
    std::optional<Path> active_file;
    std::optional<LocalScope> local_scope;
    std::optional<std::vector<std::size_t>> visible;
    // Every graph link between two shown nodes, in graph order, as shown indices.
    std::vector<GraphLinkDraw> shown_links;
    std::optional<std::array<float, 3>> camera_target;  // pan x, pan y, zoom
    std::optional<platform::Instant> hover_started;
    std::optional<platform::FocusHandle> focus_handle;
    platform::Task<void> simulation_task, hover_label_task, camera_task, filter_task;
    std::unordered_map<std::string, std::size_t> tag_rank;
    std::optional<platform::Entity<FilterInput>> filter_input;
    platform::Point canvas_origin, canvas_size;
    NodeClick on_node_click;
    std::optional<platform::Point> last_pointer;
    platform::Point pan;
    float zoom = 1;
    bool simulation_running = false;
    bool shown = true;
    bool layout_waiting = false;  // a running layout held while the graph is hidden
    // When the last layout frame of the running loop finished its steps.
    std::optional<platform::Instant> last_layout_frame;
    bool panning = false;
    bool drag_moved = false;
    bool drag_ended = false;  // the button went up at the end of a real drag
    bool camera_user_moved = false;
    bool fit_pending = false;
    bool filter_focused = false;
    // The filter bar's search icon: shown last frame, and a count of its
    // changes, which names each slide in or out.
    bool search_icon_shown = true;
    std::uint64_t search_icon_phase = 0;
    static constexpr std::chrono::milliseconds search_icon_motion{100};
    bool query_was_empty = true;
    // How often the layout was rebuilt (each one restarts the layout).
    int rebuilds = 0;
    // Whether the layout steps on the pool (see above).
    bool layout_off_thread() const;
    // The shortest a round on the pool runs before it hands its positions back.
    static constexpr auto layout_round_budget = std::chrono::milliseconds(30);

private:
    void restart_simulation(Cx& cx);
    // Raises the layout's alpha to at least `alpha`, starting it if it had settled.
    void reheat(float alpha, Cx& cx);
    // How warm a drag keeps the layout, as a held node pulls its links.
    static constexpr float drag_alpha = 0.3f;
    // Starts the layout loop; the loop itself queues each next frame.
    void schedule_frame(Cx& cx);
    void queue_layout_frame(Cx& cx);
    void layout_steps(Cx& cx);
    void start_layout_round(Cx& cx);

    // The pool's copy of the layout (its links and parameters; the nodes
    // travel with each round); absent while a round is out.
    std::shared_ptr<force_layout::ForceSimulation> layout_worker_;
    platform::Task<void> layout_round_task_;
    bool layout_round_out_ = false;
    bool layout_round_landed_ = false;  // a round came back since the last frame
    std::optional<std::chrono::steady_clock::time_point> last_round_start_;
    void drop_all_tags();
    platform::Instant now(Cx& cx) const;

    std::vector<platform::Subscription> subscriptions_;
};

}  // namespace quorvel
