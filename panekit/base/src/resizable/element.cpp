/*
 * Lays out a row or column of panels with draggable handles between them and feeds layout and
 * pointer events into a ResizableState. The group matches the state to its panel count first, then
 * renders each panel from the size recorded there. During prepaint the container and the panels
 * report their real bounds back to the state. Pressing a handle starts a drag, and listeners
 * installed by the group move and end it wherever the pointer goes. State changes made here go
 * through update_state, which notifies only when something changed.
 */
#include "base/resizable_element.hpp"

#include "base/theme.hpp"
#include "platform/canvas.hpp"
#include "platform/window.hpp"

namespace resizable {

using platform::AnyElement;
using platform::App;
using platform::Div;
using platform::Entity;
using platform::Window;

namespace {

// f returns whether it changed the state. Prepaint callbacks rely on this: a notify on every call
// would redraw the window without end.
void update_state(const Entity<ResizableState>& state, App& app, const std::function<bool(ResizableState&)>& f) {
    state.update(app, [&](ResizableState& s, platform::Context<ResizableState>& cx) {
        if (f(s)) cx.notify();
    });
}

// The thin line on the boundary before panel `ix`; dragging it resizes panel ix − 1.
AnyElement resize_handle(std::size_t ix, Axis axis, const Entity<ResizableState>& state,
                         const std::shared_ptr<HandleRenderer>& renderer, Window& window, App& app) {
    // The handle is numbered after the panel it resizes, so ix must be at least 1; at 0 the
    // subtraction would wrap around.
    platform::ElementId id("resizable-handle", ix - 1);
    // The pressed flag is kept by the window, since the handle itself is rebuilt each frame.
    // Sharing the pointer lets the event closures change what the next frame reads.
    auto pressed = window.element_state_at<std::shared_ptr<bool>>(window.element_path() + "/" + id.key() + "/pressed",
                                                                  [] { return std::make_shared<bool>(false); });
    bool horizontal = axis == Axis::Horizontal;
    std::optional<AnyElement> drawn;
    if (renderer) drawn = (*renderer)(axis, *pressed, window, app);
    // A custom renderer may decline by returning nothing, and then the themed line is drawn.
    if (!drawn) {
        const base::Theme theme = base::Theme::global(app);
        base::Hsla color = *pressed ? theme.resize_handle_active() : theme.resize_handle();
        Div line = platform::div().bg(color);
        line = horizontal ? std::move(line).w(platform::px(1)).h(platform::percent(100))
                          : std::move(line).h(platform::px(1)).w(platform::percent(100));
        drawn = AnyElement(std::move(line));
    }
    Div handle = platform::div().id(id).absolute().flex_shrink(0).cursor(
        horizontal ? platform::CursorStyle::resize_left_right : platform::CursorStyle::resize_up_down);
    handle = std::move(handle).style([&](platform::StyleRefinement& s) {
        if (horizontal) {
            // The offset of -4 and the padding of 4 cancel out, so the line sits at 0, on the
            // panel's leading edge, while the padding leaves 4 pixels on each side to grab.
            s.left = platform::px(-4);
            s.top = platform::px(0);
            s.width = platform::px(1);
            s.height = platform::percent(100);
            s.padding_left = s.padding_right = platform::px(4);
        } else {
            s.top = platform::px(-4);
            s.left = platform::px(0);
            s.height = platform::px(1);
            s.width = platform::percent(100);
            s.padding_top = s.padding_bottom = platform::px(4);
        }
    });
    std::size_t panel = ix - 1;
    return AnyElement(std::move(handle)
                          .on_mouse_down(platform::MouseButton::left,
                                         [state, pressed, panel](const platform::MouseDownEvent&, Window& w, App& a) {
                                             // Stops the press here, so elements around the handle
                                             // do not react to it as well.
                                             w.stop_propagation();
                                             *pressed = true;
                                             update_state(state, a, [&](ResizableState& s) {
                                                 // Only records which panel is dragged; sizes change
                                                 // later, when the group's move listener calls
                                                 // drag_move.
                                                 s.start_drag(panel);
                                                 return true;
                                             });
                                             // Redraws so that the handle shows its pressed look
                                             // at once.
                                             w.refresh();
                                         })
                          .child(platform::canvas(nullptr,
                                                  [pressed](platform::Bounds, Window& w, App&) {
                                                      // Listens on the window and not on the handle,
                                                      // because the button is often released after the
                                                      // pointer has left the thin line. Painting installs
                                                      // it anew for the frame.
                                                      w.on_mouse_event<platform::MouseUpEvent>(
                                                          [pressed](const platform::MouseUpEvent&, platform::DispatchPhase ph,
                                                                    Window& win, App&) {
                                                              // The listener is called per dispatch phase and for
                                                              // releases that have nothing to do with this handle;
                                                              // it acts once, and only if this one was pressed.
                                                              if (ph != platform::DispatchPhase::bubble || !*pressed) return;
                                                              *pressed = false;
                                                              win.refresh();
                                                          });
                                                  }))
                          .child(std::move(*drawn)));
}

}  // namespace

AnyElement ResizablePanel::render(std::size_t ix, Axis axis, const Entity<ResizableState>& state,
                                  const std::shared_ptr<HandleRenderer>& handle_renderer, Window& window, App& app) && {
    platform::ElementId id("resizable-panel", ix);
    // A hidden panel still takes up its index, so later panels keep matching their entries in the
    // state. It has no handle and reports no bounds.
    if (!visible_) return AnyElement(platform::div().id(id));
    const ResizableState& s = state.read(app);
    // Holds as long as the group has called sync_panels_count before rendering its panels.
    if (ix >= s.panels.size()) platform::fatal("BUG: The `index` of ResizablePanel should be one of in `state`.");
    bool horizontal = axis == Axis::Horizontal;
    platform::StyleRefinement base;
    base.display = platform::Display::flex;
    base.flex_grow = 1;
    base.width = platform::percent(100);
    base.height = platform::percent(100);
    base.position = platform::Position::relative;
    // The order sets the priority: defaults first, then the caller's own style over them, then the
    // size range and flex values, which the caller's style cannot override.
    base.refine(div_.style());
    if (horizontal) {
        base.min_width = platform::px(size_range_.min);
        base.max_width = platform::px(size_range_.max);
    } else {
        base.min_height = platform::px(size_range_.min);
        base.max_height = platform::px(size_range_.max);
    }
    // A size recorded by measuring or dragging takes precedence over the initial size.
    PanelFlex flex = panel_flex(initial_size_, s.panels[ix].size, size_range_);
    if (flex.basis) base.flex_basis = platform::px(*flex.basis);
    if (flex.grow) base.flex_grow = *flex.grow;
    base.flex_shrink = flex.shrink;
    div_.style() = base;
    // Copied for the callback, which runs during prepaint, after this panel object has been
    // consumed.
    SizeRange range = size_range_;
    Div panel = std::move(div_).id(id).on_prepaint([state, ix, range](platform::Bounds b, Window&, App& a) {
        update_state(state, a, [&](ResizableState& st) { return st.panel_prepaint(ix, b, range); });
    });
    // The first panel has no boundary before it. The handle is a child of the panel, whose
    // relative position is what its offset of -4 counts from.
    if (ix > 0) panel = std::move(panel).child(resize_handle(ix, axis, state, handle_renderer, window, app));
    return AnyElement(std::move(panel));
}

AnyElement ResizablePanelGroup::render(Window& window, App& app) && {
    // An owner's state is used if given; otherwise the window keeps one under the element's path,
    // so sizes survive rebuilding the group.
    Entity<ResizableState> state =
        state_ ? *state_
               : window.element_state_at<Entity<ResizableState>>(
                     window.element_path() + "/" + id_.key() + "/resizable-state",
                     [&] { return app.new_entity<ResizableState>([](platform::Context<ResizableState>&) { return ResizableState{}; }); });
    window.record_view(state.id());
    Axis axis = axis_;
    // Must come before the panels render: each one looks up its index in the state and aborts if
    // the entry is missing.
    update_state(state, app, [&](ResizableState& s) { return s.sync_panels_count(axis, panels_.size()); });

    bool horizontal = axis == Axis::Horizontal;
    Div container = platform::div().id(id_).size_full();
    container = horizontal ? std::move(container).flex_row().items(platform::Align::center) : std::move(container).flex_col();
    // size_ sets the extent across the axis: the height of a row or the width of a column.
    if (size_) container = horizontal ? std::move(container).h(platform::px(*size_)) : std::move(container).w(platform::px(*size_));
    // A changed container length rescales the panels in proportion, through container_prepaint.
    container = std::move(container).on_prepaint([state](platform::Bounds b, Window&, App& a) {
        update_state(state, a, [&](ResizableState& s) { return s.container_prepaint(b); });
    });
    for (std::size_t i = 0; i < panels_.size(); ++i)
        container = std::move(container).child(std::move(panels_[i]).render(i, axis, state, renderer_, window, app));

    auto on_resize = on_resize_;
    // Draws nothing: installs the pointer listeners of a drag under way.
    auto listeners = [state, on_resize](platform::Bounds, Window& w, App&) {
        w.on_mouse_event<platform::MouseMoveEvent>(
            [state](const platform::MouseMoveEvent& e, platform::DispatchPhase ph, Window& win, App& a) {
                // Moves arrive all the time, so those outside a drag are dropped before they cost
                // an update or a redraw.
                if (ph != platform::DispatchPhase::bubble || !state.read(a).resizing) return;
                // The position is passed on as it is; drag_move turns it into a size using the
                // dragged panel's bounds.
                update_state(state, a, [&](ResizableState& s) { return s.drag_move(e.position); });
                win.refresh();
            });
        w.on_mouse_event<platform::MouseUpEvent>(
            [state, on_resize](const platform::MouseUpEvent&, platform::DispatchPhase ph, Window& win, App& a) {
                if (ph != platform::DispatchPhase::bubble) return;
                bool ended = false;
                // drag_end is true only for the release that ends a drag, so other releases in the
                // window emit nothing.
                update_state(state, a, [&](ResizableState& s) { return ended = s.drag_end(); });
                if (!ended) return;
                // Sent after the update has returned, so listeners and the callback see the
                // finished sizes and do not run inside it.
                a.emit(state.id(), ResizeFinished{});
                if (on_resize) (*on_resize)(state, win, a);
                win.refresh();
            });
    };
    // Absolute positioning takes the canvas out of the flex flow, so it uses no room among the
    // panels.
    container = std::move(container).child(
        platform::canvas(nullptr, listeners).style([](platform::StyleRefinement& s) { s.position = platform::Position::absolute; }));
    return AnyElement(std::move(container));
}

}  // namespace resizable
