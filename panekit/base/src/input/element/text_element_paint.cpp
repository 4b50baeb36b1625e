/*
 * Draws a prepared frame and then records it for the next one. paint_text takes the layout and
 * shaped pieces from PrepaintState and paints them back to front, with the gutter after the text
 * so that it covers what is scrolled beneath it. The passes over the lines start their own y at
 * visible_top and add up line heights scaled by the fold factor. Some prepared paths are moved out
 * as they are drawn, so a prepaint result serves one paint. At the end the layout, bounds and
 * scroll offset go back into the view, and the outcome says whether another frame is needed.
 */
#include <algorithm>
#include <cmath>

#include "base/input/text_element.hpp"

namespace input {

using Pt = platform::Point;
using platform::Bounds;

namespace {

// A line at full height needs no cutting, so the mask is pushed just for partly folded ones. Both
// tests use the same factor, which keeps push and pop paired.
void paint_line_clipped(platform::Window& window, float factor, Bounds clip, const std::function<void()>& draw) {
    if (factor < 1.0f) window.push_content_mask(clip);
    draw();
    if (factor < 1.0f) window.pop_content_mask();
}

platform::Quad fill(Bounds b, platform::Hsla c) {
    platform::Quad q;
    q.bounds = b;
    q.background = c;
    return q;
}

}  // namespace

// Appends a quad per cursor and returns whether the active one is still on its way, so that the
// caller can ask for another frame. In the hidden half of a blink it returns early and the glide
// does not advance.
bool paint_cursor_quads(TextViewState& view, const CursorPaint& paint, bool blink_visible,
                        std::vector<platform::Primitive>& out) {
    if (!paint.shown || !blink_visible) return false;
    bool gliding = false;
    for (const auto& c : paint.cursors) {
        Bounds b = c.bounds;
        if (c.is_active) {
            if (!view.animations) {
                view.smoothed_cursor.reset();
            } else {
                Pt target = b.origin;
                Pt p = view.smoothed_cursor.value_or(target);
                // Each call covers 35% of what is left and snaps once both axes are within half a
                // pixel: from 100 away the cursor is 65 away after one call, 42.25 after two, and
                // lands on the 13th. Without a stored position it starts at the target, so a new
                // cursor does not fly in.
                Pt next{p.x + (target.x - p.x) * 0.35f, p.y + (target.y - p.y) * 0.35f};
                if (std::abs(next.x - target.x) < 0.5f && std::abs(next.y - target.y) < 0.5f) {
                    view.smoothed_cursor = target;
                } else {
                    view.smoothed_cursor = next;
                    b.origin = next;
                    gliding = true;
                }
            }
        }
        out.push_back(fill(b, paint.color));
    }
    return gliding;
}

PaintOutcome paint_text(InputCore& core, TextViewState& view, const TextFrameInputs& in, Bounds bounds,
                        PrepaintState& ps, platform::Window& window, platform::App& app) {
    PaintOutcome out;
    const LastLayout& ll = ps.last_layout;
    const InputEditorStyle& es = view.resolved_style;
    platform::Scene& scene = window.paint_scene();
    const float lh = ll.line_height;
    const Pt origin = ps.text_origin_bounds.origin;
    const Bounds text_bounds = ps.text_origin_bounds;
    const Instant now = view_now(app);
    const auto& lines = *ll.lines;
    // visible_lines and lines are read side by side below, so the shorter one bounds the loops.
    const std::size_t n = std::min(ll.visible_lines.size(), lines.size());

    std::optional<platform::Hsla> current_line = es.current_line_background;
    platform::Hsla background = es.background;
    if (core.disabled) {
        // Dims local copies, so the resolved style keeps its full colours for later frames.
        if (current_line) current_line->a *= 0.5f;
        background.a *= 0.5f;
    }
    bool animating = view.fold_animation.has_value() ||
                     std::any_of(ll.row_heights.begin(), ll.row_heights.end(), [](float f) { return f < 1.0f; });
    // The offset is in line heights, hence lh * swap(k) where it is used. It moves the drawing
    // alone; y and the clip stay at the line's resting place.
    auto swap = [&](std::size_t k) {
        return view.swap_animation ? view.swap_animation->y_offset(ll.visible_lines[k], now) : 0.0f;
    };
    auto align_of = [&](std::size_t k) { return ll.line_align(k); };

    // Current-line band.
    if (ps.line_numbers && current_line && ps.current_row) {
        float y = ll.visible_top;
        for (std::size_t k = 0; k < n; ++k) {
            float f = ll.row_height(k);
            float rows = float(k < ps.line_numbers->size() ? (*ps.line_numbers)[k].size() : lines[k].rows().size());
            float h = f * lh * rows;
            if (ll.visible_lines[k] == *ps.current_row && f > 0.01f)
                window.paint_quad(fill({{bounds.origin.x, origin.y + y + lh * swap(k)}, {text_bounds.size.width, h}},
                                       *current_line));
            y += h;
        }
    }

    // Alignment shift.
    float shift = 0;
    // Moves centred or right-aligned text when the content is wider than the element: 500 in 400
    // shifts it by 50 or 100. The line's own alignment offset is added to this.
    if (ll.text_align == 1) shift = std::max(0.0f, (ps.scroll_size.width - text_bounds.size.width) / 2);
    if (ll.text_align == 2) shift = std::max(0.0f, ps.scroll_size.width - text_bounds.size.width);
    auto line_alignment_offset = [&](std::size_t k) {
        std::uint8_t a = align_of(k);
        float w = lines[k].width();
        if (a == 1) return std::max(0.0f, (ll.align_width - w) / 2);
        if (a == 2) return std::max(0.0f, ll.align_width - w);
        return 0.0f;
    };
    auto line_x = [&](std::size_t k) {
        return origin.x + ll.gutter_width + shift + ll.line_indent(k) + line_alignment_offset(k);
    };

    // Line backgrounds.
    {
        float y = ll.visible_top;
        for (std::size_t k = 0; k < n; ++k) {
            float f = ll.row_height(k);
            float line_h = lines[k].size(lh).height;
            // The clip has the folded height while the line is drawn at full height, so a closing
            // fold cuts lines off rather than squeezing them.
            Bounds clip{{bounds.origin.x, origin.y + y}, {bounds.size.width, f * line_h}};
            Pt at{line_x(k), origin.y + y + lh * swap(k)};
            paint_line_clipped(window, f, clip, [&] { lines[k].paint_background(at, lh, scene); });
            y += f * line_h;
            // Ghost lines are inserted below the cursor's line, so backgrounds after it move down
            // by the same height as the text does.
            if (ps.current_row && ll.visible_lines[k] == *ps.current_row) y += ps.ghost_height;
        }
    }

    // Indent guides.
    if (ps.indent_guides) {
        platform::PathPrimitive guides = std::move(*ps.indent_guides);
        guides.stroke = es.guide_color.opacity(0.85f);
        scene.insert(std::move(guides));
        ps.indent_guides.reset();
    }

    // Horizontal rules.
    if (!view.horizontal_rule_lines.empty()) {
        float y = ll.visible_top;
        for (std::size_t k = 0; k < n; ++k) {
            float f = ll.row_height(k);
            float line_h = f * lines[k].size(lh).height;
            const auto& hr = view.horizontal_rule_lines;  // ascending, as the scans give them
            if (f > 0.01f && std::binary_search(hr.begin(), hr.end(), ll.visible_lines[k])) {
                float x0 = origin.x + ll.gutter_width + 8, x1 = origin.x + text_bounds.size.width - 8;
                window.paint_quad(fill({{x0, origin.y + y + line_h / 2}, {std::max(0.0f, x1 - x0), 1}}, es.guide_color));
            }
            y += line_h;
        }
    }

    // Matches, selections and the hovered symbol, only in an active window.
    if (window.is_active()) {
        // Lowering the saturation keeps the hue of the selection colour, so search matches and the
        // hovered symbol look related to a selection but duller.
        platform::Hsla faint = es.selection_color;
        faint.s = 0.1f;
        auto draw = [&](platform::PathPrimitive p, platform::Hsla c) {
            p.fill = platform::Background(c);
            scene.insert(std::move(p));
        };
        for (const auto& m : ps.search_match_paths) {
            // The path is copied here because the current match is drawn twice, the second time in
            // the selection colour. Selection paths are drawn once and can be moved.
            draw(m.path, faint);
            if (m.is_current) draw(m.path, es.selection_color);
        }
        for (auto& p : ps.selection_paths) draw(std::move(p), es.selection_color);
        ps.selection_paths.clear();
        if (ps.hover_symbol_path) draw(std::move(*ps.hover_symbol_path), faint);
        ps.hover_symbol_path.reset();
    }

    // Colour swatches.
    for (auto& s : ps.color_swatch_paths) {
        platform::PathPrimitive p = s.path;
        p.fill = platform::Background(core.disabled ? s.color.opacity(0.5f) : s.color);
        scene.insert(std::move(p));
    }

    // Text, with the ghost lines after the cursor's line.
    std::optional<float> cursor_line_top;
    {
        float y = ll.visible_top;
        for (std::size_t k = 0; k < n; ++k) {
            float f = ll.row_height(k);
            float line_h = lines[k].size(lh).height;
            Pt at{line_x(k), origin.y + y + lh * swap(k)};
            if (f > 0.01f) {
                Bounds clip{{bounds.origin.x, origin.y + y}, {bounds.size.width, f * line_h}};
                paint_line_clipped(window, f, clip, [&] { lines[k].paint(at, lh, scene); });
            }
            bool is_current = ps.current_row && ll.visible_lines[k] == *ps.current_row;
            // Remembers where the cursor's line was drawn, swap offset included. The first ghost
            // line is painted there much later, after the cursors.
            if (is_current) cursor_line_top = at.y;
            y += f * line_h;
            if (is_current) {
                float gx = origin.x + ll.gutter_width;
                for (const auto& g : ps.ghost_lines) {
                    // The strip hides what earlier passes painted in this place, such as
                    // selections, before the ghost text goes on top.
                    window.paint_quad(
                        fill({{gx, origin.y + y}, {std::max(0.0f, text_bounds.right() - gx), lh}}, background));
                    g.paint({gx, origin.y + y}, lh, scene);
                    y += lh;
                }
            }
        }
    }

    // Inline widgets.
    window.push_content_mask(bounds);
    for (auto& w : ps.inline_widgets) w.paint(window, app);
    window.pop_content_mask();

    // Cursors.
    const CursorPaint cursor_paint{ps.cursor_infos_with_scroll(), es.cursor_color,
                                   in.focused && !core.disabled && window.is_active()};
    const auto& cursors = cursor_paint.cursors;
    {
        std::vector<platform::Primitive> quads;
        const bool gliding = paint_cursor_quads(view, cursor_paint, in.blink_visible, quads);
        if (in.hand_over_cursors) {
            // A host that takes the cursors over receives the gliding flag and has to keep the
            // glide running itself; request_frame is set for it just in the other branch.
            in.hand_over_cursors(cursor_paint, std::move(quads), gliding, window);
        } else {
            for (auto& q : quads) scene.insert(std::move(q));
            if (gliding) out.request_frame = true;
        }
    }

    // Gutter.
    if (ps.line_numbers) {
        const TextPadding& pad = view.padding;
        // Gutter items take x from the element and y from the scrolled origin, so they follow
        // vertical scrolling and stay put horizontally. The background falls back to the dimmed
        // editor one.
        platform::Hsla gutter_bg = es.gutter_background.value_or(background);
        window.paint_quad(fill({{bounds.origin.x - pad.left, bounds.origin.y - pad.top},
                                {pad.left + ll.gutter_width, bounds.size.height + ps.ghost_height + pad.top + pad.bottom}},
                               gutter_bg));
        float y = ll.visible_top;
        for (std::size_t k = 0; k < n && k < ps.line_numbers->size(); ++k) {
            float f = ll.row_height(k);
            const auto& entry = (*ps.line_numbers)[k];
            float h = f * lh * float(entry.size());
            if (f <= 0.01f) continue;
            Pt at{bounds.origin.x, origin.y + y + lh * swap(k)};
            bool is_current = ps.current_row && ll.visible_lines[k] == *ps.current_row;
            // The gutter background has just covered this part of the current-line band, so it is
            // painted again.
            if (is_current && current_line)
                window.paint_quad(fill({{bounds.origin.x - pad.left, at.y}, {pad.left + ll.gutter_width, h}}, *current_line));
            Bounds clip{{bounds.origin.x, origin.y + y}, {ll.gutter_width, h}};
            paint_line_clipped(window, f, clip, [&] {
                for (std::size_t r = 0; r < entry.size(); ++r) entry[r].paint({at.x, at.y + lh * float(r)}, lh, scene);
            });
            y += h;
            if (is_current) y += ps.ghost_height;
        }
    }

    // Fold chevrons: all while the gutter is hovered, else the folded ones and the cursor's line.
    bool gutter_hovered = window.is_hitbox_hovered(ps.gutter_hitbox);
    for (auto& icon : ps.fold_icons)
        if (gutter_hovered || icon.folded || (ps.current_row && icon.line == *ps.current_row))
            icon.element.paint(window, app);
    for (auto& m : ps.gutter_markers) m.element.paint(window, app);

    if (view.swap_animation || animating) out.request_frame = true;

    // With alt held the input view shows its crosshair instead.
    if (ps.hover_definition_hitbox && !window.modifiers().alt)
        window.set_cursor_style(platform::CursorStyle::pointing_hand, *ps.hover_definition_hitbox);

    // The first line of an inline completion, right after the active cursor.
    if (in.focused && ps.ghost_first_line && cursor_line_top) {
        // The strip starts at the cursor's right edge and is 4 wider than the ghost text, covering
        // the real text behind it.
        auto active = std::find_if(cursors.begin(), cursors.end(), [](const CursorLayout& c) { return c.is_active; });
        if (active != cursors.end()) {
            float x = active->bounds.right();
            window.paint_quad(fill({{x, *cursor_line_top}, {ps.ghost_first_line->width + 4, lh}}, background));
            ps.ghost_first_line->paint({x, *cursor_line_top}, lh, scene);
        }
    }

    // Store the frame. What others read of it (its bounds, scroll size and
    // line height; the cursor's place and the scroll offset only the overlays
    // drawn at them) has them render again when it changed. The text bounds
    // move with the scroll offset, so they count as a scroll, not as geometry.
    const bool geometry_same = view.last_bounds && view.last_element_bounds == bounds &&
                               view.last_scroll_size == ps.scroll_size && view.last_layout &&
                               view.last_layout->line_height == ll.line_height;
    // These comparisons read the previous frame's values and so must come before the assignments
    // below.
    const bool scrolled = view.last_bounds && *view.last_bounds != text_bounds;
    const bool cursor_same = view.last_layout && view.last_layout->cursor_bounds == ll.cursor_bounds;
    bool width_changed = view.last_element_bounds.size.width != bounds.size.width;
    view.last_layout = ll;
    view.line_height = ll.line_height;  // the whole-text commands keep the view by it
    view.last_bounds = text_bounds;
    view.last_cursor_offset = core.cursor();
    view.last_element_bounds = bounds;
    // A new width rewraps the display map, and an auto-growing field takes its height from the
    // resulting row count. Notifying lets the element be laid out again at that height.
    if (width_changed) {
        view.map().on_layout_changed(core.soft_wrap && in.kind != FieldKind::SingleLine ? ll.wrap_width : std::nullopt);
        if (in.kind != FieldKind::SingleLine) view.mode.update_auto_grow(view.map().display_row_count());
        out.notify = true;
    }
    // An open composition counts as a caret at its end. Prepaint builds the same value and
    // compares it with last_selection to decide whether the cursor moved and has to be followed.
    Selection active = core.selections.active();
    if (core.marked_range) active = Selection::cursor(0, core.marked_range->end);
    view.last_selection = active;
    view.last_scroll_size = ps.scroll_size;
    // The scroll handle keeps the offset within the content.
    view.scroll_handle.update_layout(bounds, ps.scroll_size);
    view.scroll_handle.set_offset(ps.scroll_offset);
    // Both requests hold for one frame. Left set, they would pin the next frame's scroll and stop
    // it from following the cursor.
    view.pending_scroll.reset();
    view.keep_scroll_position = false;
    // A frame whose lines were chosen at another offset than the one kept (the
    // cursor's follow or the handle's clamp moved it) is drawn again. A moved
    // cursor or scroll alone needs another frame only for what is drawn at it
    // from the last layout (a menu, popover or panel): typing and paging
    // without one cost a single frame.
    const platform::Point kept = view.scroll_handle.offset();
    // If the lines were chosen at y -200 and following the cursor then moved the offset to -220,
    // the two differ and another frame picks the right lines.
    const bool settled = kept == ps.scroll_offset && (!ps.lines_scroll_y || *ps.lines_scroll_y == kept.y);
    const bool overlays_follow = view.overlays_shown || view.extras().follows_layout();
    if (!geometry_same || !settled || ((!cursor_same || scrolled) && overlays_follow)) out.notify = true;
    return out;
}

}  // namespace input
