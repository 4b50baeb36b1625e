/*
 * Keeps one participant's side of the window selection: its last snapshot, its local-selection
 * flag and the owner's callbacks. The window state pushes changes in through set_snapshot and
 * reset, which pass them on as events, while the handle's methods forward the owner's calls into
 * the participant entity. Callbacks sit behind shared pointers to const, so other code can collect
 * them during an update and run them after it.
 */
#include "base/text/selection/selectable_text_state.hpp"

#include "base/text/selection/window_selection_state.hpp"

namespace selection {

// An empty function becomes a null pointer, so testing the pointer is enough before a call; an
// empty std::function behind a valid pointer would throw when called. The other setters follow the
// same rule.
void SelectableTextState::set_focus_handler(std::function<void(platform::Window&, platform::App&)> f) {
    focus_handler_ = f ? std::make_shared<const std::function<void(platform::Window&, platform::App&)>>(std::move(f))
                       : nullptr;
}

void SelectableTextState::clear_with(std::function<void(platform::App&)> f) {
    clear_handler_ = f ? std::make_shared<const std::function<void(platform::App&)>>(std::move(f)) : nullptr;
}

void SelectableTextState::copy_with(std::function<std::string(platform::App&)> f) {
    copy_handler_ = f ? std::make_shared<const std::function<std::string(platform::App&)>>(std::move(f)) : nullptr;
}

void SelectableTextState::resolve_content_key_with(
    std::function<std::optional<TextSelectionContentKey>(platform::Point, platform::App&)> f) {
    using Fn = std::function<std::optional<TextSelectionContentKey>(platform::Point, platform::App&)>;
    content_key_resolver_ = f ? std::make_shared<const Fn>(std::move(f)) : nullptr;
}

void SelectableTextState::set_snapshot(std::optional<TextSelectionSnapshot> snapshot, Cx& cx) {
    // The window state publishes to its participants on each head move; this test keeps those
    // whose snapshot did not change from emitting an event each time.
    if (snapshot == snapshot_) return;
    snapshot_ = snapshot;
    cx.emit(TextSelectionEvent::of_snapshot(std::move(snapshot)));
}

void SelectableTextState::focus(platform::Window& window, Cx& cx) {
    if (!focus_handler_) return;
    // The gesture calls this from inside updates of the window state and of this participant, so
    // the handler waits until they are over. The window is looked up again by id, and if it has
    // closed by then nothing runs.
    cx.app().defer([handler = focus_handler_, window_id = window.id()](platform::App& app) {
        for (platform::Window* w : app.windows())
            if (w->id() == window_id) (*handler)(*w, app);
    });
}

// Emits both events even if no snapshot was set, unlike set_snapshot. The clear handler is
// returned, not called, because the caller is still inside the window state's update.
ClearHandler SelectableTextState::reset(Cx& cx) {
    snapshot_.reset();
    has_local_selection_ = false;
    cx.emit(TextSelectionEvent::cleared());
    cx.emit(TextSelectionEvent::of_snapshot(std::nullopt));
    return clear_handler_;
}

// ---- the owner's handle

TextSelectionHandle::TextSelectionHandle(platform::App& app)
    : participant_(app.new_entity<SelectableTextState>([](SelectableTextState::Cx&) { return SelectableTextState{}; })) {}

std::optional<TextSelectionSnapshot> TextSelectionHandle::snapshot(const platform::App& app) const {
    return participant_.read(app).snapshot();
}

void TextSelectionHandle::register_in_window(TextSelectionRegistration registration, platform::Window& window) const {
    auto state = WindowSelectionState::existing(window);
    if (!state) return;
    // Shared so that an AnchorRegistration handed out earlier stays readable after a later paint
    // replaces the map entry.
    auto shared = std::make_shared<const TextSelectionRegistration>(std::move(registration));
    (void)state->downgrade().update(window.app(), [&](WindowSelectionState& s, WindowSelectionState::Cx& cx) {
        s.register_participant(participant_, std::move(shared), cx.app());
    });
}

platform::Subscription TextSelectionHandle::subscribe(
    platform::App& app, std::function<bool(const TextSelectionEvent&, platform::App&)> f) const {
    return app.subscribe<TextSelectionEvent>(participant_.id(), std::move(f));
}

void TextSelectionHandle::copy_with(platform::App& app, std::function<std::string(platform::App&)> f) const {
    participant_.update(app, [&](SelectableTextState& s, SelectableTextState::Cx&) { s.copy_with(std::move(f)); });
}

void TextSelectionHandle::clear_with(platform::App& app, std::function<void(platform::App&)> f) const {
    participant_.update(app, [&](SelectableTextState& s, SelectableTextState::Cx&) { s.clear_with(std::move(f)); });
}

void TextSelectionHandle::set_focus_handler(platform::App& app,
                                            std::function<void(platform::Window&, platform::App&)> f) const {
    participant_.update(app,
                        [&](SelectableTextState& s, SelectableTextState::Cx&) { s.set_focus_handler(std::move(f)); });
}

void TextSelectionHandle::resolve_content_key_with(
    platform::App& app,
    std::function<std::optional<TextSelectionContentKey>(platform::Point, platform::App&)> f) const {
    participant_.update(app, [&](SelectableTextState& s, SelectableTextState::Cx&) {
        s.resolve_content_key_with(std::move(f));
    });
}

void TextSelectionHandle::set_has_local_selection(platform::App& app, bool on) const {
    participant_.update(app, [&](SelectableTextState& s, SelectableTextState::Cx&) { s.set_has_local_selection(on); });
}

}  // namespace selection
