/*
 * Lays out and draws one piece of text inside a rich text view, and works out which part of it is
 * selected. An Inline goes through request_layout, prepaint and paint in that order, each leaving
 * members the next one reads. The surrounding view is found through a global stack of frames,
 * which has to hold the view's frame while its texts paint. Paint stores the selection in the
 * shared inline state, draws it, adds the text's rectangles to the frame and registers mouse
 * listeners. Those listeners run after the stack has changed, so they carry their own copies of
 * what they need.
 */
#include "base/text/inline.hpp"

#include <algorithm>

#include "base/global_state.hpp"
#include "base/text/link_click.hpp"
#include "base/text/selection/text_selection.hpp"
#include "base/text/selection/word_boundary.hpp"
#include "base/theme.hpp"
#include "platform/app.hpp"
#include "platform/unicode.hpp"
#include "platform/window.hpp"

namespace base {

using platform::Bounds;
using platform::Point;
using platform::Size;

// Null means that no view is being painted, whether the global is absent or the stack is empty, so
// callers must test the result. The innermost view is the last one pushed.
std::shared_ptr<TextViewFrame> current_text_view(platform::App& app) {
    if (!app.has_global<GlobalState>()) return nullptr;
    // The stack holds the frames of rich text views, which push only TextViewFrames.
    const auto& stack = app.global<GlobalState>().text_view_stack;
    return stack.empty() ? nullptr : std::static_pointer_cast<TextViewFrame>(stack.back());
}

void push_text_view(platform::App& app, std::shared_ptr<TextViewFrame> frame) {
    app.default_global<GlobalState>().text_view_stack.push_back(std::move(frame));
}

// Must match one push_text_view, or texts painted later pick up the wrong frame. With nothing
// pushed it does nothing.
void pop_text_view(platform::App& app) {
    auto& stack = app.default_global<GlobalState>().text_view_stack;
    if (!stack.empty()) stack.pop_back();
}

namespace {

// Calls f(start, end, left, advance, row) for every character of the layout's
// rows; `advance` reaches the next character of the same row, and is half the
// line height for a row's last character.
template <class F>
void for_each_character(const platform::TextLayout& layout, const std::string& text, float line_height, F&& f) {
    const auto& rows = layout.rows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        // The loop has no step of its own: next_char moves it past a whole character, so f gets
        // byte offsets on character boundaries.
        for (std::size_t i = row.start; i < row.end;) {
            std::size_t next = platform::unicode::next_char(text, i);
            float left = row.x + row.line.x_for_index(i - row.start);
            // x_for_index counts from the row's start, hence the subtraction. The last character
            // has no neighbour on its row to measure against, so with a line height of 20 it
            // counts as 10 wide.
            float advance = next < row.end ? row.x + row.line.x_for_index(next - row.start) - left : line_height / 2;
            f(i, next, left, advance, r);
            i = next;
        }
    }
}

}  // namespace

// Takes points relative to the layout's origin and selects a character when its horizontal centre
// lies on the selected side of them. No character hit gives an empty optional, never an empty
// range.
std::optional<ByteRange> geometric_selection(const platform::TextLayout& layout, const std::string& text, Point anchor,
                                             Point head, float line_height) {
    // The upper point has the smaller y; the head when both are level.
    Point upper = anchor.y < head.y ? anchor : head;
    Point lower = anchor.y < head.y ? head : anchor;
    std::optional<std::size_t> first, last;
    for_each_character(layout, text, line_height, [&](std::size_t start, std::size_t end, float left, float advance,
                                                      std::size_t row) {
        float top = line_height * static_cast<float>(row);
        float bottom = top + line_height;
        // A row owns its top edge but not its bottom one. With a line height of 20 and points at y
        // 25 and 50, row 0 (0 to 20) is skipped, row 1 holds the upper point and row 2 the lower.
        if (bottom <= upper.y || top > lower.y) return;
        float centre = left + advance / 2;
        bool upper_here = upper.y >= top && upper.y < bottom;
        bool lower_here = lower.y >= top && lower.y < bottom;
        // Stays true for a row that holds neither point. A drag that starts above this text and
        // ends below it therefore selects all of it, which lets one drag span several texts.
        bool selected = true;
        // On a single row the drag may run either way, so the x values are ordered here: an anchor
        // at 30 and a head at 10 select centres from 10 to 30.
        if (upper_here && lower_here) selected = std::min(anchor.x, head.x) <= centre && centre <= std::max(anchor.x, head.x);
        else if (upper_here) selected = centre >= upper.x;
        else if (lower_here) selected = centre <= lower.x;
        if (!selected) return;
        // The first hit is kept and the last one overwritten, so the result is one unbroken byte
        // range, including any unselected character between two selected ones.
        if (!first) first = start;
        last = end;
    });
    if (!first) return std::nullopt;
    return ByteRange{*first, *last};
}

// text_ is read through state_, so state_ must be declared before text_ in the class. A null state
// or null links are replaced by empty ones, which lets the other methods dereference both without
// a test.
Inline::Inline(platform::ElementId id, SharedInlineState state, SharedLinks links, HighlightRanges highlights,
               LinkClickHandler link_handler)
    : id_(std::move(id)),
      state_(state ? std::move(state) : fresh_inline_state()),
      text_(state_->text()),
      links_(links ? std::move(links) : std::make_shared<const std::vector<LinkRange>>()),
      highlights_(std::move(highlights)),
      link_handler_(std::move(link_handler)) {
    if (!text_) text_ = empty_text();
}

// The offset is where this text starts within the group's text; paint adds it to both ends of the
// selection. Like the other two setters it returns a reference to the same object, so a chain on a
// temporary must be consumed in the same expression.
Inline&& Inline::group(SharedInlineState group, std::size_t offset) && {
    group_ = std::make_pair(std::move(group), offset);
    return std::move(*this);
}

// Overrides the position given by layout, but not the size. It must be set before prepaint, which
// fixes the drawing position.
Inline&& Inline::origin(Point origin) && {
    origin_ = origin;
    return std::move(*this);
}

// Supplies a line that is already shaped, so request_layout builds no text runs and highlights_
// has no effect. The line has to match this text, since selection and links index into it by byte.
Inline&& Inline::prepared(platform::ShapedLine line, float line_height) && {
    prepared_ = std::make_pair(std::move(line), line_height);
    return std::move(*this);
}

// Takes a window position and looks up the byte under it. Ranges exclude their end, so a link over
// 3 to 7 matches index 6 but not 7, and where links overlap the first in the list wins.
std::optional<LinkMark> Inline::link_for_position(const platform::TextLayout& layout, Point layout_origin,
                                                  const std::vector<LinkRange>& links, Point position) {
    if (links.empty()) return std::nullopt;
    auto index = layout.index_for_position({position.x - layout_origin.x, position.y - layout_origin.y});
    if (!index) return std::nullopt;
    for (const auto& [range, link] : links)
        if (range.start <= *index && *index < range.end) return link;
    return std::nullopt;
}

// Creates styled_text_; until then prepaint and paint return at once. The element id is pushed
// around the inner request and must be popped again on the way out.
platform::LayoutId Inline::request_layout(platform::Window& window, platform::App& app) {
    window.push_element_id(id_);
    const std::string& text = *text_;
    if (prepared_) {
        styled_text_.emplace(platform::Text(text).with_layout(
            platform::TextLayout::single_line(std::move(prepared_->first), prepared_->second)));
        // The shaped line was moved out above, so it is dropped here; a second call would take the
        // other branch instead of using an emptied line.
        prepared_.reset();
    } else {
        styled_text_.emplace(platform::Text(text)
                                 .runs(inline_text::text_runs(text.size(), window.text_style(), highlights_))
                                 .reuse(state_->layout_cache<platform::TextLayoutCache>()));
    }
    auto id = styled_text_->request_layout(window, app);
    window.pop_element_id();
    return id;
}

// Settles the position once and registers the hitbox at it. Paint and the listeners reuse both, so
// drawing and hit testing agree even when an origin was set.
void Inline::prepaint(Bounds bounds, platform::Window& window, platform::App& app) {
    if (!styled_text_) return;
    drawn_at_ = origin_.value_or(bounds.origin);
    Bounds at{drawn_at_, bounds.size};
    styled_text_->prepaint(at, window, app);
    hitbox_ = window.insert_hitbox(at);
}

// Tries the frame's sources in a fixed order: select all, then a double or triple click, then the
// two drag points. A click outside this text returns nothing without falling back to the drag
// points.
std::optional<ByteRange> Inline::computed_selection(const platform::TextLayout& layout, Point at, Bounds bounds,
                                                    const TextViewFrame& frame, platform::Window& window) const {
    const std::string& text = *text_;
    if (frame.select_all) return text.empty() ? std::nullopt : std::optional<ByteRange>(ByteRange{0, text.size()});
    if (frame.multi_click_kind != MultiClickKind::None) {
        Point p = frame.multi_click_point;
        if (!bounds.contains(p)) return std::nullopt;
        auto index = layout.index_for_position({p.x - at.x, p.y - at.y});
        if (!index) return std::nullopt;
        // A line here means the whole text of this Inline, not one wrapped row.
        if (frame.multi_click_kind == MultiClickKind::Line)
            return text.empty() ? std::nullopt : std::optional<ByteRange>(ByteRange{0, text.size()});
        auto word = selection::word_range_at(text, *index);
        if (!word) return std::nullopt;
        return ByteRange{word->start, word->end};
    }
    if (frame.window_points) {
        auto [a, h] = *frame.window_points;
        return geometric_selection(layout, text, {a.x - at.x, a.y - at.y}, {h.x - at.x, h.y - at.y},
                                   window.text_style().line_height_px());
    }
    return std::nullopt;
}

// Needs prepaint to have run, since it draws at drawn_at_ and not at the origin of the bounds it
// is given.
void Inline::paint(Bounds bounds, platform::Window& window, platform::App& app) {
    if (!styled_text_) return;
    auto layout = styled_text_->layout();
    if (!layout) return;
    const Point at = drawn_at_;
    const Bounds box{at, bounds.size};
    styled_text_->paint(box, window, app);

    auto frame = current_text_view(app);
    const bool selectable = frame && frame->selectable;
    bool view_holds_selection = false;
    if (selectable) {
        // Whether the view holds a selection anywhere, not just in this text. It decides below
        // whether links react to the mouse button's release, so that finishing a drag over a link
        // does not open it.
        view_holds_selection =
            frame->select_all || frame->multi_click_kind != MultiClickKind::None || frame->has_multi_click_text ||
            frame->window_points.has_value();
        auto found = computed_selection(*layout, at, box, *frame, window);
        // Written even when nothing was found, which clears a selection left by an earlier paint.
        // A view that is not selectable leaves the stored one alone.
        state_->set_selection(found);
        if (group_ && found) {
            auto& [group, offset] = *group_;
            ByteRange shifted{found->start + offset, found->end + offset};
            group->with_fields([&](InlineState::Fields& f) {
                // Joins this text's part to what its siblings added. With an offset of 10, a
                // selection of 2 to 5 becomes 12 to 15; if the group already holds 4 to 8, the
                // result is 4 to 15. This step only widens the range.
                if (f.selection) shifted = {std::min(f.selection->start, shifted.start), std::max(f.selection->end, shifted.end)};
                f.selection = shifted;
            });
        }
        window.set_cursor_style(platform::CursorStyle::ibeam, hitbox_);
    }
    // Tested against the mouse position at paint time; the move listener below asks for a repaint
    // when the character under the mouse changes, which keeps the cursor current.
    if (link_for_position(*layout, at, *links_, window.mouse_position()))
        window.set_cursor_style(platform::CursorStyle::pointing_hand, hitbox_);

    // The selection as quads: the first row from its start to the right edge,
    // a full band between, the last row from the left edge.
    const std::string& text = *text_;
    if (auto sel = state_->selection(); sel && !sel->empty()) {
        // The stored range may reach past the end of this text, so both ends are clamped. That can
        // leave them equal, hence the a < b test below.
        std::size_t a = std::min(sel->start, text.size()), b = std::min(sel->end, text.size());
        auto s = layout->position_for_index(a);
        auto e = layout->position_for_index(b, true);
        if (s && e && a < b) {
            const float h = layout->line_height();
            Hsla colour = frame ? frame->selection_color : Theme::global(app).tokens.colors.selection;
            auto quad = [&](float l, float t, float r, float btm) {
                // Drops quads without area, such as the last row's when the selection ends at its
                // left edge.
                if (r <= l || btm <= t) return;
                platform::Quad q;
                q.bounds = {{l, t}, {r - l, btm - t}};
                q.background = colour;
                window.paint_quad(q);
            };
            float sx = at.x + s->x, sy = at.y + s->y, ex = at.x + e->x, ey = at.y + e->y;
            // Both heights come from the same layout plus the same offset, so an exact comparison
            // tells whether the ends share a row.
            if (sy == ey) {
                quad(sx, sy, ex, sy + h);
            } else {
                quad(sx, sy, box.right(), sy + h);
                // With rows 20 high, a start at 0 and an end at 60 give a band from 20 to 60. Ends
                // on neighbouring rows leave no gap to fill.
                if (sy + h < ey) quad(box.left(), sy + h, box.right(), ey);
                quad(box.left(), ey, ex, ey + h);
            }
        }
    }

    // Where the characters lie, one rectangle per row, for the view's selection.
    if (selectable) {
        const float h = window.text_style().line_height_px();
        const Bounds mask = window.content_mask();
        const auto& rows = layout->rows();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const auto& row = rows[r];
            // An empty row has no last character; prev_char would step back into the row before
            // it.
            if (row.end <= row.start) continue;
            std::size_t last = platform::unicode::prev_char(text, row.end);
            float left = row.x + row.line.x_for_index(0);
            // The last character is taken as half a line high in width, the same estimate
            // geometric_selection uses: starting at 80 with a height of 20, it ends at 90.
            float right = row.x + row.line.x_for_index(last - row.start) + h / 2;
            Bounds line{{at.x + left, at.y + layout->line_height() * static_cast<float>(r)}, {right - left, h}};
            // Only the visible part is reported, so rows scrolled out of the content mask add
            // nothing.
            if (auto clipped = line.intersect(mask); clipped && clipped->size.width > 0 && clipped->size.height > 0)
                frame->rects.push_back(*clipped);
        }
    }

    install_listeners(box, at, selectable ? frame : nullptr, !view_holds_selection, window);
}

// The handlers capture values and shared pointers, never this, because they run after paint has
// returned. A null view leaves out the double and triple click handler, and mouse_up false leaves
// out the link handler.
void Inline::install_listeners(Bounds box, Point at, std::shared_ptr<TextViewFrame> view, bool mouse_up,
                               platform::Window& window) {
    auto layout = styled_text_->layout();
    const platform::HitboxId hitbox = hitbox_;
    auto state = state_;
    SharedText text = text_;
    if (view) {
        // The view that painted this text: the stack is empty by the time events arrive.
        std::shared_ptr<TextViewFrame> painted_in = view;
        window.on_mouse_event<platform::MouseDownEvent>(
            [layout, hitbox, state, text, box, at, painted_in](const platform::MouseDownEvent& e,
                                                               platform::DispatchPhase phase, platform::Window& w,
                                                               platform::App& app) {
                if (phase != platform::DispatchPhase::bubble || e.button != platform::MouseButton::left) return;
                if (!w.is_hitbox_hovered(hitbox) || !box.contains(e.position)) return;
                // Single clicks pass through untouched, as does a fourth click in a row.
                if (e.click_count != 2 && e.click_count != 3) return;
                auto index = layout->index_for_position({e.position.x - at.x, e.position.y - at.y});
                if (!index) return;
                std::optional<ByteRange> range;
                if (e.click_count == 2) {
                    if (auto word = selection::word_range_at(*text, *index)) range = ByteRange{word->start, word->end};
                } else if (!text->empty()) {
                    range = ByteRange{0, text->size()};
                }
                if (!range) return;
                std::string copied = state->text_for_copy(range->start, range->end);
                GlobalState::suppress_text_selection(app);
                state->set_selection(range);
                const auto& frame = painted_in;
                MultiClickKind kind = e.click_count == 2 ? MultiClickKind::Word : MultiClickKind::Line;
                // The next paint of a selectable view overwrites the range just stored with what
                // computed_selection derives from the frame. The view therefore gets the kind and
                // position, which it must keep for the selection to last.
                if (frame && frame->set_multi_click_selection)
                    frame->set_multi_click_selection(kind, std::move(copied), e.position, app);
                if (frame && frame->notify) frame->notify(app);
                w.refresh();
            });
    }
    // Shared so that the value survives from one call of the handler to the next.
    auto last_index = std::make_shared<std::optional<std::size_t>>();
    window.on_mouse_event<platform::MouseMoveEvent>(
        [layout, hitbox, at, last_index](const platform::MouseMoveEvent& e, platform::DispatchPhase phase,
                                         platform::Window& w, platform::App&) {
            if (phase != platform::DispatchPhase::bubble || !w.is_hitbox_hovered(hitbox)) return;
            auto index = layout->index_for_position({e.position.x - at.x, e.position.y - at.y});
            // Moves within one character ask for no repaint. Moving off the characters but still
            // inside the hitbox does, as the index then becomes empty.
            if (index == *last_index) return;
            *last_index = index;
            w.refresh();
        });
    if (!mouse_up || links_->empty()) return;
    window.on_mouse_event<platform::MouseUpEvent>(
        [layout, hitbox, at, links = links_, handler = link_handler_](const platform::MouseUpEvent& e,
                                                                      platform::DispatchPhase phase, platform::Window& w,
                                                                      platform::App& app) {
            if (phase != platform::DispatchPhase::bubble || !w.is_hitbox_hovered(hitbox)) return;
            // Looks the link up where the button was released; a release beside it returns before
            // the event is stopped, so other listeners still get it.
            auto link = link_for_position(*layout, at, *links, e.position);
            if (!link) return;
            selection::TextSelection::end(w);
            w.stop_propagation();
            // A click needs both halves, but just the release is at hand, so the press is filled
            // in from the release's button, position, modifiers and count.
            platform::ClickEvent click{platform::MouseDownEvent{e.button, e.position, e.modifiers, e.click_count}, e};
            handle_link_click(handler, text_of(link->url), click, w, app);
        });
}

}  // namespace base
