#include "base/text/selection/text_selection_layer.hpp"

#include "base/global_state.hpp"
#include "platform/window.hpp"

namespace selection {

namespace {

// What the layer keeps between frames: the window's selection state.
struct LayerState {
    std::optional<platform::Entity<WindowSelectionState>> state;
};

// Runs once per frame, after the window's update: drops participants that did
// not paint, publishes, and takes the head again when the content under the
// drag moved.
void finish_window_frame(const platform::WeakEntity<WindowSelectionState>& state, std::uint64_t window_id,
                         platform::App& app) {
    ClearHandlers handlers;
    bool follow = false;
    (void)state.update(app, [&](WindowSelectionState& s, WindowSelectionState::Cx& cx) {
        handlers = s.finish_frame(cx.app());
        follow = s.selecting && s.layout_changed;
        s.layout_changed = false;
    });
    dispatch_clear_handlers(std::move(handlers), app);
    if (!follow) return;
    for (platform::Window* w : app.windows()) {
        if (w->id() != window_id) continue;
        (void)state.update(app, [&](WindowSelectionState& s, WindowSelectionState::Cx& cx) {
            s.update_in_window(w->mouse_position(), *w, cx);
        });
        WindowSelectionState::resolve_content_keys(state, app);
        return;
    }
}

}  // namespace

platform::LayoutId TextSelectionLayer::request_layout(platform::Window& window, platform::App&) {
    return window.request_layout(platform::Style{}, {});
}

void TextSelectionLayer::prepaint(platform::Bounds, platform::Window& window, platform::App& app) {
    // Each frame numbers its participants from 1, in paint order.
    base::GlobalState::init(app);
    app.default_global<base::GlobalState>().next_selection_order = 1;
    auto& held = window.element_state<LayerState>(platform::ElementId(ID), [] { return LayerState{}; });
    if (!held.state) held.state = WindowSelectionState::acquire(window);
    app.default_global<SelectionStateRegistry>().states[window.id()] = held.state->downgrade();
    state_ = held.state;
}

void TextSelectionLayer::paint(platform::Bounds, platform::Window& window, platform::App& app) {
    if (!state_) return;
    bool queue = false;
    state_->update(app, [&](WindowSelectionState& s, WindowSelectionState::Cx&) {
        queue = !s.finish_scheduled;
        s.finish_scheduled = true;
    });
    auto weak = state_->downgrade();
    if (queue)
        app.defer([weak, window_id = window.id()](platform::App& a) { finish_window_frame(weak, window_id, a); });
    WindowSelectionState::install_listeners(weak, window);
}

}  // namespace selection
