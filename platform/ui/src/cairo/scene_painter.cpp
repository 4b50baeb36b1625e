/*
 * Draws a recorded scene with cairo, and tells callers how a clip of whole device pixels meets a
 * primitive's shape. ScenePainter::paint walks the items in order and sends each through
 * paint_item, either straight onto the target or by way of a surface from isolated. The drawing
 * methods work in logical units, while clips, reaches and isolated surfaces are in device pixels.
 * They leave clip, transform and source changed, so whoever calls paint_item must save and restore
 * the context or throw it away. SVG handles and isolated surfaces stay cached in the painter
 * between calls, and it frees them itself.
 */
#include "cairo/scene_painter.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "pango/pango_text_system_impl.hpp"

namespace platform {

namespace {

void set_rgba(cairo_t* cr, Hsla c) {
    Rgba r = c.to_rgba();
    cairo_set_source_rgba(cr, r.r, r.g, r.b, r.a);
}

// Limits each radius to half the shorter side, so neighbouring arcs never overlap: in a 100 by 20
// box a radius of 16 becomes 10. A negative size gives a limit of 0, which keeps the bounds of
// std::clamp in order.
Corners<float> clamp_radii(Bounds b, Corners<float> r) {
    float max = std::max(0.0f, std::min(b.size.width, b.size.height) / 2);
    auto c = [&](float v) { return std::clamp(v, 0.0f, max); };
    return {c(r.top_left), c(r.top_right), c(r.bottom_right), c(r.bottom_left)};
}

// The device pixels of a rounded corner's square at (l, t), a pixel more on
// each side for the antialiased edge.
PixelRect corner_pixels(float l, float t, float size, float scale) {
    // For l = 10, size = 4 and scale = 1.5 the square spans 15 to 21 in device pixels, so x0 is
    // 14, x1 is 22 and the width 8.
    int x0 = static_cast<int>(std::floor(l * scale)) - 1, y0 = static_cast<int>(std::floor(t * scale)) - 1;
    int x1 = static_cast<int>(std::ceil((l + size) * scale)) + 1;
    int y1 = static_cast<int>(std::ceil((t + size) * scale)) + 1;
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

bool paints_boxes_only(const Primitive& p, PixelRect clip, float scale) {
    if (auto* q = std::get_if<Quad>(&p)) {
        // Away from its rounded corners a quad (and its border, whose inner
        // corners lie inside the outer ones) has only straight, axis-aligned
        // edges: a pane's rounded frame leaves a caret inside it a box.
        auto r = clamp_radii(q->bounds, q->corner_radii);
        const Bounds& b = q->bounds;
        // A corner with radius 0 has no curve, so it never counts, even when the clip touches it.
        auto corner = [&](float l, float t, float size) {
            return size > 0 && clip.intersects(corner_pixels(l, t, size, scale));
        };
        // Each square starts one radius inward from its own box corner, so corners with different
        // radii are tested separately.
        return !corner(b.left(), b.top(), r.top_left) && !corner(b.right() - r.top_right, b.top(), r.top_right) &&
               !corner(b.right() - r.bottom_right, b.bottom() - r.bottom_right, r.bottom_right) &&
               !corner(b.left(), b.bottom() - r.bottom_left, r.bottom_left);
    }
    // A straight underline is stroked as one horizontal line, which is a box; a wavy one has
    // slanted edges. Shadows, paths, SVGs and images fall through to false below.
    if (auto* u = std::get_if<UnderlinePrimitive>(&p)) return !u->wavy;
    return std::holds_alternative<GlyphRun>(p);
}

bool curves_lie_within(const Primitive& p, PixelRect clip, float scale) {
    const auto* q = std::get_if<Quad>(&p);
    if (!q) return false;
    // Each rounded corner, with a device pixel more for its antialiased edge,
    // wholly inside `clip` or wholly outside it: no clip edge cuts a curve.
    auto r = clamp_radii(q->bounds, q->corner_radii);
    const Bounds& b = q->bounds;
    auto fits = [&](float l, float t, float size) {
        if (size <= 0) return true;
        const PixelRect corner = corner_pixels(l, t, size, scale);
        // The intersection equals the corner's square only when the clip holds all of it; a
        // partial overlap gives a smaller rectangle and fails.
        return !clip.intersects(corner) || clip.intersected(corner) == corner;
    };
    return fits(b.left(), b.top(), r.top_left) && fits(b.right() - r.top_right, b.top(), r.top_right) &&
           fits(b.right() - r.bottom_right, b.bottom() - r.bottom_right, r.bottom_right) &&
           fits(b.left(), b.bottom() - r.bottom_left, r.bottom_left);
}

bool covers_opaquely(const SceneItem& item, PixelRect clip, float scale) {
    const auto* q = std::get_if<Quad>(&item.primitive);
    if (!q || clip.empty() || item.opacity < 1) return false;
    // A gradient has no solid colour and is refused here, even if both its stops are opaque. The
    // border needs no test: it is painted over the fill, and painting over opaque pixels leaves
    // them opaque.
    const std::optional<Hsla> fill = q->background.solid();
    if (!fill || fill->a < 1) return false;
    // Every pixel of `clip` wholly inside the box, so none is antialiased.
    auto holds = [&](Bounds b) {
        // At scale 1 a box whose left edge is 10.4 covers pixel 10 only in part, so a clip
        // starting at x = 10 fails and one starting at 11 passes.
        return b.left() * scale <= static_cast<float>(clip.x) && b.top() * scale <= static_cast<float>(clip.y) &&
               b.right() * scale >= static_cast<float>(clip.right()) &&
               b.bottom() * scale >= static_cast<float>(clip.bottom());
    };
    // The mask has to hold the clip as well, because paint cuts the item to it and pixels outside
    // would keep what was there before.
    return holds(q->bounds) && (!item.mask || holds(*item.mask)) && paints_boxes_only(item.primitive, clip, scale);
}

void rounded_rect_path(cairo_t* cr, Bounds b, Corners<float> radii) {
    auto r = clamp_radii(b, radii);
    double l = b.left(), t = b.top(), rt = b.right(), bt = b.bottom();
    constexpr double pi = std::numbers::pi;
    // Starts a separate subpath, so no line joins this shape to an earlier one. quad and shadow
    // rely on this to put two outlines in one path.
    cairo_new_sub_path(cr);
    // Angles grow clockwise because y points down: -pi/2 is the top. Cairo links each arc to the
    // one before with a straight line, so the arcs must follow the outline in order: top right,
    // bottom right, bottom left, top left.
    cairo_arc(cr, rt - r.top_right, t + r.top_right, r.top_right, -pi / 2, 0);
    cairo_arc(cr, rt - r.bottom_right, bt - r.bottom_right, r.bottom_right, 0, pi / 2);
    cairo_arc(cr, l + r.bottom_left, bt - r.bottom_left, r.bottom_left, pi / 2, pi);
    cairo_arc(cr, l + r.top_left, t + r.top_left, r.top_left, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

void set_source_background(cairo_t* cr, const Background& bg, Bounds b) {
    if (auto g = bg.gradient()) {
        // 0 degrees points up, 90 right; the line spans the box's projection.
        double a = g->angle * std::numbers::pi / 180.0;
        double dx = std::sin(a), dy = -std::cos(a);
        // Half the gradient line's length. In a 200 by 100 box, 90 degrees gives 100, so the line
        // runs from the left edge to the right; 45 degrees gives about 70.7 + 35.4 = 106.1, so the
        // end colours fall exactly on two opposite corners.
        double half = std::abs(b.size.width / 2 * dx) + std::abs(b.size.height / 2 * dy);
        Point c = b.center();
        cairo_pattern_t* p = cairo_pattern_create_linear(c.x - dx * half, c.y - dy * half, c.x + dx * half, c.y + dy * half);
        Rgba f = g->from.color.to_rgba(), t = g->to.color.to_rgba();
        cairo_pattern_add_color_stop_rgba(p, std::clamp(g->from.percentage, 0.0f, 1.0f), f.r, f.g, f.b, f.a);
        cairo_pattern_add_color_stop_rgba(p, std::clamp(g->to.percentage, 0.0f, 1.0f), t.r, t.g, t.b, t.a);
        cairo_set_source(cr, p);
        // The context holds its own reference to the pattern, so this drops only the one from
        // creation.
        cairo_pattern_destroy(p);
    } else {
        set_rgba(cr, bg.solid().value_or(transparent_black()));
    }
}

// The text system and the image cache are borrowed and must outlive the painter's use of them. A
// null image cache is allowed: image then draws nothing.
ScenePainter::ScenePainter(TextSystem* text, RasterOptions options, ImageCache* images)
    : text_(text), options_(std::move(options)), images_(images) {}

ScenePainter::~ScenePainter() {
    // Failed loads are stored as null handles, which must not be passed to g_object_unref.
    for (auto& [k, h] : svgs_)
        if (h) g_object_unref(h);
    for (auto& [k, i] : isolated_) cairo_surface_destroy(i.surface);
}

namespace {

// Picks the primitives that paint must draw through an isolated surface even at full opacity. A
// path that is only stroked has no fill and so no gradient.
bool has_gradient(const Primitive& p) {
    if (auto* q = std::get_if<Quad>(&p)) return q->background.is_gradient();
    if (auto* path = std::get_if<PathPrimitive>(&p)) return path->fill && path->fill->is_gradient();
    return false;
}


}  // namespace

// Returns the item drawn whole on a transparent surface the size of its reach, drawing it only
// when the cache has none for that key and rectangle. The cache keeps ownership, so callers must
// not destroy the result. Opacity is left out here, as paint applies it when copying.
cairo_surface_t* ScenePainter::isolated(const SceneItem& item, const PaintedItem& at) {
    auto key = std::make_tuple(at.key, at.reach.x, at.reach.y, at.reach.width, at.reach.height);
    auto& slot = isolated_[key];
    // Set on cache hits too, since the sweep at the end of paint destroys each surface that isn't
    // marked.
    slot.used = true;
    if (slot.surface) return slot.surface;
    slot.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, at.reach.width, at.reach.height);
    cairo_t* cr = cairo_create(slot.surface);
    // The translation comes before the scale, so it counts in device pixels. With scale 2 and
    // reach.x = 30, a logical x of 20 lands at 20 * 2 - 30 = 10 on the surface.
    cairo_translate(cr, -at.reach.x, -at.reach.y);
    cairo_scale(cr, options_.scale_factor, options_.scale_factor);
    if (item.mask) {
        cairo_rectangle(cr, item.mask->left(), item.mask->top(), item.mask->size.width, item.mask->size.height);
        cairo_clip(cr);
    }
    paint_item(cr, item.primitive);
    cairo_destroy(cr);
    cairo_surface_flush(slot.surface);
    return slot.surface;
}

void ScenePainter::paint(cairo_t* cr, const Scene& scene, const std::vector<PaintedItem>& items, bool keep_isolated) {
    // Drops only surfaces from earlier calls. Those made during this call still stay in the map
    // when it returns.
    if (!keep_isolated) {
        for (auto& [k, i] : isolated_) cairo_surface_destroy(i.surface);
        isolated_.clear();
    }
    for (auto& [k, i] : isolated_) i.used = false;
    const auto& all = scene.items();
    for (const PaintedItem& at : items) {
        // An index past the end of the scene is skipped rather than read.
        if (at.item >= all.size()) continue;
        const SceneItem& item = all[at.item];
        // A fully transparent item is skipped before isolated can mark its surface, so a surface
        // it had from an earlier frame is released below.
        if (item.opacity <= 0 || std::holds_alternative<LayerMark>(item.primitive)) continue;
        // Gives each item a fresh state: clips, transforms, fill rules and sources set while
        // drawing one must not reach the next.
        cairo_save(cr);
        if (item.opacity < 1 || has_gradient(item.primitive)) {
            // Pixel for pixel the same under any clip: drawn whole, then copied at a whole-pixel offset.
            cairo_surface_t* s = isolated(item, at);
            // No scale is set on this branch, because the surface already holds device pixels and
            // the reach is in whole pixels.
            cairo_set_source_surface(cr, s, at.reach.x, at.reach.y);
            // Alpha is applied once to the finished picture, so overlapping parts of one item,
            // such as a quad's border over its fill, don't show through each other.
            if (item.opacity < 1) cairo_paint_with_alpha(cr, item.opacity);
            else cairo_paint(cr);
        } else {
            // The scale is set before the mask and the primitive, as both are given in logical
            // units.
            cairo_scale(cr, options_.scale_factor, options_.scale_factor);
            if (item.mask) {
                cairo_rectangle(cr, item.mask->left(), item.mask->top(), item.mask->size.width, item.mask->size.height);
                cairo_clip(cr);
            }
            paint_item(cr, item.primitive);
        }
        cairo_restore(cr);
    }
    // Surfaces of items no longer painted are let go.
    for (auto it = isolated_.begin(); it != isolated_.end();) {
        if (it->second.used) {
            ++it;
        } else {
            cairo_surface_destroy(it->second.surface);
            // Erasing invalidates the iterator, so the loop goes on from the one that erase
            // returns.
            it = isolated_.erase(it);
        }
    }
}

void ScenePainter::paint_item(cairo_t* cr, const Primitive& p) {
    std::visit(
        [&](auto& v) {
            using T = std::decay_t<decltype(v)>;
            // The branch is chosen at compile time for each alternative of the variant; one
            // without a branch, such as LayerMark, draws nothing.
            if constexpr (std::is_same_v<T, Quad>) quad(cr, v);
            else if constexpr (std::is_same_v<T, Shadow>) shadow(cr, v);
            else if constexpr (std::is_same_v<T, PathPrimitive>) path(cr, v);
            else if constexpr (std::is_same_v<T, GlyphRun>) glyphs(cr, v);
            else if constexpr (std::is_same_v<T, UnderlinePrimitive>) underline(cr, v);
            else if constexpr (std::is_same_v<T, SvgPrimitive>) svg(cr, v);
            else if constexpr (std::is_same_v<T, ImagePrimitive>) image(cr, v);
        },
        p);
}

void ScenePainter::quad(cairo_t* cr, const Quad& q) {
    if (q.bounds.size.width <= 0 || q.bounds.size.height <= 0) return;
    if (!q.background.is_transparent()) {
        rounded_rect_path(cr, q.bounds, q.corner_radii);
        set_source_background(cr, q.background, q.bounds);
        cairo_fill(cr);
    }
    auto& w = q.border_widths;
    // The border is drawn after the fill and lies inside the bounds, so a translucent border shows
    // the quad's own background through it.
    if (q.border_color.is_transparent() || (w.top <= 0 && w.right <= 0 && w.bottom <= 0 && w.left <= 0)) return;
    // The border is the outer shape minus the inner one, so edges may differ in width.
    Bounds inner{{q.bounds.left() + w.left, q.bounds.top() + w.top},
                 {std::max(0.0f, q.bounds.size.width - w.left - w.right),
                  std::max(0.0f, q.bounds.size.height - w.top - w.bottom)}};
    auto r = clamp_radii(q.bounds, q.corner_radii);
    // An inner radius is the outer one less the wider of its two sides: radius 8 with top 1 and
    // left 3 gives 5. Once a side is as wide as the radius, the inner corner is square.
    Corners<float> ir{std::max(0.0f, r.top_left - std::max(w.top, w.left)),
                      std::max(0.0f, r.top_right - std::max(w.top, w.right)),
                      std::max(0.0f, r.bottom_right - std::max(w.bottom, w.right)),
                      std::max(0.0f, r.bottom_left - std::max(w.bottom, w.left))};
    // Both outlines run the same way round, so the default winding rule would fill the inside too.
    // Even-odd leaves out the area that lies in both.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    rounded_rect_path(cr, q.bounds, r);
    // When the border widths use up the box, there is no inner outline and the whole shape takes
    // the border colour.
    if (inner.size.width > 0 && inner.size.height > 0) rounded_rect_path(cr, inner, ir);
    set_rgba(cr, q.border_color);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

void ScenePainter::shadow(cairo_t* cr, const Shadow& s) {
    // Blur approximated by stacked rounded boxes, each a step smaller and
    // equally faint, which ramps the alpha from the box edge outwards.
    Bounds box = s.bounds.offset(s.offset);
    auto grow = [](Bounds b, float by) {
        return Bounds{{b.left() - by, b.top() - by}, {std::max(0.0f, b.size.width + 2 * by), std::max(0.0f, b.size.height + 2 * by)}};
    };
    // Corners grow and shrink with the box, so the outlines stay roughly parallel. A square corner
    // becomes rounded on the boxes that grow.
    auto radii = [&](float by) {
        auto r = s.corner_radii;
        auto g = [&](float v) { return std::max(0.0f, v + by); };
        return Corners<float>{g(r.top_left), g(r.top_right), g(r.bottom_right), g(r.bottom_left)};
    };
    // Paint only outside the casting box, so a translucent box never shows it.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    // Under the even-odd rule this huge rectangle and the casting box together clip to everything
    // except the box.
    cairo_rectangle(cr, -1e5, -1e5, 2e5, 2e5);
    rounded_rect_path(cr, s.bounds, s.corner_radii);
    cairo_clip(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    Rgba c = s.color.to_rgba();
    // A blur of 10 takes 5 steps and a blur of 40 stops at 12, which bounds the number of fills.
    // Up to 0.5 a single box does.
    int steps = s.blur_radius <= 0.5f ? 1 : std::clamp(static_cast<int>(std::ceil(s.blur_radius / 2)), 2, 12);
    for (int i = 0; i < steps; ++i) {
        // A single step would divide 0 by 0 here, so t is fixed at 0.
        float t = steps == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(steps - 1);
        // Runs from spread + blur / 2 down to spread - blur / 2. With blur 10 and no spread the
        // five boxes grow by 5, 2.5, 0, -2.5 and -5.
        float by = s.spread_radius + s.blur_radius * (1 - t) - s.blur_radius / 2;
        Bounds b = grow(box, by);
        if (b.size.width <= 0 || b.size.height <= 0) continue;
        rounded_rect_path(cr, b, radii(by));
        // The layers are composited, not added, so the darkest part stays a little below the full
        // alpha: alpha 0.5 in five layers of 0.1 reaches 1 - 0.9^5, about 0.41.
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a / static_cast<float>(steps));
        cairo_fill(cr);
    }
}

void ScenePainter::path(cairo_t* cr, const PathPrimitive& p) {
    cairo_new_path(cr);
    // Starts inverted, so the first point sets all four limits. Only end points are counted, not
    // the control points of curves, and the resulting box places a gradient fill.
    float minx = 1e9f, miny = 1e9f, maxx = -1e9f, maxy = -1e9f;
    auto see = [&](Point q) {
        minx = std::min(minx, q.x), miny = std::min(miny, q.y), maxx = std::max(maxx, q.x), maxy = std::max(maxy, q.y);
    };
    for (auto& c : p.commands) {
        switch (c.kind) {
            case PathCommand::Kind::move_to: cairo_move_to(cr, c.to.x, c.to.y); see(c.to); break;
            case PathCommand::Kind::line_to: cairo_line_to(cr, c.to.x, c.to.y); see(c.to); break;
            case PathCommand::Kind::curve_to:
                cairo_curve_to(cr, c.control1.x, c.control1.y, c.control2.x, c.control2.y, c.to.x, c.to.y);
                see(c.to);
                break;
            case PathCommand::Kind::close: cairo_close_path(cr); break;
        }
    }
    if (p.fill) {
        set_source_background(cr, *p.fill, {{minx, miny}, {maxx - minx, maxy - miny}});
        // cairo_fill would consume the path, so it is preserved when a stroke has to follow. The
        // stroke goes last and covers the edge of the fill.
        if (p.stroke) cairo_fill_preserve(cr);
        else cairo_fill(cr);
    }
    if (p.stroke) {
        set_rgba(cr, *p.stroke);
        cairo_set_line_width(cr, p.stroke_width);
        cairo_stroke(cr);
    }
    // Clears the outline when neither a fill nor a stroke has consumed it.
    cairo_new_path(cr);
}

void ScenePainter::glyphs(cairo_t* cr, const GlyphRun& g) {
    // The cast also gives null when there is no text system at all, which leads to the boxes
    // below.
    if (auto* pango = dynamic_cast<PangoTextSystem*>(text_)) {
        pango->paint_glyph_run(cr, g);
        return;
    }
    // Without real fonts each glyph is a box of its advance, cap-high.
    set_rgba(cr, g.color);
    for (auto& glyph : g.glyphs) {
        std::size_t end = glyph.index;
        (void)end;
        // The box stands on the baseline: advance 10 at font size 20 gives a box 8 wide and 14
        // high, starting 1 in from the glyph's position.
        cairo_rectangle(cr, g.origin.x + glyph.x + glyph.advance * 0.1, g.origin.y - g.font_size * 0.7,
                        glyph.advance * 0.8, g.font_size * 0.7);
    }
    cairo_fill(cr);
}

void ScenePainter::underline(cairo_t* cr, const UnderlinePrimitive& u) {
    if (u.width <= 0) return;
    set_rgba(cr, u.color);
    cairo_set_line_width(cr, std::max(u.thickness, 0.5f));
    // Thickness 2 gives a wave 3 high on each side of the origin and 10 long. It ends at the last
    // whole step within the width, so a width of 10.6 stops at 10.
    if (u.wavy) {
        // A sine of period 4 × thickness + 2, one segment per pixel.
        float amp = std::max(1.0f, u.thickness * 1.5f), period = 4 * u.thickness + 2;
        cairo_move_to(cr, u.origin.x, u.origin.y);
        for (float x = 1; x <= u.width; x += 1)
            cairo_line_to(cr, u.origin.x + x, u.origin.y + amp * std::sin(x / period * 2 * std::numbers::pi_v<float>));
    } else {
        // Snapped to the pixel grid so a thin line stays crisp.
        double y = std::round(u.origin.y * options_.scale_factor) / options_.scale_factor + u.thickness / 2;
        // A stroke is centred on its path, so half the thickness is added to put its top edge on
        // the grid. At scale 1.5 a y of 10.5 is device 15.75, which snaps to 16.
        cairo_move_to(cr, u.origin.x, y);
        cairo_line_to(cr, u.origin.x + u.width, y);
    }
    cairo_stroke(cr);
}

// Looks through the asset directories in order, and the first one holding the file wins. Empty and
// absolute paths come back unchanged, and so does a name found nowhere, which then resolves
// against the working directory.
std::string ScenePainter::find_asset(const std::string& path) const {
    std::error_code ec;
    if (path.empty() || path.front() == '/') return path;
    for (auto& dir : options_.asset_dirs) {
        auto candidate = std::filesystem::path(dir) / path;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
    }
    return path;
}

// Loads each SVG once and returns a handle the painter owns, so callers must not unref it. Null
// means the load failed, and that is cached too, so a broken icon isn't parsed again on every
// frame.
RsvgHandle* ScenePainter::svg_handle(const SvgPrimitive& s) {
    // The prefixes keep inline data and a path with the same text from sharing an entry.
    std::string key = s.path.empty() ? "data:" + s.data : "path:" + s.path;
    if (auto it = svgs_.find(key); it != svgs_.end()) return it->second;
    RsvgHandle* h = nullptr;
    GError* error = nullptr;
    std::optional<std::string_view> embedded;
    // Embedded assets come before the disk for relative paths; absolute paths go straight to the
    // file.
    if (!s.path.empty() && s.path.front() != '/' && options_.embedded_assets) embedded = options_.embedded_assets->load(s.path);
    if (embedded) {
        h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(embedded->data()), embedded->size(), &error);
    } else if (!s.path.empty()) {
        std::string file = find_asset(s.path);
        std::error_code ec;
        // If the size can't be read, file_size returns the largest possible value, which normally
        // exceeds the limit, so the file isn't loaded.
        if (std::filesystem::is_regular_file(file, ec) && std::filesystem::file_size(file, ec) <= options_.max_image_bytes)
            h = rsvg_handle_new_from_file(file.c_str(), &error);
    } else {
        h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(s.data.data()), s.data.size(), &error);
    }
    if (error) g_error_free(error);
    svgs_[key] = h;
    return h;
}

void ScenePainter::svg(cairo_t* cr, const SvgPrimitive& s) {
    RsvgHandle* h = svg_handle(s);
    if (!h || s.bounds.size.width <= 0 || s.bounds.size.height <= 0) return;
    Point c = s.bounds.center();
    // Nothing outside the circle through its corners, so a repaint of the
    // area the icon can reach covers all it draws.
    double half = std::hypot(s.bounds.size.width, s.bounds.size.height) / 2;
    // Set before the rotation, so this square stays upright. For a 24 by 24 icon half is about 17,
    // enough for its corners at any angle.
    cairo_rectangle(cr, c.x - half, c.y - half, 2 * half, 2 * half);
    cairo_clip(cr);
    cairo_translate(cr, c.x, c.y);
    if (s.rotation_degrees != 0) cairo_rotate(cr, s.rotation_degrees * std::numbers::pi / 180.0);
    // Transforms reach a point in reverse order: the icon is centred on 0, turned, then moved to
    // its place. Unrotated, the top left of a 24 by 24 icon centred at (50, 50) lands at (38, 38).
    cairo_translate(cr, -s.bounds.size.width / 2, -s.bounds.size.height / 2);
    RsvgRectangle viewport{0, 0, s.bounds.size.width, s.bounds.size.height};
    if (s.tint) {
        // The icon's alpha masks the tint colour: icons take the current colour.
        cairo_push_group(cr);
        rsvg_handle_render_document(h, cr, &viewport, nullptr);
        // Popping the group hands over the pattern, which must be destroyed after use.
        cairo_pattern_t* mask = cairo_pop_group(cr);
        set_rgba(cr, *s.tint);
        cairo_mask(cr, mask);
        cairo_pattern_destroy(mask);
    } else {
        rsvg_handle_render_document(h, cr, &viewport, nullptr);
    }
}

void ScenePainter::image(cairo_t* cr, const ImagePrimitive& i) {
    if (!images_ || i.bounds.size.width <= 0 || i.bounds.size.height <= 0) return;
    std::optional<std::string_view> embedded;
    if (!i.source.empty() && i.source.front() != '/' && options_.embedded_assets)
        embedded = options_.embedded_assets->load(i.source);
    cairo_surface_t* s = embedded ? images_->get(i.source, i.grayscale, embedded)
                                  : images_->get(find_asset(i.source), i.grayscale);
    if (!s) return;
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // Guards the divisions below against an empty picture.
    if (w <= 0 || h <= 0) return;
    // The clip is laid out in logical units, so it has to come before the change to the picture's
    // own pixels.
    rounded_rect_path(cr, i.bounds, i.corner_radii);
    cairo_clip(cr);
    cairo_translate(cr, i.bounds.left(), i.bounds.top());
    // Each axis scales on its own, so the picture always fills the box: 200 by 100 into 50 by 50
    // scales by 0.25 and 0.5, which stretches it.
    cairo_scale(cr, i.bounds.size.width / w, i.bounds.size.height / h);
    cairo_set_source_surface(cr, s, 0, 0);
    // The filter belongs to the current source pattern, so it must be set after the source.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
}

}  // namespace platform
