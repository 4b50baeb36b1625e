#pragma once
// A participant of the window-wide text selection: one piece of read-only text
// (a rich text view, for instance). The participant never decides what is
// selected; the window's selection state gives it snapshots, which it emits to
// its owner as `TextSelectionEvent`s, and calls the owner's callbacks (focus,
// clear, copy, content key) after its own update has ended.
//
// Ownership: the owner keeps a `TextSelectionHandle`, which holds the
// participant entity strongly; the window holds it only weakly. UI thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/text/selection/registration.hpp"
#include "base/text/selection/snapshot.hpp"
#include "platform/app.hpp"
#include "platform/window.hpp"

namespace selection {

using FocusHandler = std::shared_ptr<const std::function<void(platform::Window&, platform::App&)>>;
using ClearHandler = std::shared_ptr<const std::function<void(platform::App&)>>;
using CopyHandler = std::shared_ptr<const std::function<std::string(platform::App&)>>;
using ContentKeyResolver =
    std::shared_ptr<const std::function<std::optional<TextSelectionContentKey>(platform::Point, platform::App&)>>;

class SelectableTextState {
public:
    using Cx = platform::Context<SelectableTextState>;

    const std::optional<TextSelectionSnapshot>& snapshot() const { return snapshot_; }
    // The owner holds a selection made by its own means (a double click, say):
    // it is copied even without a snapshot.
    bool has_local_selection() const { return has_local_selection_; }
    void set_has_local_selection(bool on) { has_local_selection_ = on; }

    const FocusHandler& focus_handler() const { return focus_handler_; }
    const ClearHandler& clear_handler() const { return clear_handler_; }
    const CopyHandler& copy_handler() const { return copy_handler_; }
    const ContentKeyResolver& content_key_resolver() const { return content_key_resolver_; }

    void set_focus_handler(std::function<void(platform::Window&, platform::App&)> f);
    void clear_with(std::function<void(platform::App&)> f);
    void copy_with(std::function<std::string(platform::App&)> f);
    void resolve_content_key_with(std::function<std::optional<TextSelectionContentKey>(platform::Point, platform::App&)> f);

    // Stores and emits the snapshot, only when it differs from the stored one.
    void set_snapshot(std::optional<TextSelectionSnapshot> snapshot, Cx& cx);
    // Calls the focus handler, if any, once the current window update is over.
    void focus(platform::Window& window, Cx& cx);
    // No snapshot, no local selection; emits `Cleared` and an empty snapshot.
    // Returns the clear handler for the caller to run after its update.
    ClearHandler reset(Cx& cx);

private:
    std::optional<TextSelectionSnapshot> snapshot_;
    FocusHandler focus_handler_;
    ClearHandler clear_handler_;
    CopyHandler copy_handler_;
    ContentKeyResolver content_key_resolver_;
    bool has_local_selection_ = false;
};

// The owner's handle of its participant.
class TextSelectionHandle {
public:
    explicit TextSelectionHandle(platform::App& app);

    platform::EntityId id() const { return participant_.id(); }
    const platform::Entity<SelectableTextState>& participant() const { return participant_; }
    std::optional<TextSelectionSnapshot> snapshot(const platform::App& app) const;

    // Reports this frame's geometry to the window's selection; dropped when
    // the window has no selection layer. Called from the owner's paint.
    void register_in_window(TextSelectionRegistration registration, platform::Window& window) const;

    // `f(Owner&, const TextSelectionEvent&, Context<Owner>&)` for every event.
    template <class Owner, class F>
    platform::Subscription subscribe(platform::Context<Owner>& cx, F f) const {
        return cx.template subscribe<TextSelectionEvent>(participant_, std::move(f));
    }
    // Returning false ends the subscription.
    platform::Subscription subscribe(platform::App& app,
                                     std::function<bool(const TextSelectionEvent&, platform::App&)> f) const;

    void copy_with(platform::App& app, std::function<std::string(platform::App&)> f) const;
    void clear_with(platform::App& app, std::function<void(platform::App&)> f) const;
    void set_focus_handler(platform::App& app, std::function<void(platform::Window&, platform::App&)> f) const;
    void resolve_content_key_with(
        platform::App& app, std::function<std::optional<TextSelectionContentKey>(platform::Point, platform::App&)> f) const;
    void set_has_local_selection(platform::App& app, bool on) const;

private:
    platform::Entity<SelectableTextState> participant_;
};

}  // namespace selection
