// The graph view's drawing and pointer: the element tree with its header and
// filter bar, the frame snapshot, the three paint passes, the camera and the
// gestures on the canvas.
#include <algorithm>
#include <cmath>
#include <utility>

#include "actions/actions.hpp"
#include "base/input/actions.hpp"
#include "component/input/input.hpp"
#include "component/tag.hpp"
#include "component/theme/theme.hpp"
#include "graph/graph_view.hpp"
#include "platform/app.hpp"
#include "platform/canvas.hpp"
#include "platform/div.hpp"
#include "platform/scene.hpp"
#include "platform/text_system.hpp"
#include "platform/window.hpp"
#include "motion/one_shot_animation.hpp"
#include "sidebar/ellipsis_text.hpp"
#include "sidebar/sidebar_icon.hpp"
#include "globals/app_globals.hpp"

namespace quorvel {

using platform::AnyElement;
using platform::Point;
using platform::px;

namespace {

// Steps in one camera glide. Progress is the step number over this, so step 12 reaches 1 and lands
// on the target.
constexpr int camera_frames = 12;

float round_away(float v) { return std::round(v); }  // std::round rounds halves away from zero

// More discs than this on the canvas are drawn in batches (see paint_graph_frame).
constexpr std::size_t kDetailedNodes = 1500;
// Discs of at most this radius in a batched frame are drawn as squares.
constexpr float kSquareDiscPixels = 4;
// The most labels a frame draws.
constexpr std::size_t kMostLabels = 200;
// The most links a frame draws of those on the canvas (the hovered node's aside).
constexpr std::size_t kLinkBudget = 4000;

// The strokes of one colour and width, and the fills of one colour, each
// gathered into paths of a few hundred pieces: the rasteriser pays a fixed
// cost per path, and far more than its share for a path of thousands.
class PathBatches {
public:
    // Keeps a reference, so the scene must outlive the batches. Nothing is emitted on destruction:
    // pieces gathered since the last emit reach the scene only through flush().
    explicit PathBatches(platform::Scene& scene) : scene_(scene) {}
    // Each segment is its own move_to and line_to, so unconnected links can share one path. At two
    // commands a segment, a path holds up to 256 segments.
    void stroke(platform::Hsla color, float width, Point a, Point b) {
        auto& commands = find(color, width, false);
        commands.push_back({platform::PathCommand::Kind::move_to, a, {}, {}});
        commands.push_back({platform::PathCommand::Kind::line_to, b, {}, {}});
    }
    // Uses width 0 as part of the batch key, the same key as round discs, so arrow heads and round
    // discs of one colour may share a path.
    void triangle(platform::Hsla color, Point a, Point b, Point c) {
        auto& commands = find(color, 0, true);
        commands.push_back({platform::PathCommand::Kind::move_to, a, {}, {}});
        commands.push_back({platform::PathCommand::Kind::line_to, b, {}, {}});
        commands.push_back({platform::PathCommand::Kind::line_to, c, {}, {}});
        commands.push_back({platform::PathCommand::Kind::close, {}, {}, {}});
    }
    // A disc as four cubic arcs; a disc of a few pixels as its square, in
    // paths of squares only, which the rasteriser fills as plain boxes.
    void disc(platform::Hsla color, Point c, float r) {
        // Callers pass a rounded radius, so one of 0.4 arrives here as 0 and draws nothing.
        if (r <= 0) return;
        using K = platform::PathCommand::Kind;
        if (r <= kSquareDiscPixels) {
            // The width of -1 is only a key: it keeps squares out of the width 0 batches that hold
            // curves and triangles. emit() ignores the width of a fill, so the value never reaches
            // the scene.
            auto& commands = find(color, -1, true);
            commands.push_back({K::move_to, {c.x - r, c.y - r}, {}, {}});
            commands.push_back({K::line_to, {c.x + r, c.y - r}, {}, {}});
            commands.push_back({K::line_to, {c.x + r, c.y + r}, {}, {}});
            commands.push_back({K::line_to, {c.x - r, c.y + r}, {}, {}});
            commands.push_back({K::close, {}, {}, {}});
            return;
        }
        auto& commands = find(color, 0, true);
        // Distance of the control points from the arc's ends that makes a cubic curve follow a
        // quarter circle closely; about 5.5 for a radius of 10. Each curve_to below gives its end
        // point first, then its two control points.
        const float k = 0.5522847f * r;
        commands.push_back({K::move_to, {c.x + r, c.y}, {}, {}});
        commands.push_back({K::curve_to, {c.x, c.y + r}, {c.x + r, c.y + k}, {c.x + k, c.y + r}});
        commands.push_back({K::curve_to, {c.x - r, c.y}, {c.x - k, c.y + r}, {c.x - r, c.y + k}});
        commands.push_back({K::curve_to, {c.x, c.y - r}, {c.x - r, c.y - k}, {c.x - k, c.y - r}});
        commands.push_back({K::curve_to, {c.x + r, c.y}, {c.x + k, c.y - r}, {c.x + r, c.y - k}});
        commands.push_back({K::close, {}, {}, {}});
    }
    // Emits what is left, in the order the colour and width pairs were first used, and empties the
    // list so the same object can gather the next layer. Calling it with nothing gathered does
    // nothing.
    void flush() {
        for (Batch& b : batches_) emit(b);
        batches_.clear();
    }

private:
    struct Batch {
        platform::Hsla color;
        float width = 0;
        bool fill = false;
        std::vector<platform::PathCommand> commands;
    };
    // Tested before a shape is added, so a path never splits a shape and may run slightly over: a
    // round disc takes 6 commands, so a batch at 510 still accepts one and ends at 516.
    static constexpr std::size_t kPieces = 512;  // path commands a path holds

    // Sends the batch's commands to the scene as one path. The batch stays in the list with its
    // colour and width, so find() can go on filling it.
    void emit(Batch& b) {
        if (b.commands.empty()) return;
        platform::PathPrimitive path;
        path.commands = std::move(b.commands);
        // A moved-from vector has no guaranteed contents; clearing it makes the batch surely empty
        // for reuse.
        b.commands.clear();
        // The comma in the else branch joins both stroke assignments into one statement, so
        // neither runs for a fill.
        if (b.fill) path.fill = platform::Background(b.color);
        else path.stroke = b.color, path.stroke_width = b.width;
        scene_.insert(std::move(path));
    }
    // Returns the command list for this exact colour, width and kind, emitting it first when it is
    // full. Colours are compared whole, so two opacities of one colour get separate batches. Use
    // the reference before the next call: adding a batch may move the vector's elements and leave
    // it dangling.
    std::vector<platform::PathCommand>& find(platform::Hsla color, float width, bool fill) {
        for (Batch& b : batches_) {
            if (b.fill != fill || b.color != color || b.width != width) continue;
            if (b.commands.size() >= kPieces) emit(b);
            return b.commands;
        }
        batches_.push_back({color, width, fill, {}});
        return batches_.back().commands;
    }
    platform::Scene& scene_;
    std::vector<Batch> batches_;
};

// Runs f on the view through its weak handle and drops the update's result. A caller that needs an
// outcome must therefore set a sensible default first, as the Escape handler does with `done`.
template <class F>
void with_view(const platform::WeakEntity<GraphView>& weak, platform::App& app, F f) {
    (void)weak.update(app, [&](GraphView& v, GraphView::Cx& cx) { f(v, cx); });
}

}  // namespace

// ---- the snapshot

std::optional<std::size_t> GraphView::active_shown_index() const {
    // Translates the active file to a graph index and then to a shown index, the numbering that
    // positions, links and highlights use. Gives nothing when no file is active, the file has no
    // node, or its node is not shown.
    if (!active_file) return std::nullopt;
    auto index = graph->node_index_for_file(*active_file);
    if (!index) return std::nullopt;
    // Without a filter the shown index equals the graph index, and only the count of shown nodes
    // limits it.
    if (!visible) return *index < shown_count() ? index : std::nullopt;
    auto it = std::find(visible->begin(), visible->end(), *index);
    if (it == visible->end()) return std::nullopt;
    // The place in `visible` is the shown index: with visible {4, 9, 12}, graph node 9 is shown
    // node 1.
    return static_cast<std::size_t>(it - visible->begin());
}

// Copies what painting needs out of the view, so paint_graph_frame reads no live state. Positions,
// radii, colours and labels are parallel arrays indexed by shown node; `fallback` is handed to
// node_color for each node. It changes nothing in the view, which lets count_text() call it too.
GraphFrame GraphView::snapshot(bool dark, platform::Hsla fallback) const {
    GraphFrame f;
    // The smaller of the two counts keeps every index valid both for the simulation's nodes and
    // for graph_index().
    std::size_t count = std::min(shown_count(), simulation.nodes.size());
    f.positions.reserve(count);
    f.radii.reserve(count);
    f.labels.reserve(count);
    f.colors.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const force_layout::ForceNode& n = simulation.nodes[i];
        std::size_t g = graph_index(i);
        f.positions.push_back({n.x, n.y});
        f.radii.push_back(n.radius);
        f.colors.push_back(node_color(g, dark, fallback));
    }
    // The links between shown nodes were found when the layout was built.
    f.links.reserve(shown_links.size());
    for (const GraphLinkDraw& l : shown_links) {
        // The size test must come first: a kind beyond the visibility table would otherwise read
        // past its end. Such a kind counts as hidden.
        if (l.kind >= visual.link_kind_visible.size() || !visual.link_kind_visible[l.kind]) continue;
        // Painting indexes positions by both ends without a check, so a link to a node outside
        // this frame has to be dropped here.
        if (l.from >= count || l.to >= count) continue;
        f.links.push_back(l);
    }
    // The highlight is the hovered node and its direct neighbours, in either link direction. It is
    // taken from the links kept above, so a neighbour reached only through a hidden kind is not
    // included. An empty set means no highlighting, and nothing is dimmed.
    if (hovered && *hovered < count) {
        f.highlight.insert(*hovered);
        for (const GraphLinkDraw& l : f.links) {
            if (l.from == *hovered) f.highlight.insert(l.to);
            if (l.to == *hovered) f.highlight.insert(l.from);
        }
    }
    // Labels of the nodes that may show one: every node, or only the hovered
    // node and its neighbours (none for the others of a large graph).
    f.labels.resize(count);
    // Nodes without a label keep an empty string, which painting skips, so labels stay parallel to
    // positions.
    for (std::size_t i = 0; i < count; ++i) {
        const bool may_show = visual.labels == LabelMode::always ||
                              (visual.labels != LabelMode::never && f.highlight.contains(i));
        if (may_show) f.labels[i] = graph_label(graph->nodes[graph_index(i)].title, visual.label_max_chars);
    }
    f.active = active_shown_index();
    f.bounds = {{canvas_origin.x, canvas_origin.y}, {canvas_size.x, canvas_size.y}};
    return f;
}

// ---- painting

GraphPaintStyle GraphPaintStyle::themed(const component::Theme& theme) {
    // Only the font and colours come from the theme. Pan, zoom, hover, link width and label
    // settings are filled in later by the canvas's prepaint step in render().
    GraphPaintStyle style;
    const theme::ThemeColor& c = theme.colors;
    style.font_family = theme.font_family;
    style.muted = c.muted_foreground;
    style.accent = c.accent_foreground;
    style.popover_background = c.popover_background;
    style.popover_foreground = c.popover_foreground;
    style.border = c.border;
    return style;
}

// Draws one snapshot in layers: links with their arrows, then nodes, then labels, each over the
// one before. The radii must be as many as the positions and link ends must be valid indices,
// which snapshot() ensures. Frames with many discs on the canvas gather shapes in PathBatches;
// others insert each shape by itself.
void paint_graph_frame(const GraphFrame& frame, const GraphPaintStyle& style, platform::Window& window, platform::App& app) {
    platform::Scene& scene = window.paint_scene();
    float w = frame.bounds.size.width, h = frame.bounds.size.height;
    Point origin = frame.bounds.origin;
    // The layout's origin sits at the middle of the canvas, shifted by the pan. In an 800 px wide
    // canvas at x 0, without pan and at zoom 2, a node at x 10 is drawn at 420.
    // GraphView::screen_point must use the same mapping, or the pointer would hit nodes beside
    // where they are drawn.
    Point centre{origin.x + w / 2 + style.pan.x, origin.y + h / 2 + style.pan.y};
    auto screen = [&](std::size_t i) {
        return Point{centre.x + frame.positions[i].x * style.zoom, centre.y + frame.positions[i].y * style.zoom};
    };
    // Canvas-relative culling of a circle grown by 5 px.
    auto off_canvas = [&](Point p, float r) {
        float x = p.x - origin.x, y = p.y - origin.y;
        return x + r + 5 < 0 || x - r - 5 > w || y + r + 5 < 0 || y - r - 5 > h;
    };
    bool highlighting = !frame.highlight.empty();
    // Counts only discs on the canvas, so a large graph goes back to separate, detailed shapes
    // once zoomed in far enough.
    std::size_t on_canvas = 0;
    for (std::size_t i = 0; i < frame.positions.size(); ++i)
        on_canvas += off_canvas(screen(i), graph_node_pixels(frame.radii[i], style.zoom)) ? 0 : 1;
    // Thousands of discs and tens of thousands of links, each its own
    // primitive, take the rasteriser most of a second; past a few thousand
    // on the canvas, the strokes and discs of one colour become one path each.
    const bool batched = on_canvas > kDetailedNodes;
    PathBatches batches(scene);
    auto stroke = [&](platform::Hsla color, float width, Point a, Point b) {
        if (batched) return batches.stroke(color, width, a, b);
        scene.insert(platform::PathBuilder().move_to(a).line_to(b).stroke(color, width));
    };

    // Links.
    auto culled = [&](Point a, Point b) {
        // A link is dropped only when both ends lie more than 50 px beyond the same edge. One that
        // runs from left of the canvas to right of it stays, since its middle may cross the view.
        float ax = a.x - origin.x, ay = a.y - origin.y, bx = b.x - origin.x, by = b.y - origin.y;
        return (ax < -50 && bx < -50) || (ay < -50 && by < -50) || (ax > w + 50 && bx > w + 50) || (ay > h + 50 && by > h + 50);
    };
    // Tens of thousands of links on the canvas cost the rasteriser a second
    // a frame and read as a grey haze: a graph of thousands of notes draws an
    // even sample of the links on the canvas (every link of the hovered node
    // still), and all of them once zoomed in far enough.
    std::size_t stride = 1;
    // A frame within the budget cannot exceed it after culling, so the counting pass is spared and
    // the stride stays 1.
    if (frame.links.size() > kLinkBudget) {
        std::size_t candidates = 0;
        for (const GraphLinkDraw& l : frame.links) candidates += culled(screen(l.from), screen(l.to)) ? 0 : 1;
        // Rounds up so that the sample stays within the budget: 10000 candidates give a stride of
        // 3 and 3334 sampled links. The lower bound of 1 matters when every link is culled,
        // because the modulo below would otherwise divide by zero.
        stride = std::max<std::size_t>(1, (candidates + kLinkBudget - 1) / kLinkBudget);
    }
    std::size_t seen = 0;
    for (const GraphLinkDraw& l : frame.links) {
        Point a = screen(l.from), b = screen(l.to);
        if (culled(a, b)) continue;
        // The counter advances for every link that is not culled, drawn or not; this spaces the
        // sample evenly. With a stride of 3, links 0, 3, 6 and so on are taken.
        const bool sampled = seen++ % stride == 0;
        // A link outside the sample is still drawn when both ends are highlighted. That covers all
        // links of the hovered node and also links between two of its neighbours.
        if (!sampled && !(highlighting && frame.highlight.contains(l.from) && frame.highlight.contains(l.to))) continue;
        // Kinds 1 and 2 are drawn fainter than the rest, and kind 3 is drawn dashed.
        bool parent_kind = l.kind == 1 || l.kind == 2;
        float alpha, width = style.link_width;
        if (highlighting) {
            bool both = frame.highlight.contains(l.from) && frame.highlight.contains(l.to);
            alpha = both ? 0.8f : 0.1f;
            if (both) width = 2 * style.link_width;
        } else {
            alpha = parent_kind ? 0.15f : 0.3f;
        }
        // Without highlighting, kinds 1 and 2 end at 0.15 * 0.5 = 0.075, kind 3 at 0.3 * 0.8 =
        // 0.24 and others at 0.3. Between two highlighted nodes the same factors start from 0.8,
        // giving 0.4, 0.64 and 0.8.
        float factor = parent_kind ? alpha * 0.5f : l.kind == 3 ? alpha * 0.8f : alpha;
        platform::Hsla color = style.muted.opacity(factor);
        float dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
        if (l.kind == 3) {
            // Two nodes at the same point give no direction, and the division below would be by
            // zero.
            if (length <= 0) continue;
            float ux = dx / length, uy = dy / length;
            // Dashes of 6 px with gaps of 4, the last one cut at the link's end: a length of 25
            // gives 0 to 6, 10 to 16 and 20 to 25. The sizes are in screen pixels, so zooming in
            // adds dashes instead of stretching them.
            for (float s = 0; s < length; s += 10) {
                float e = std::min(s + 6, length);
                stroke(color, width, {a.x + ux * s, a.y + uy * s}, {a.x + ux * e, a.y + uy * e});
            }
        } else {
            stroke(color, width, a, b);
        }
        // The arrow head has its tip at the link's midpoint and points from `from` to `to`. At
        // zoom 1 it is 5 px long and 5 px wide; it scales with the zoom but not below 1.5 px. The
        // length test leaves short links without one and keeps the division away from zero.
        if (style.show_arrows && length > 20) {
            float k = 5 * std::max(style.zoom, 0.3f);
            float ux = dx / length, uy = dy / length;
            Point tip{a.x + dx / 2, a.y + dy / 2};
            Point base{tip.x - ux * k, tip.y - uy * k};
            Point side{-uy * k / 2, ux * k / 2};
            if (batched) {
                batches.triangle(color, tip, base + side, base - side);
                continue;
            }
            scene.insert(platform::PathBuilder()
                             .move_to(tip)
                             .line_to(base + side)
                             .line_to(base - side)
                             .close()
                             .fill(platform::Background(color)));
        }
    }
    // Links have to reach the scene before any node is drawn, or batched lines would lie over the
    // discs. It also leaves the batches empty for the nodes.
    batches.flush();

    // A square quad whose corner radius is half its side shows as a circle. Centre and radius are
    // rounded to whole pixels, so a radius of 2.5 becomes 3 and the box is 6 px wide.
    auto disc = [&](Point c, float r, platform::Background fill, platform::Hsla border, float border_width) {
        float rr = round_away(r);
        platform::Quad q;
        q.bounds = {{round_away(c.x) - rr, round_away(c.y) - rr}, {2 * rr, 2 * rr}};
        q.background = fill;
        q.border_color = border;
        q.border_widths = platform::Edges<float>::all(border_width);
        q.corner_radii = platform::Corners<float>::all(rr);
        window.paint_quad(q);
    };
    // The radius a node really has on screen, used to place its label below it. The factors and
    // the order of the tests must match draw_node, or labels of enlarged nodes would overlap their
    // discs.
    auto drawn_radius = [&](std::size_t i) {
        float r = graph_node_pixels(frame.radii[i], style.zoom);
        // Comparing an empty optional with an index is false, so no separate test for a missing
        // hover or active node is needed.
        if (style.hovered == i) return r * 1.3f;
        if (frame.active == i) return r * 1.15f;
        return r;
    };

    // Nodes; in batches, the hovered and the active node go on top of the rest.
    auto draw_node = [&](std::size_t i, Point c, float r) {
        if (style.hovered == i) {
            disc(c, r * 1.3f, style.accent, platform::transparent_black(), 0);
        } else if (frame.active == i) {
            // The active node gets a ring around its disc: a transparent fill with a 2 px border.
            // For a radius of 10 the ring's outer radius is 14.5 rounded to 15 and the disc's 11.5
            // rounded to 12. A node that is hovered as well takes the branch above and has no
            // ring.
            disc(c, round_away(r * 1.15f + 3), platform::transparent_black(), style.accent.opacity(0.7f), 2);
            disc(c, r * 1.15f, style.accent, platform::transparent_black(), 0);
        } else {
            // A frame with fewer colours than positions falls back to the accent colour. While
            // something is highlighted, nodes outside the highlight are then faded.
            platform::Hsla color = i < frame.colors.size() ? frame.colors[i] : style.accent;
            if (highlighting && !frame.highlight.contains(i)) color = color.opacity(0.2f);
            if (batched) batches.disc(color, {round_away(c.x), round_away(c.y)}, round_away(r));
            else disc(c, r, color, platform::transparent_black(), 0);
        }
    };
    // Batched discs reach the scene only at the flush, or earlier when a batch fills. A hovered or
    // active node drawn directly in this loop would be covered by them, so both wait here until
    // after the flush.
    std::vector<std::size_t> on_top;
    for (std::size_t i = 0; i < frame.positions.size(); ++i) {
        Point c = screen(i);
        float r = graph_node_pixels(frame.radii[i], style.zoom);
        if (off_canvas(c, r)) continue;
        if (batched && (style.hovered == i || frame.active == i)) {
            on_top.push_back(i);
            continue;
        }
        draw_node(i, c, r);
    }
    batches.flush();
    for (std::size_t i : on_top) draw_node(i, screen(i), graph_node_pixels(frame.radii[i], style.zoom));

    // Labels.
    if (style.labels == LabelMode::never) return;
    platform::TextSystem& text = app.text_system();
    platform::Font font;
    font.family = style.font_family;
    // A label goes only where it has room: the hovered node's first, then
    // the others in order, each left out where it would cover one already
    // drawn. So a hovered hub shows its own name and as many of its
    // neighbours' as fit, not a heap of overlapping boxes.
    const std::size_t count = std::min(frame.positions.size(), frame.labels.size());
    // Order decides who gets the room, since an earlier label keeps its place and a later one that
    // collides is left out. The hovered node goes first and is skipped in the loop so that it does
    // not appear twice.
    std::vector<std::size_t> order;
    if (style.hovered && *style.hovered < count) order.push_back(*style.hovered);
    for (std::size_t i = 0; i < count; ++i)
        if (i != style.hovered) order.push_back(i);
    std::vector<platform::Bounds> placed;
    std::size_t shaped = 0;
    for (std::size_t i : order) {
        // Two limits: at most 200 labels drawn and at most 800 shaped. A label is shaped before
        // its size is known, so in a dense heap many are shaped and then left out; the second
        // limit bounds that work.
        if (placed.size() >= kMostLabels || shaped >= 4 * kMostLabels) break;
        bool shown = false;
        switch (style.labels) {
        // With labels always on, they vanish at a zoom of 0.3 or less. The two hover modes wait
        // instead until the hover has lasted for the label delay, which `label_recent` reports.
        case LabelMode::always: shown = style.zoom > 0.3f; break;
        case LabelMode::on_highlight: shown = frame.highlight.contains(i) && !style.label_recent; break;
        case LabelMode::on_hover: shown = style.hovered == i && !style.label_recent; break;
        case LabelMode::never: break;
        }
        const std::string& label = frame.labels[i];
        if (!shown || label.empty()) continue;
        Point c = screen(i);
        float r = drawn_radius(i);
        // Tests the resting radius, exactly as the node loop does, so no label appears for a node
        // that was not drawn.
        if (off_canvas(c, graph_node_pixels(frame.radii[i], style.zoom))) continue;
        platform::TextRun run;
        // The run's length is in bytes and spans the whole label, so all of it gets one font and
        // colour.
        run.len = label.size();
        run.font = font;
        run.color = style.popover_foreground;
        ++shaped;
        platform::ShapedLine line = text.shape_line(label, style.label_font_size, {run});
        if (line.glyphs.empty()) continue;
        float tw = line.width, th = line.ascent + line.descent;
        platform::Quad box;
        // The box is centred under the node, 6 px below its disc, with 8 px of padding at the
        // sides and 6 above and below. Text of 60 by 14 px gives a box of 76 by 26.
        box.bounds = {{c.x - (tw + 16) / 2, c.y + round_away(r) + 6}, {tw + 16, th + 12}};
        // Two boxes collide when they overlap or come closer than 2 px in both directions. Only
        // labels are compared with each other; a label may still cover nodes and links.
        const bool crowded = std::any_of(placed.begin(), placed.end(), [&](const platform::Bounds& b) {
            return box.bounds.left() < b.right() + 2 && b.left() < box.bounds.right() + 2 &&
                   box.bounds.top() < b.bottom() + 2 && b.top() < box.bounds.bottom() + 2;
        });
        if (crowded) continue;
        placed.push_back(box.bounds);
        box.background = style.popover_background;
        box.border_color = style.border;
        box.border_widths = platform::Edges<float>::all(1);
        box.corner_radii = platform::Corners<float>::all(6);
        window.paint_quad(box);
        // Painted after its box, at the padding's offset, so the text lies on top of the
        // background.
        line.paint({box.bounds.origin.x + 8, box.bounds.origin.y + 6}, style.label_font_size, scene);
    }
}

// ---- camera and pointer

Point GraphView::screen_point(std::size_t i) const {
    // The mapping that paint_graph_frame uses, taken from the live camera instead of a snapshot.
    // pointer_move holds its inverse for dragging, so all three have to change together.
    const force_layout::ForceNode& n = simulation.nodes[i];
    return {canvas_origin.x + canvas_size.x / 2 + pan.x + n.x * zoom, canvas_origin.y + canvas_size.y / 2 + pan.y + n.y * zoom};
}

// Finds the node whose centre is nearest to the pointer among those in reach, which is the drawn
// radius plus 5 px so that tiny discs can still be hit. Distances stay squared to avoid a root per
// node. On a tie the lower index wins, because only a strictly smaller distance replaces the best.
std::optional<std::size_t> GraphView::node_at(Point p) const {
    std::optional<std::size_t> best;
    float best_d = 0;
    for (std::size_t i = 0; i < simulation.nodes.size(); ++i) {
        Point c = screen_point(i);
        float dx = p.x - c.x, dy = p.y - c.y, d = dx * dx + dy * dy;
        float reach = graph_node_pixels(simulation.nodes[i].radius, zoom) + 5;
        if (d > reach * reach) continue;
        if (!best || d < best_d) best = i, best_d = d;
    }
    return best;
}

// Glides pan and zoom from their present values to camera_target, and does nothing without a
// target. The start and target are copied into each step, so every step is computed from the same
// two ends and rounding errors do not add up.
void GraphView::animate_camera(Cx& cx) {
    if (!camera_target) return;
    auto target = *camera_target;
    Point start_pan = pan;
    float start_zoom = zoom;
    // One step of the glide; each schedules the next.
    struct Step {
        static void run(GraphView& v, Cx& c, int frame, Point start_pan, float start_zoom, std::array<float, 3> target) {
            v.camera_task = c.spawn_after(frame_interval, [=](platform::WeakEntity<GraphView> weak, platform::App& a) {
                with_view(weak, a, [&](GraphView& view, Cx& c2) {
                    // Eases out with a cubic: fast at first, slow at the end. At step 6 of 12, t
                    // is 0.5 and e is 1 - 0.125 = 0.875, so most of the way is already covered.
                    float t = static_cast<float>(frame) / camera_frames, e = 1 - (1 - t) * (1 - t) * (1 - t);
                    view.pan = {start_pan.x + (target[0] - start_pan.x) * e, start_pan.y + (target[1] - start_pan.y) * e};
                    view.zoom = start_zoom + (target[2] - start_zoom) * e;
                    c2.notify();
                    if (frame >= camera_frames) {
                        // The last step has e = 1, so the camera has arrived; clearing the target
                        // marks the glide as finished, and no further step is scheduled.
                        view.camera_target.reset();
                        return;
                    }
                    run(view, c2, frame + 1, start_pan, start_zoom, target);
                });
            });
        }
    };
    Step::run(*this, cx, 1, start_pan, start_zoom, target);
}

// Raises the simulation's energy to at least `alpha` and never lowers it, so a call during a
// livelier phase changes nothing.
void GraphView::reheat(float alpha, Cx& cx) {
    if (simulation.alpha >= alpha) return;
    // Has to be read before alpha is overwritten. Only a layout that had cooled below alpha_min
    // needs a new frame scheduled; a running one is left to its own frames, so that two chains do
    // not run side by side.
    const bool stopped = simulation.alpha < simulation.params.alpha_min;
    simulation.alpha = alpha;
    simulation_running = true;
    if (stopped) schedule_frame(cx);
}

// Hover times are taken from the dispatcher's clock. The prepaint step in render() compares them
// with the same clock to decide whether the label delay has passed.
platform::Instant GraphView::now(Cx& cx) const { return cx.app().dispatcher().now(); }

// Starts a node drag or a pan, depending on what lies under the press. The press point kept in
// last_pointer is also the point from which pointer_move measures whether a drag has really begun.
void GraphView::pointer_down(Point p, Cx& cx) {
    last_pointer = p;
    // Clears the mark of an earlier drag whose click never came, so that it cannot swallow the
    // click that belongs to this press.
    drag_ended = false;
    // The node under the press, whatever the last move found: a glide of the
    // camera or a new layout may have moved the nodes since, and the press of
    // a double click comes without a move.
    hovered = node_at(p);
    if (hovered && *hovered < simulation.nodes.size()) {
        dragged = hovered;
        drag_moved = false;
        // Pinned for as long as it is held. pointer_up and click both release it, whichever runs
        // first.
        simulation.nodes[*dragged].pinned = true;
    } else {
        panning = true;
    }
    (void)cx;
}

// Handles three cases in order: a pan moves the camera, a held node follows the pointer, and
// otherwise the hover is updated. The first two return early, so the hovered node does not change
// during either.
void GraphView::pointer_move(Point p, Cx& cx) {
    if (panning) {
        camera_user_moved = true;
        if (last_pointer) {
            Point d = p - *last_pointer;
            pan = pan + d;
            // Moves the layout's centre against the pan, so it stays with the middle of the view.
            // The division turns screen pixels into layout units: a pan of 20 px at zoom 2 shifts
            // the centre by -10.
            simulation.center.x -= d.x / zoom;
            simulation.center.y -= d.y / zoom;
        }
        last_pointer = p;
        cx.notify();
        return;
    }
    if (dragged && *dragged < simulation.nodes.size()) {
        // A held node moves only once the pointer is at least 3 px from the press, so a slightly
        // shaky click stays a click: an offset of (2, 2) gives 8 and is ignored, while (3, 0)
        // gives 9 and starts the drag. last_pointer is left alone here, so small moves add up
        // instead of being measured one by one.
        if (!drag_moved && last_pointer) {
            Point d = p - *last_pointer;
            if (d.x * d.x + d.y * d.y < 9) return;
        }
        // The first move of a drag restarts a settled layout; a slow drag
        // keeps it warm, so the others follow the held node however long it
        // takes.
        const bool settled = simulation.alpha < simulation.params.alpha_min;
        reheat(settled ? 1.0f : drag_alpha, cx);
        drag_moved = true;
        force_layout::ForceNode& n = simulation.nodes[*dragged];
        // The inverse of screen_point: subtract the canvas origin, pan and half the canvas size,
        // then divide by the zoom. With an 800 px wide canvas at x 0, no pan and zoom 2, a pointer
        // at x 420 puts the node at 10. The node's centre goes to the pointer.
        n.x = (p.x - canvas_origin.x - pan.x - canvas_size.x / 2) / zoom;
        n.y = (p.y - canvas_origin.y - pan.y - canvas_size.y / 2) / zoom;
        cx.notify();
        return;
    }
    last_pointer = p;
    auto found = node_at(p);
    // Staying on the same node neither redraws nor restarts the hover time, so small movements
    // within a disc do not put off its label.
    if (found == hovered) return;
    if (found) {
        hovered = found;
        hover_started = now(cx);
        // The delayed task changes no state; it only asks for a redraw. That frame then finds the
        // hover old enough and shows the label, which would otherwise wait for the next unrelated
        // repaint.
        hover_label_task = cx.spawn_after(label_delay, [](platform::WeakEntity<GraphView> weak, platform::App& a) {
            with_view(weak, a, [](GraphView&, Cx& c) { c.notify(); });
        });
        cx.notify();
    } else if (hovered) {
        hovered.reset();
        hover_started.reset();
        hover_label_task = {};
        cx.notify();
    }
}

// Ends the hover when the pointer leaves the canvas. During a drag or a pan it does nothing, since
// both may go on beyond the edge.
void GraphView::pointer_left(Cx& cx) {
    if (!hovered || dragged || panning) return;
    hovered.reset();
    hover_started.reset();
    hover_label_task = {};
    cx.notify();
}

void GraphView::pointer_up(Cx& cx) {
    // Released before the reheat below, so that the layout can move the node again.
    if (dragged && *dragged < simulation.nodes.size()) simulation.nodes[*dragged].pinned = false;
    // A node let go after a slow drag is drawn back to its links: the layout
    // has not cooled down while it was held.
    if (dragged && drag_moved) reheat(drag_alpha, cx);
    // The click that follows a real drag is the end of the drag, not a
    // click on the note: it neither opens the note nor swings the camera to it.
    drag_ended = drag_moved;
    // drag_ended has taken its copy of drag_moved by now, so the gesture's state can be cleared.
    dragged.reset();
    panning = false;
    drag_moved = false;
    cx.notify();
}

// Returns the path and offset of the note to open instead of opening it, because the caller has to
// do that after the view's update has ended. A single click on a node yields a note, a double
// click changes the local mode, and the click that ends a drag does neither.
std::optional<std::pair<Path, std::size_t>> GraphView::click(int click_count, Cx& cx) {
    // Either flag marks the end of a drag: drag_moved when no mouse-up has been handled yet,
    // drag_ended when pointer_up ran first. The exchange clears the mark as it reads it, so a
    // later click is not swallowed too.
    const bool after_drag = drag_moved || std::exchange(drag_ended, false);
    if (dragged && *dragged < simulation.nodes.size()) simulation.nodes[*dragged].pinned = false;
    dragged.reset();
    panning = false;
    drag_moved = false;
    // hovered is a shown index; the bound keeps it valid for graph_index() below.
    std::optional<std::size_t> node = hovered && *hovered < shown_count() ? hovered : std::nullopt;
    std::optional<std::pair<Path, std::size_t>> open;
    if (after_drag) {
        // A drag breaks the click sequence, so a following double click must not fall back on a
        // node clicked before it.
        first_click_node.reset();
        cx.notify();
        return open;
    }
    if (click_count == 2) {
        // The note the double click began on: its first click opened it,
        // and the camera may have moved it from under the pointer since.
        std::optional<std::string> first = std::move(first_click_node);
        // A moved-from optional still counts as holding a value, so it has to be reset explicitly.
        first_click_node.reset();
        // The first click is remembered by the node's id, which stays meaningful if the shown
        // indices change in between; the lookup makes sure the graph still has it. Next choice is
        // the node under the pointer. A double click that finds neither leaves local mode.
        if (first && graph->node_index.contains(*first)) enter_local_mode(*first, 1, cx);
        else if (node) enter_local_mode(graph->nodes[graph_index(*node)].id, 1, cx);
        else if (local_scope) exit_local_mode(cx);
    } else if (click_count <= 1) {
        // Cleared for every single click, so one on empty canvas leaves no node for a double click
        // to begin on.
        first_click_node.reset();
        if (node) {
            const graph::GraphNode& n = graph->nodes[graph_index(*node)];
            first_click_node = n.id;
            open.emplace(n.path, n.offset);
        }
    }
    cx.notify();
    return open;
}

// Zooms by a tenth per event while the layout point under the pointer stays in place.
void GraphView::scroll(float delta_y, Point p, Cx& cx) {
    float factor = delta_y > 0 ? 1.1f : 0.9f;
    // At either limit `next` equals the current zoom, the ratio below becomes 1 and the pan does
    // not move.
    float next = std::clamp(zoom * factor, 0.05f, 10.0f);
    Point m{p.x - canvas_origin.x - canvas_size.x / 2, p.y - canvas_origin.y - canvas_size.y / 2};
    // With the pointer 100 px right of the middle, no pan and zoom going from 1 to 1.1, the pan
    // becomes 100 - 110 = -10; the layout point at 100 is then drawn at -10 + 110 = 100, where it
    // was. The old zoom is needed here, so it is replaced only afterwards.
    pan = {m.x - (m.x - pan.x) * next / zoom, m.y - (m.y - pan.y) * next / zoom};
    zoom = next;
    camera_user_moved = true;
    cx.notify();
}

// ---- the element tree

std::string GraphView::count_text() const {
    std::size_t nodes = graph->nodes.size();
    if (visible && visible->empty()) return "0 / " + std::to_string(nodes) + " files · 0 links";
    // A filtered graph counts what it shows, as local mode does.
    if (local_scope || visible) {
        // Takes the links from a snapshot so that hidden kinds are left out of the count; the
        // colour arguments do not matter here. The sampling done while painting is not reflected,
        // so fewer lines may be on screen than the number says.
        std::size_t drawn = snapshot(false, {}).links.size();
        return std::to_string(shown_count()) + " / " + std::to_string(nodes) + " files · " + std::to_string(drawn) + " links";
    }
    return std::to_string(nodes) + " files · " + std::to_string(graph->links.size()) + " links";
}

// Builds the search field with its tag chips, the sliding search icon and the button that clears
// all. filter_input must hold a value before this runs. It also updates search_icon_shown and
// search_icon_phase, so it is not free of side effects.
AnyElement GraphView::render_filter_bar(platform::Window& window, Cx& cx) {
    platform::App& app = cx.app();
    const theme::ThemeColor& c = component::Theme::global(app).colors;
    float rem = window.rem_size();
    auto weak = cx.weak_entity();
    auto prefix = platform::div().flex_row().items(platform::Align::center).gap(px(4));
    for (std::size_t i = 0; i < selected_tags.size(); ++i) {
        // Copied because the click handler runs later, when selected_tags may have changed.
        // Removing by name also avoids a stale index.
        std::string tag = selected_tags[i];
        auto remove = platform::div()
                          .id(platform::ElementId("graph-rm-tag", i))
                          .rounded(4)
                          .cursor(platform::CursorStyle::pointing_hand)
                          .hover([bg = c.muted_background](platform::StyleRefinement& s) { s.background = platform::Background(bg); })
                          .on_click([weak, tag](const platform::ClickEvent&, platform::Window&, platform::App& a) {
                              with_view(weak, a, [&](GraphView& v, Cx& c2) { v.remove_tag(tag, c2); });
                          })
                          .child(sidebar_icon("icons/close.svg", c.muted_foreground, 0.75f * rem));
        prefix = std::move(prefix).child(component::Tag::secondary()
                                             .rounded(8)
                                             .child(AnyElement(platform::div()
                                                                   .flex_row()
                                                                   .items(platform::Align::center)
                                                                   .gap(px(2))
                                                                   .whitespace_nowrap()
                                                                   .text_size(0.75f * rem)
                                                                   .child(AnyElement(tag))
                                                                   .child(AnyElement(std::move(remove)))))
                                             .into_element());
    }
    // The icon makes room as soon as the field has the focus or holds a chip.
    bool icon_shown = !filter_focused && selected_tags.empty();
    if (icon_shown != search_icon_shown) {
        search_icon_shown = icon_shown;
        // The phase is part of the animation's id below, so each change of state gives a new id
        // and starts a fresh slide.
        ++search_icon_phase;
    }
    auto icon = platform::div()
                    .id("graph-search-icon-anim")
                    .flex_shrink(0)
                    .overflow_hidden()
                    .w(px(icon_shown ? 16 : 0))
                    .opacity(icon_shown ? 1 : 0)
                    .child(sidebar_icon("icons/search.svg", c.muted_foreground, 16));
    // Each change slides the icon in or out over 100 ms; the state the bar
    // first shows is simply there.
    const bool animated = in_memory_settings(cx.app()).animations && search_icon_phase > 0;
    prefix = std::move(prefix).child(
        animate_once(platform::ElementId("graph-search-icon-slide", search_icon_phase),
                     animated ? search_icon_motion : std::chrono::milliseconds{0}, std::move(icon),
                     [icon_shown](platform::Div& d, float p) {
                         // Sliding out runs the same curve backwards: at a progress of 0.25 the
                         // icon is 4 px wide when coming in and 12 px when going out.
                         const float t = icon_shown ? p : 1 - p;
                         d.style().width = px(16 * t);
                         d.style().opacity = t;
                     },
                     OneShotCurve{linear_ease, true}));
    auto field = component::Input(*filter_input).appearance(false).id("graph-filter-input").prefix(AnyElement(std::move(prefix)));
    auto bar = platform::div()
                   .id("graph-filter-bar")
                   .flex_row()
                   .items(platform::Align::center)
                   .flex_grow(1)
                   .min_w(px(56))
                   .overflow_hidden()
                   .on_mouse_down(platform::MouseButton::left,
                                  [input = *filter_input](const platform::MouseDownEvent&, platform::Window& w, platform::App& a) {
                                      // A press anywhere on the bar focuses the field, including
                                      // the space around the chips.
                                      w.focus(input.read(a).focus_handle);
                                  })
                   .capture_action<input::Escape>([weak](const input::Escape&, platform::Window& w, platform::App& a) {
                       // Starts as true so that nothing further happens when the view could not be
                       // reached. It becomes false only when filter_escape reports that it had
                       // nothing to do.
                       bool done = true;
                       with_view(weak, a, [&](GraphView& v, Cx& c2) { done = v.filter_escape(c2); });
                       // Nothing to clear or leave: back to the editor, as from the other panels.
                       if (!done)
                           a.defer([id = w.id()](platform::App& d) {
                               // Deferred with the window's id instead of a reference, since the
                               // window may have closed by the time this runs; it is looked up
                               // again and skipped when absent.
                               if (platform::Window* win = d.window(id)) win->dispatch_action(quorvel::FocusEditor{});
                           });
                   })
                   .capture_action<input::Backspace>([weak](const input::Backspace&, platform::Window&, platform::App& a) {
                       // A backspace in an empty field changes no text; it still takes the last chip.
                       with_view(weak, a, [&](GraphView& v, Cx& c2) {
                           if (v.filter_text(a).empty()) v.filter_text_changed("", c2);
                       });
                       // Lets the action travel on, so the field itself still handles the
                       // backspace.
                       a.propagate();
                   })
                   .child(AnyElement(platform::div().flex_grow(1).min_w(px(0)).overflow_hidden().child(std::move(field).into_element())));
    if (!selected_tags.empty() || !query.empty()) {
        bar = std::move(bar).child(AnyElement(
            platform::div()
                .id("graph-filter-clear-all")
                .rounded(4)
                .p(px(2))
                .cursor(platform::CursorStyle::pointing_hand)
                .hover([bg = c.muted_background](platform::StyleRefinement& s) { s.background = platform::Background(bg); })
                .on_click([weak](const platform::ClickEvent&, platform::Window&, platform::App& a) {
                    with_view(weak, a, [](GraphView& v, Cx& c2) { v.clear_filter(c2); });
                })
                .child(sidebar_icon("icons/close.svg", c.muted_foreground, 0.75f * rem))));
    }
    return AnyElement(std::move(bar));
}

// Builds the header and below it either a message or the canvas. Handlers hold only a weak handle
// to the view, so the element tree does not keep it alive.
AnyElement GraphView::render(platform::Window& window, Cx& cx) {
    platform::App& app = cx.app();
    const component::Theme& theme = component::Theme::global(app);
    const theme::ThemeColor& c = theme.colors;
    auto weak = cx.weak_entity();
    if (graph->nodes.empty()) {
        return AnyElement(platform::div()
                              .id("graph-view")
                              .size_full()
                              .flex_col()
                              .items(platform::Align::center)
                              .justify(platform::Justify::center)
                              .bg(c.background)
                              .text_color(c.muted_foreground)
                              .child(AnyElement(platform::div()
                                                    .id("graph-empty")
                                                    .child(AnyElement(std::string(
                                                        "No notes found. Open a notes directory to visualize."))))));
    }
    float xs = 0.75f * window.rem_size();
    // Outside local mode an empty element takes the place of the back link.
    AnyElement back = AnyElement(platform::div());
    if (local_scope) {
        back = AnyElement(platform::div()
                              .id("graph-back-global")
                              .flex_shrink(0)
                              .text_size(xs)
                              .text_color(c.accent_foreground)
                              .whitespace_nowrap()
                              .cursor(platform::CursorStyle::pointing_hand)
                              .on_mouse_down(platform::MouseButton::left,
                                             [weak](const platform::MouseDownEvent&, platform::Window&, platform::App& a) {
                                                 with_view(weak, a, [](GraphView& v, Cx& c2) { v.exit_local_mode(c2); });
                                             })
                              .child(AnyElement(std::string("← Global"))));
    }
    auto header = platform::div()
                      .id("graph-header")
                      .flex_row()
                      .items(platform::Align::center)
                      .h(px(40))
                      .flex_shrink(0)
                      .gap(px(8))
                      .border_color(c.border)
                      .child(std::move(back))
                      .child(render_filter_bar(window, cx))
                      // In a narrow pane the count gives way to the field, ending in "…".
                      .child(AnyElement(platform::div()
                                            .id("graph-count")
                                            .flex_shrink(1)
                                            .min_w(px(0))
                                            .overflow_hidden()
                                            .whitespace_nowrap()
                                            .text_size(xs)
                                            .text_color(c.muted_foreground)
                                            .child(ellipsis_text(count_text()))));
    auto fit_control = platform::div()
                           .id("graph-fit")
                           .flex_shrink(0)
                           .text_size(xs)
                           .text_color(camera_user_moved ? c.accent_foreground : c.muted_foreground)
                           .whitespace_nowrap()
                           .cursor(platform::CursorStyle::pointing_hand)
                           .on_mouse_down(platform::MouseButton::left,
                                          [weak](const platform::MouseDownEvent&, platform::Window&, platform::App& a) {
                                              with_view(weak, a, [](GraphView& v, Cx& c2) { v.fit(c2); });
                                          })
                           .child(AnyElement(std::string("Fit")));
    header = std::move(header).child(AnyElement(std::move(fit_control)));
    header.style().border_bottom = 1;
    header.style().padding_left = header.style().padding_right = px(8);

    AnyElement body;
    // Only the body is replaced when the filter matches nothing; the header with the field stays,
    // so the filter can still be changed.
    if (visible && visible->empty()) {
        body = AnyElement(platform::div()
                              .id("graph-no-match")
                              .size_full()
                              .flex_col()
                              .items(platform::Align::center)
                              .justify(platform::Justify::center)
                              .text_color(c.muted_foreground)
                              .child(AnyElement(std::string("No matching notes."))));
    } else {
        // Both closures below share these two objects: prepaint fills them once the canvas's
        // bounds are known, and paint then reads them. Shared ownership keeps them alive after
        // render() returns.
        auto frame = std::make_shared<GraphFrame>();
        auto style = std::make_shared<GraphPaintStyle>(GraphPaintStyle::themed(theme));
        bool dark = theme.mode == component::ThemeMode::dark;
        auto prepaint = [weak, frame, style, dark](platform::Bounds b, platform::Window&, platform::App& a) {
            with_view(weak, a, [&](GraphView& v, Cx& c2) {
                // The view must get this frame's bounds before the snapshot, which copies
                // canvas_origin and canvas_size into the frame.
                v.canvas_laid_out(b);
                *frame = v.snapshot(dark, style->accent);
                style->hovered = v.hovered;
                // Counts as recent also when no hover time is set, so the two hover label modes
                // show nothing in that case.
                style->label_recent = !v.hover_started || c2.app().dispatcher().now() - *v.hover_started < label_delay;
                style->pan = v.pan;
                style->zoom = v.zoom;
                style->link_width = v.visual.link_width;
                style->label_font_size = v.visual.label_font_size;
                style->show_arrows = v.visual.show_arrows;
                style->labels = v.visual.labels;
            });
        };
        auto paint = [weak, frame, style](platform::Bounds b, platform::Window& w, platform::App& a) {
            // Clips the drawing to the canvas, since discs, links and labels near the edge reach
            // past it. The pop after painting must match this push, or later elements would be
            // clipped too.
            w.push_content_mask(frame->bounds);
            paint_graph_frame(*frame, *style, w, a);
            w.pop_content_mask();
            // The canvas's own moves stop at its edge: a move beyond it ends the hover.
            w.on_mouse_event<platform::MouseMoveEvent>([weak, b](const platform::MouseMoveEvent& e, platform::DispatchPhase phase,
                                                                 platform::Window&, platform::App& app) {
                // Acts in one phase only, so each move is handled once. Moves inside the canvas
                // are left to its own on_mouse_move handler.
                if (phase != platform::DispatchPhase::bubble || b.contains(e.position)) return;
                with_view(weak, app, [](GraphView& v, Cx& c2) { v.pointer_left(c2); });
            });
        };
        // The nodes, drawn on a canvas, read as a list of their titles.
        platform::AccessibilityInfo nodes;
        // Built only when the window records accessibility, because it copies the title of every
        // shown node, including those outside the view.
        if (window.records_accessibility()) {
            nodes.role = "list";
            nodes.label = "Note graph";
            for (std::size_t i = 0; i < shown_count(); ++i) {
                platform::AccessibilityInfo node;
                node.role = "list-item";
                node.label = graph->nodes[graph_index(i)].title;
                nodes.items.push_back(std::move(node));
            }
        }
        platform::Div canvas = platform::div();
        if (window.records_accessibility()) canvas = std::move(canvas).accessibility(std::move(nodes));
        body = AnyElement(
            std::move(canvas)
                .id("graph-canvas")
                .size_full()
                .flex_grow(1)
                .min_h(px(0))
                .overflow_hidden()
                .on_mouse_down(platform::MouseButton::left,
                               [weak](const platform::MouseDownEvent& e, platform::Window&, platform::App& a) {
                                   with_view(weak, a, [&](GraphView& v, Cx& c2) { v.pointer_down(e.position, c2); });
                               })
                .on_mouse_move([weak](const platform::MouseMoveEvent& e, platform::Window&, platform::App& a) {
                    with_view(weak, a, [&](GraphView& v, Cx& c2) { v.pointer_move(e.position, c2); });
                })
                .on_mouse_up(platform::MouseButton::left,
                             [weak](const platform::MouseUpEvent&, platform::Window&, platform::App& a) {
                                 with_view(weak, a, [&](GraphView& v, Cx& c2) { v.pointer_up(c2); });
                             })
                .on_click([weak](const platform::ClickEvent& e, platform::Window& w, platform::App& a) {
                    // The result and a copy of the callback are carried out of the update below;
                    // both stay empty if the view is not reached, and then nothing is opened.
                    std::optional<std::pair<Path, std::size_t>> open;
                    NodeClick callback;
                    with_view(weak, a, [&](GraphView& v, Cx& c2) {
                        open = v.click(e.up.click_count, c2);
                        callback = v.on_node_click;
                    });
                    // Outside the view's update: opening a note switches the editor's document.
                    if (open && callback) callback(open->first, open->second, w, a);
                })
                .on_scroll_wheel([weak](const platform::ScrollWheelEvent& e, platform::Window&, platform::App& a) {
                    with_view(weak, a, [&](GraphView& v, Cx& c2) { v.scroll(e.delta.pixels(20).y, e.position, c2); });
                })
                .child(AnyElement(platform::canvas(std::move(prepaint), std::move(paint)).style([](platform::StyleRefinement& s) {
                    s.width = platform::percent(100);
                    s.height = platform::percent(100);
                }))));
    }
    auto root = platform::div()
                    .id("graph-view")
                    .size_full()
                    .flex_col()
                    .bg(c.background)
                    .child(AnyElement(std::move(header)))
                    .child(std::move(body));
    // Focus is tracked only when the view has a handle.
    if (focus_handle) root = std::move(root).track_focus(*focus_handle);
    return AnyElement(std::move(root));
}

}  // namespace quorvel
