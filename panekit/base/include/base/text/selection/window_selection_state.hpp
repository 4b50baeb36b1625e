#pragma once
// The window-wide text selection of one window: the anchor and the head, the
// participants registered in the current and the previous frame, the active
// scope (only participants of that scope can be hit or selected), the flags of
// the mouse gesture and a window-level edge auto-scroll.
//
// A selection exists while the gesture has touched text and its two ends
// resolve to different window positions; every participant between them, in
// paint order, receives a snapshot. Participants are reached only through
// events and callbacks: callbacks are cloned out and called after this
// state's update has ended.
//
// Ownership: the window's `TextSelectionLayer` keeps the only strong handle;
// `SelectionStateRegistry` and the table hold weak ones. When the handle is
// released the selection clears itself. UI thread only.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/input/auto_scroll.hpp"
#include "base/text/selection/endpoint.hpp"
#include "base/text/selection/registration.hpp"
#include "base/text/selection/selectable_text_state.hpp"
#include "platform/app.hpp"
#include "platform/window.hpp"

namespace selection {

using ClearHandlers = std::vector<ClearHandler>;

// Calls each handler once, in order, once the current update is over.
void dispatch_clear_handlers(ClearHandlers handlers, platform::App& app);

class WindowSelectionState;

// Window id → the window's selection state.
struct SelectionStateRegistry {
    std::unordered_map<std::uint64_t, platform::WeakEntity<WindowSelectionState>> states;
};

// Window id → a scope activated before the window's state existed.
struct PendingTextSelectionScopes {
    std::unordered_map<std::uint64_t, std::uint64_t> scopes;
};

// The anchor's participant with its current registration.
struct AnchorRegistration {
    platform::Entity<SelectableTextState> participant;
    std::shared_ptr<const TextSelectionRegistration> registration;
};

class WindowSelectionState {
public:
    using Cx = platform::Context<WindowSelectionState>;

    std::optional<SelectionEndpoint> anchor;
    std::optional<SelectionEndpoint> head;
    // The old anchor kept by a shift-click until the press begins.
    std::optional<SelectionEndpoint> pending_anchor;
    // Window-level auto-scroll while dragging; its pointer is where the
    // synthetic wheel events go.
    input::AutoScroll auto_scroll;
    ParticipantTable participants;
    std::uint64_t scope = 0;
    std::uint64_t frame = 0;
    bool selecting = false;
    bool has_range = false;
    bool finish_scheduled = false;
    // The content under the drag moved: the head is taken again at the end of the frame.
    bool layout_changed = false;
    bool press_prepared = false;

    WindowSelectionState(std::uint64_t window_id, std::uint64_t scope) : scope(scope), window_id_(window_id) {}

    // The window's live state, reused, or a new one (taking up a pending scope).
    static platform::Entity<WindowSelectionState> acquire(platform::Window& window);
    static std::optional<platform::Entity<WindowSelectionState>> existing(platform::Window& window);
    std::uint64_t window_id() const { return window_id_; }

    void register_participant(const platform::Entity<SelectableTextState>& participant,
                              std::shared_ptr<const TextSelectionRegistration> registration, platform::App& app);
    void prune_dead_participants();
    // The endpoint a window position makes: the hovered participant (smallest
    // first), else the nearest one above, else the topmost.
    SelectionEndpoint endpoint(platform::Point position, platform::Window& window);
    ClearHandlers clear_state(platform::App& app);
    // End of a frame: drops the participants that did not register in it.
    ClearHandlers finish_frame(platform::App& app);
    void publish_snapshots(platform::App& app);
    // Asks the resolvers of the ends outside the state's update, then stores the keys.
    static void resolve_content_keys(const platform::WeakEntity<WindowSelectionState>& state, platform::App& app);
    std::optional<AnchorRegistration> anchor_registration() const;

    // ---- the mouse gesture
    ClearHandlers prepare_for_mouse_down(bool keep_anchor, platform::App& app);
    void begin_in_window(bool extend, platform::Point position, platform::Window& window, Cx& cx);
    // Moves the head to the position; update_in_window also scrolls at an edge.
    bool move_head(platform::Point position, platform::Window& window, platform::App& app);
    void update_in_window(platform::Point position, platform::Window& window, Cx& cx);
    void end(platform::App& app);
    void stop_anchor_auto_scroll(platform::App& app);
    // The four window listeners of a frame: mouse down, move, up, scroll wheel.
    static void install_listeners(const platform::WeakEntity<WindowSelectionState>& state, platform::Window& window);

private:
    std::optional<TextSelectionSnapshot> snapshot_for(std::uint64_t participant, const TextSelectionRegistration& r,
                                                      const std::optional<std::pair<platform::Point, platform::Point>>& range,
                                                      std::uint64_t anchor_order, std::uint64_t head_order) const;
    // The window positions of anchor and head while the range is active.
    std::optional<std::pair<platform::Point, platform::Point>> active_range() const;
    void publish_to(std::uint64_t participant, platform::App& app);
    // Resets every live participant in paint order; returns their clear handlers.
    ClearHandlers reset_participants(platform::App& app);

    std::uint64_t window_id_;
    platform::Subscription activation_;
    platform::Subscription release_;
};

}  // namespace selection
