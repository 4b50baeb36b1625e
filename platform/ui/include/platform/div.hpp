/*
 * Gathers a container's look, children and handlers through chained setters, for three frame
 * phases to use: request_layout, then prepaint, then paint. The chained setters change one Div in
 * place and hand it back as an rvalue, so a whole chain works on the same object. Plain style
 * setters write into style_ at once, while hover, active, group-hover and drag-over styles are
 * kept as functions. Typed drag, drop and action handlers are stored under a type_index, with a
 * wrapper that casts back to the real type. The last few members hold per-frame state, apart from
 * what the setters configured.
 */
#pragma once

// `Div`: the general container element. It lays out its children with its
// style, paints its background, border and shadows, and carries the
// interaction: key context, focus tracking, action and mouse listeners,
// hover, active and group-hover styles, click, drag and drop, scrolling,
// cursor style and accessibility metadata.
//
//   div().id("row").flex().gap(px(4)).p(px(8)).hover([](StyleRefinement& s) { s.background = Background(white()); })
//        .on_click([](const ClickEvent&, Window&, App&) { ... })
//        .child("Label")

#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/action.hpp"
#include "platform/element.hpp"
#include "platform/events.hpp"
#include "platform/focus.hpp"
#include "platform/key_context.hpp"
#include "platform/scroll.hpp"
#include "platform/style.hpp"
#include "platform/window.hpp"

namespace platform {

// Move-only: declaring the move constructor removes copying, which children_ could not support
// anyway since AnyElement owns its element through a unique_ptr. A named Div must be passed
// through std::move before a chained setter accepts it.
class Div final : public Element {
public:
    using StyleFn = std::function<void(StyleRefinement&)>;
    template <class E>
    using Listener = std::function<void(const E&, Window&, App&)>;

    // Out of line: a Div holds many members, and every unit that builds one
    // would otherwise compile its construction, move and destruction.
    Div();
    // Must not throw: operator= calls it after destroying the target, when there is no old value
    // left to fall back on.
    Div(Div&&) noexcept;
    ~Div() override;
    // Safe for `d = std::move(d).child(...)`, where the builder returns `d` itself.
    Div& operator=(Div&& o) noexcept {
        // When the builder chain returns this same object, its changes are already in place.
        // Without this test the destructor would wipe the source before the move reads it.
        if (this != &o) {
            this->~Div();
            // Rebuilds the object in the storage just destroyed, so assignment reuses the move
            // constructor and needs no member list of its own. The source must not be inside this
            // Div's own children, as they are gone by now.
            new (this) Div(std::move(o));
        }
        return *this;
    }

    // ---- identity and structure
    Div&& id(ElementId id) && { id_ = std::move(id); return std::move(*this); }
    Div&& child(AnyElement c) && { children_.push_back(std::move(c)); return std::move(*this); }
    // Appends after the children already there, so it mixes with child() in call order. The vector
    // is taken by value because its elements can only be moved.
    Div&& children(std::vector<AnyElement> cs) && {
        for (auto& c : cs) children_.push_back(std::move(c));
        return std::move(*this);
    }
    // Drops the children, keeping everything else (handlers, style, identity).
    Div&& clear_children() && { children_.clear(); return std::move(*this); }
    Div&& key_context(std::string_view context) &&;
    // Copies of a FocusHandle share one state, so a tab index set later through the caller's copy
    // is seen here too.
    Div&& track_focus(FocusHandle handle) && { focus_ = std::move(handle); return std::move(*this); }
    Div&& group(std::string name) && { group_ = std::move(name); return std::move(*this); }

    // ---- style
    StyleRefinement& style() & { return style_; }
    // Runs f immediately and does not keep it, so f must not be empty. Its place in the chain
    // matters: later setters overwrite what it wrote, and it overwrites earlier ones.
    Div&& style(StyleFn f) && { f(style_); return std::move(*this); }
    // Stored, not run, and a second call replaces the first; group_hover and drag_over add to a
    // list instead.
    Div&& hover(StyleFn f) && { hover_ = std::move(f); return std::move(*this); }
    Div&& active(StyleFn f) && { active_ = std::move(f); return std::move(*this); }
    Div&& group_hover(std::string group, StyleFn f) && {
        group_hover_.push_back({std::move(group), std::move(f)});
        return std::move(*this);
    }
    // Leaves flex_direction alone, unlike flex_row and flex_col, so it can follow a direction set
    // earlier.
    Div&& flex() && { style_.display = Display::flex; return std::move(*this); }
    Div&& flex_row() && { style_.display = Display::flex; style_.flex_direction = FlexDirection::row; return std::move(*this); }
    Div&& flex_col() && { style_.display = Display::flex; style_.flex_direction = FlexDirection::column; return std::move(*this); }
    // Shares style_.display with the flex setters, so whichever of them comes last in the chain
    // decides the layout mode.
    Div&& grid(int cols) && { style_.display = Display::grid; style_.grid_cols = cols; return std::move(*this); }
    // Sets the wrap flag only; display stays as it was, so pair it with one of the flex setters.
    Div&& flex_wrap() && { style_.flex_wrap = true; return std::move(*this); }
    Div&& flex_grow(float g = 1) && { style_.flex_grow = g; return std::move(*this); }
    Div&& flex_shrink(float s) && { style_.flex_shrink = s; return std::move(*this); }
    Div&& flex_basis(Length l) && { style_.flex_basis = l; return std::move(*this); }
    Div&& items(Align a) && { style_.align_items = a; return std::move(*this); }
    Div&& self_align(Align a) && { style_.align_self = a; return std::move(*this); }
    Div&& justify(Justify j) && { style_.justify_content = j; return std::move(*this); }
    Div&& gap(Length l) && { style_.gap_x = l; style_.gap_y = l; return std::move(*this); }
    Div&& w(Length l) && { style_.width = l; return std::move(*this); }
    Div&& h(Length l) && { style_.height = l; return std::move(*this); }
    Div&& size(Length l) && { style_.width = l; style_.height = l; return std::move(*this); }
    Div&& size_full() && { style_.width = percent(100); style_.height = percent(100); return std::move(*this); }
    Div&& min_w(Length l) && { style_.min_width = l; return std::move(*this); }
    Div&& min_h(Length l) && { style_.min_height = l; return std::move(*this); }
    Div&& max_w(Length l) && { style_.max_width = l; return std::move(*this); }
    Div&& max_h(Length l) && { style_.max_height = l; return std::move(*this); }
    Div&& p(Length l) && {
        // Overwrites all four sides. p(px(8)) followed by a style() that sets padding_top to px(2)
        // gives 2 on top and 8 elsewhere; in the reverse order all four are 8.
        style_.padding_top = style_.padding_right = style_.padding_bottom = style_.padding_left = l;
        return std::move(*this);
    }
    Div&& m(Length l) && {
        style_.margin_top = style_.margin_right = style_.margin_bottom = style_.margin_left = l;
        return std::move(*this);
    }
    Div&& border(float width) && {
        style_.border_top = style_.border_right = style_.border_bottom = style_.border_left = width;
        return std::move(*this);
    }
    Div&& border_color(Hsla c) && { style_.border_color = c; return std::move(*this); }
    Div&& bg(Background b) && { style_.background = b; return std::move(*this); }
    Div&& rounded(float r) && { style_.corner_radii = Corners<float>::all(r); return std::move(*this); }
    Div&& shadow(std::vector<BoxShadow> s) && { style_.box_shadows = std::move(s); return std::move(*this); }
    Div&& opacity(float o) && { style_.opacity = o; return std::move(*this); }
    Div&& absolute() && { style_.position = Position::absolute; return std::move(*this); }
    // Sides go clockwise from the top. Only the offsets are set; position is left to absolute().
    Div&& inset(Length top, Length right, Length bottom, Length left) && {
        style_.top = top, style_.right = right, style_.bottom = bottom, style_.left = left;
        return std::move(*this);
    }
    Div&& overflow_hidden() && { style_.overflow_x = style_.overflow_y = Overflow::hidden; return std::move(*this); }
    Div&& overflow_scroll() && { style_.overflow_x = style_.overflow_y = Overflow::scroll; return std::move(*this); }
    // Touches one axis, so overflow_hidden().overflow_y_scroll() ends with x hidden and y
    // scrolling, while the reverse order hides both.
    Div&& overflow_y_scroll() && { style_.overflow_y = Overflow::scroll; return std::move(*this); }
    Div&& overflow_x_scroll() && { style_.overflow_x = Overflow::scroll; return std::move(*this); }
    Div&& track_scroll(ScrollHandle handle) && { scroll_ = std::move(handle); return std::move(*this); }
    Div&& cursor(CursorStyle c) && { style_.cursor = c; return std::move(*this); }
    Div&& text_color(Hsla c) && { style_.text.color = c; return std::move(*this); }
    Div&& text_size(float px) && { style_.text.font_size = px; return std::move(*this); }
    Div&& font_family(std::string f) && { style_.text.font_family = std::move(f); return std::move(*this); }
    Div&& text_align(TextAlign a) && { style_.text.text_align = a; return std::move(*this); }
    Div&& whitespace_nowrap() && { style_.text.white_space = WhiteSpace::nowrap; return std::move(*this); }
    Div&& line_height(LineHeight lh) && { style_.text.line_height = lh; return std::move(*this); }
    // A blocking hitbox: what lies under this element is not hovered.
    Div&& block_mouse() && { block_mouse_ = true; return std::move(*this); }
    Div&& accessibility(AccessibilityInfo info) && { a11y_ = std::move(info); return std::move(*this); }
    // Runs in prepaint with the element's bounds (to read them, or to insert hitboxes).
    Div&& on_prepaint(std::function<void(Bounds, Window&, App&)> f) && { prepaint_hooks_.push_back(std::move(f)); return std::move(*this); }

    // ---- mouse (element-level: only while the pointer is over this element)
    Div&& on_mouse_down(MouseButton b, Listener<MouseDownEvent> f) && {
        mouse_down_.push_back({b, DispatchPhase::bubble, std::move(f)});
        return std::move(*this);
    }
    Div&& capture_mouse_down(MouseButton b, Listener<MouseDownEvent> f) && {
        // Goes into the same list as on_mouse_down; the phase stored in the entry is what tells
        // the two apart.
        mouse_down_.push_back({b, DispatchPhase::capture, std::move(f)});
        return std::move(*this);
    }
    Div&& on_mouse_up(MouseButton b, Listener<MouseUpEvent> f) && { mouse_up_.push_back({b, std::move(f)}); return std::move(*this); }
    Div&& on_mouse_move(Listener<MouseMoveEvent> f) && { mouse_move_.push_back(std::move(f)); return std::move(*this); }
    Div&& on_scroll_wheel(Listener<ScrollWheelEvent> f) && { scroll_wheel_.push_back(std::move(f)); return std::move(*this); }
    // A left press and release both over this element.
    Div&& on_click(Listener<ClickEvent> f) && { click_.push_back(std::move(f)); return std::move(*this); }
    // A press anywhere outside this element's bounds; a press on a child, or
    // on anything drawn over the element, is not outside it.
    Div&& on_mouse_down_out(Listener<MouseDownEvent> f) && { down_out_.push_back(std::move(f)); return std::move(*this); }
    // A release of the button anywhere outside this element's bounds.
    Div&& on_mouse_up_out(MouseButton b, Listener<MouseUpEvent> f) && {
        up_out_.push_back({b, std::move(f)});
        return std::move(*this);
    }

    // ---- drag and drop with a typed payload
    template <class T>
    Div&& on_drag(T payload, std::function<AnyElement(const T&, Window&, App&)> drag_view) && {
        // The payload moves to the heap so that the drag source and the view function share it.
        // Sharing also keeps the lambda copyable, as std::function requires, even when T itself
        // can only be moved.
        auto p = std::make_shared<T>(std::move(payload));
        // Assigning drag_ replaces any earlier source, so an element offers one payload at a time.
        // Callers passing a lambda as drag_view must name T, as in on_drag<Row>(...), because it
        // cannot be deduced through std::function.
        drag_ = DragSource{typeid(T), p, [p, drag_view = std::move(drag_view)](Window& w, App& a) { return drag_view(*p, w, a); }};
        return std::move(*this);
    }
    template <class T>
    Div&& on_drop(std::function<void(const T&, Window&, App&)> f) && {
        // The cast is unchecked: p must point to an object of exactly the type recorded beside it.
        // Several targets may be added, one per payload type for instance.
        drops_.push_back({typeid(T), [f = std::move(f)](const void* p, Window& w, App& a) { f(*static_cast<const T*>(p), w, a); }});
        return std::move(*this);
    }
    template <class T>
    Div&& drag_over(StyleFn f) && {
        drag_over_.push_back({typeid(T), std::move(f)});
        return std::move(*this);
    }

    // ---- actions (on the dispatch path while this element is on the focus path)
    template <class A>
    Div&& on_action(std::function<void(const A&, Window&, App&)> f) && {
        // The static_cast has no run-time check, so the listener may be called only with an action
        // whose type matches the stored key.
        actions_.push_back({typeid(A), DispatchPhase::bubble,
                            [f = std::move(f)](const Action& a, Window& w, App& app) { f(static_cast<const A&>(a), w, app); }});
        return std::move(*this);
    }
    // The same for an action type known only at run time (a table of actions).
    Div&& on_action_of_type(std::type_index type, ActionListener f) && {
        // The listener receives the plain Action and does any cast itself, since no static type is
        // known here.
        actions_.push_back({type, DispatchPhase::bubble, std::move(f)});
        return std::move(*this);
    }
    template <class A>
    Div&& capture_action(std::function<void(const A&, Window&, App&)> f) && {
        // Same wrapper and list as on_action, but marked for the capture phase.
        actions_.push_back({typeid(A), DispatchPhase::capture,
                            [f = std::move(f)](const Action& a, Window& w, App& app) { f(static_cast<const A&>(a), w, app); }});
        return std::move(*this);
    }

    LayoutId request_layout(Window& window, App& app) override;
    void prepaint(Bounds bounds, Window& window, App& app) override;
    void paint(Bounds bounds, Window& window, App& app) override;

private:
    struct DragSource {
        std::type_index type;
        // Although typed as void, the shared_ptr still destroys the payload as the T it was made
        // from.
        std::shared_ptr<void> payload;
        std::function<AnyElement(Window&, App&)> view;
    };
    struct DropTarget {
        std::type_index type;
        std::function<void(const void*, Window&, App&)> f;
    };
    struct ActionEntry {
        std::type_index type;
        DispatchPhase phase;
        ActionListener f;
    };
    struct MouseDownEntry {
        MouseButton button;
        DispatchPhase phase;
        Listener<MouseDownEvent> f;
    };
    struct MouseUpEntry {
        MouseButton button;
        Listener<MouseUpEvent> f;
    };
    void push_id(Window& window) const;
    bool needs_hitbox() const;
    ScrollHandle scroll_handle(Window& window);

    std::optional<ElementId> id_;
    std::vector<AnyElement> children_;
    std::optional<KeyContext> key_context_;
    // Needs no optional: a default handle has no state and tests false.
    FocusHandle focus_;
    std::string group_;
    StyleRefinement style_;
    // Empty until set; calling an empty std::function throws, so test before use.
    StyleFn hover_, active_;
    std::vector<std::pair<std::string, StyleFn>> group_hover_;
    std::vector<std::pair<std::type_index, StyleFn>> drag_over_;
    bool block_mouse_ = false;
    std::optional<AccessibilityInfo> a11y_;
    std::vector<std::function<void(Bounds, Window&, App&)>> prepaint_hooks_;
    // Holds bubble and capture entries together, in the order they were added.
    std::vector<MouseDownEntry> mouse_down_;
    std::vector<MouseUpEntry> mouse_up_;
    std::vector<Listener<MouseMoveEvent>> mouse_move_;
    std::vector<Listener<ScrollWheelEvent>> scroll_wheel_;
    std::vector<Listener<ClickEvent>> click_;
    std::vector<Listener<MouseDownEvent>> down_out_;
    std::vector<MouseUpEntry> up_out_;
    std::optional<DragSource> drag_;
    std::vector<DropTarget> drops_;
    std::vector<ActionEntry> actions_;
    // Empty unless track_scroll supplied a handle.
    std::optional<ScrollHandle> scroll_;

    // Per frame.
    Style resolved_;
    std::string path_;
    HitboxId hitbox_ = 0;
    LayoutId layout_id_ = 0;
    Point scroll_offset_;
};

// Returns a temporary that the chained setters accept directly. Store the result by value, as in
// Div d = div().flex(), because a reference to the chain's result dangles once the statement ends.
inline Div div() { return Div(); }

}  // namespace platform
