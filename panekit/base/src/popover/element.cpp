/*
 * Ties a popover's open state to its trigger and its floating content. The state lives in the
 * window under the element's path, so it survives from one frame to the next while the element is
 * rebuilt. Rendering copies the current settings into that state, applies an open value given by
 * the owner, and then hands trigger and content to popup::Popup. Presses and Confirm on the
 * trigger go through toggle; Cancel, outside presses and DismissEvent go through dismiss.
 */
#include "base/popover_element.hpp"

#include "base/actions.hpp"
#include "base/button_elements.hpp"
#include "platform/window.hpp"

namespace base {

using platform::AnyElement;
using platform::App;
using platform::Entity;
using platform::Window;
using ::popover::PopoverState;

namespace {

// Holds the state and its dismiss subscription together, so both last as long as the window keeps
// the slot.
struct PopoverSlot {
    Entity<PopoverState> state;
    platform::Subscription dismiss;
};

// Opens a closed popover or closes an open one, and redraws.
// `only_if_open`: act only while the state is still as the frame saw it.
void toggle(const Entity<PopoverState>& state, std::optional<bool> only_if_open, Window& w, App& app) {
    state.update(app, [&](PopoverState& s, platform::Context<PopoverState>& cx) {
        // One press can reach both the outside-press handler and the trigger. If the first has
        // already closed the popover, the frame's value of true no longer matches and the trigger
        // does not open it again.
        if (only_if_open && s.open != *only_if_open) return;
        if (s.transition_to(!s.open, true, Popover::focus_ops(w), app)) cx.notify();
    });
    w.refresh();
}

// Takes a weak handle, so handlers that may be left over do not keep the state alive.
void dismiss(const platform::WeakEntity<PopoverState>& weak, Window& w, App& app) {
    (void)weak.update(app, [&](PopoverState& s, platform::Context<PopoverState>& cx) {
        if (s.dismiss(Popover::focus_ops(w), app)) cx.notify();
    });
    w.refresh();
}

}  // namespace

// Gives PopoverState its focus operations without a dependency on Window. The closures refer to
// the window, so they must not be kept beyond its lifetime.
popover::FocusOps Popover::focus_ops(Window& window) {
    ::popover::FocusOps ops;
    ops.focused = [&window] { return window.focused_handle(); };
    ops.focus = [&window](const platform::FocusHandle& h) { window.focus(h); };
    ops.contains_focused = [&window](const platform::FocusHandle& h) { return h.contains_focused(window); };
    return ops;
}

Entity<PopoverState> Popover::state_for(const platform::ElementId& id, bool default_open, Window& window, App& app) {
    // The builder runs only when the window has no slot under this key, so default_open matters
    // just for the first frame of an element.
    auto& slot = window.element_state_at<std::shared_ptr<PopoverSlot>>(
        window.element_path() + "/" + id.key() + "/popover-state", [&] {
            auto state = app.new_entity<PopoverState>(
                [&](platform::Context<PopoverState>&) { return PopoverState(window.focus_handle(), default_open); });
            // A strong handle in the callback would let the state's own subscription keep it
            // alive.
            auto weak = state.downgrade();
            Window* w = &window;  // the window owns the slot, so it outlives the subscription
            auto sub = app.subscribe<DismissEvent>(state.id(), [weak, w](const DismissEvent&, App& a) {
                dismiss(weak, *w, a);
                return true;
            });
            return std::make_shared<PopoverSlot>(PopoverSlot{state, std::move(sub)});
        });
    window.record_view(slot->state.id());
    return slot->state;
}

AnyElement Popover::render(Window& window, App& app) && {
    Entity<PopoverState> state = state_for(id_, default_open_, window, app);
    state.update(app, [&](PopoverState& s, platform::Context<PopoverState>& cx) {
        // The handle and the callback are renewed on each render and must be set before the
        // transition below, which may focus that handle.
        s.tracked_focus_handle = track_focus_;
        if (on_open_change_) {
            Window* w = &window;
            s.on_open_change = [f = on_open_change_, w, &app](bool open) { (*f)(open, *w, app); };
        } else {
            s.on_open_change = nullptr;
        }
        // An open value set by the owner wins over the stored one. It is applied with emit false,
        // so the owner is not told of its own change.
        if (open_ && s.transition_to(*open_, false, focus_ops(window), app)) cx.notify();
    });
    // Read after the update, so trigger and content see the state as it now stands.
    bool open = state.read(app).open;
    // With no trigger there is nothing to anchor to, so even an open popover draws only an empty
    // element.
    if (!trigger_) return AnyElement(platform::div().id("empty"));

    popup::Popup p(id_, trigger_(open, window, app));
    p = std::move(p).anchor(anchor_);
    platform::Div& wrapper = p.wrapper();
    wrapper = std::move(wrapper)
                  .key_context("Popover")
                  .on_action<ui::Confirm>([state](const ui::Confirm&, Window& w, App& a) {
                      // A key press acts on the current state, whatever the frame saw.
                      toggle(state, std::nullopt, w, a);
                  })
                  .on_mouse_down(mouse_button_, [state, open](const platform::MouseDownEvent&, Window& w, App& a) {
                      // Keeps the press from also reaching handlers of elements around the
                      // popover.
                      w.stop_propagation();
                      toggle(state, open, w, a);
                  });
    if (open) {
        // The content's handlers hold the state weakly; it can go away before they are dropped.
        auto weak = state.downgrade();
        platform::AccessibilityInfo info;
        info.role = role_name(Role::Dialog);
        platform::Div content = platform::div()
                                    .id("content")
                                    .accessibility(info)
                                    .block_mouse()
                                    .track_focus(state.read(app).focus_handle)
                                    .key_context("Popover")
                                    .on_action<ui::Cancel>([weak](const ui::Cancel&, Window& w, App& a) { dismiss(weak, w, a); });
        if (content_)
            content = std::move(content).child(state.update(
                app, [&](PopoverState& s, platform::Context<PopoverState>& cx) { return content_(s, window, cx); }));
        if (dismiss_outside_)
            content = std::move(content).on_mouse_down_out(
                [weak](const platform::MouseDownEvent&, Window& w, App& a) { dismiss(weak, w, a); });
        p = std::move(p).content(AnyElement(std::move(content)));
    }
    return std::move(p).render(window, app);
}

}  // namespace base
