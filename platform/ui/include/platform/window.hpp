#pragma once

// A window: draws frames of an element tree, keeps the last frame's scene,
// hitboxes, dispatch tree and keyed element state, and dispatches input to
// them. Without a backend it is headless: tests size it, draw frames, feed it
// simulated keystrokes, text, input-method composition and mouse events, and
// query bounds, focus, cursor styles and the recorded scene.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/action.hpp"
#include "platform/app.hpp"
#include "platform/element.hpp"
#include "platform/events.hpp"
#include "platform/focus.hpp"
#include "platform/input_handler.hpp"
#include "platform/key_context.hpp"
#include "platform/keymap.hpp"
#include "platform/keystroke.hpp"
#include "platform/layout.hpp"
#include "platform/scene.hpp"
#include "platform/style.hpp"
#include "platform/window_decorations.hpp"

namespace platform {

struct WindowOptions {
    Point origin;  // on the screen
    Size size{800, 600};
    bool fullscreen = false;
    float scale_factor = 1;
    float rem_size = 16;
    std::string title;
    std::optional<Size> min_size;
};

using HitboxId = std::uint64_t;
// Unique among the windows of one App, never reused.
using WindowId = std::uint64_t;

struct Hitbox {
    HitboxId id = 0;
    Bounds bounds;
    bool blocking = false;  // hides the hover of every hitbox under it
    std::string key;        // the element path that inserted it
};

// Accessibility metadata an element records each frame: what assistive
// technology is shown of it (and what tests query).
struct AccessibilityInfo {
    std::string role;  // "text-input", "list", "list-item", "tooltip", "button" …
    std::string label;
    std::string value;
    std::string placeholder;
    std::vector<std::string> states;  // "selected", "disabled", "checked" …
    std::optional<std::size_t> position_in_set;
    std::optional<std::size_t> set_size;
    // Parts drawn without elements of their own (a canvas's nodes, a menu
    // model's items): children of this element in the accessible tree.
    std::vector<AccessibilityInfo> items;
    // Pressing the element dispatches this action along the focus path
    // instead of clicking the element's middle.
    std::shared_ptr<const Action> action;
    // For items: where they are drawn, in window coordinates.
    std::optional<Bounds> bounds;
};

// One element's record in the last frame, in paint order (a parent before
// its children). Valid until the next frame.
struct AccessibleElement {
    const std::string* path = nullptr;
    const AccessibilityInfo* info = nullptr;
    std::optional<FocusId> focus;  // the focus handle the element tracks
};

using ActionListener = std::function<void(const Action&, Window&, App&)>;

class Window {
public:
    using RootFn = std::function<AnyElement(Window&, App&)>;
    Window(App& app, WindowOptions options, RootFn root);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    App& app() { return app_; }
    // Unique among the windows of the app, never reused; keys per-window globals.
    WindowId id() const { return id_; }
    const std::string& title() const { return options_.title; }
    void set_title(std::string title) { options_.title = std::move(title); }

    // ---- geometry
    Size viewport_size() const { return options_.size; }
    void resize(Size size);
    // Screen bounds; a change (move, resize, full screen) runs the bounds observers.
    Bounds window_bounds() const { return {options_.origin, options_.size}; }
    void set_window_bounds(Bounds b);
    bool is_fullscreen() const { return options_.fullscreen; }
    void toggle_fullscreen();
    Subscription observe_bounds(std::function<void(Window&, App&)> f);
    float scale_factor() const { return options_.scale_factor; }
    float rem_size() const { return options_.rem_size; }
    void set_rem_size(float rem);

    // ---- frame decorations
    // Server-side unless the backend (or a test) says otherwise; a change redraws.
    Decorations window_decorations() const { return decorations_; }
    void set_window_decorations(Decorations decorations);
    // With client-side decorations: the room around the content kept for the
    // drawn shadow, so the backend can leave it out of the input region.
    void set_client_inset(float inset) { client_inset_ = inset; }
    std::optional<float> client_inset() const { return client_inset_; }
    // Asks for an interactive resize from `edge`. The window manager carries it
    // out where it can; every request is recorded for tests.
    void start_window_resize(ResizeEdge edge) { resize_requests_.push_back(edge); }
    const std::vector<ResizeEdge>& resize_requests() const { return resize_requests_; }

    // ---- frames
    void draw();
    // Marks the window for another frame (notify of a drawn view does this).
    void refresh() {
        dirty_ = true;
        changed_ = true;
        live_only_ = false;
    }
    // Animations ask for the next frame, which is due when time moves on: on
    // screen at the next tick, under a test clock when the clock is advanced.
    void request_animation_frame() {
        dirty_ = true;
        live_only_ = false;
    }
    bool is_dirty() const { return dirty_; }
    // Draws while dirty, at most `max_frames`; returns the frames drawn. For
    // tests, whose clock moves only when they move it: a window asking only for
    // an animation's next frame is drawn until a frame repeats the one before
    // (the same display list and element bounds), since then the animation
    // waits for the clock (see `waits_for_clock`).
    int run_until_settled(int max_frames = 16);
    // Dirty only for an animation's next frame, whose last frame at the
    // clock's present instant repeated the one before.
    bool waits_for_clock() const;
    std::uint64_t frame_count() const { return frames_; }
    const Scene& scene() const { return scene_; }

    // ---- parts of a frame painted again on their own
    // A few primitives that change while nothing else does (a text cursor
    // blinking, or gliding to its new place) are handed to a painter that can
    // paint them again without the frame. A frame asked for only by such
    // painters (one wants its next step, or an entity it follows notified)
    // keeps the last frame's scene, layout, hitboxes and dispatch tree and
    // runs only the painters, each putting its primitives where its last ones
    // were in paint order, under the clip and opacity they were recorded with.
    // Any other reason for a frame (`refresh`, an animation frame, a notify of
    // a drawn view, input that changes something) draws the whole frame, whose
    // elements hand over their parts afresh. So a painter may rely on all it
    // read while the whole frame was drawn, but for the entities it follows.
    //
    // A painter appends its primitives to `out` and returns whether it wants
    // another frame (its animation goes on).
    using LivePainter = std::function<bool(Window&, App&, std::vector<Primitive>& out)>;
    // Called while painting: inserts `primitives`, this frame's, and keeps
    // `repaint` for the frames that follow until the next whole one.
    // `wants_next` asks for such a frame, as does a notify of an entity in `follows`.
    void paint_live(std::vector<Primitive> primitives, LivePainter repaint, std::vector<EntityId> follows,
                    bool wants_next);
    // Asks for a frame that only runs the live painters; a window that needs a
    // frame for another reason draws whole.
    void request_live_frame();
    // Off: every frame is drawn whole, the painters' steps and followed
    // entities asking for whole frames (for tests that compare the two).
    void set_live_frames(bool on);
    // How many of the frames drawn ran only the live painters.
    std::uint64_t live_frame_count() const { return live_frames_; }

    // ---- used by elements while drawing
    LayoutId request_layout(const Style& style, std::vector<LayoutId> children);
    LayoutId request_measured_layout(const Style& style, MeasureFn measure);
    void compute_layout(LayoutId root, Size available, Point origin);
    Bounds layout_bounds(LayoutId id) const;
    Size layout_content_size(LayoutId id) const { return layout_.content_size(id); }
    void push_element_offset(Point offset) { offsets_.push_back(element_offset() + offset); }
    void pop_element_offset() { offsets_.pop_back(); }
    Point element_offset() const { return offsets_.empty() ? Point{} : offsets_.back(); }

    // The id path: explicit ids, and the position of unnamed children.
    void push_element_id(const ElementId& id);
    void push_anonymous_child();
    void pop_element_id();
    const std::string& element_path() const { return id_path_.back().path; }

    // State kept under `id` (under the current path) while that id is drawn in
    // consecutive frames; `init()` makes it the first time.
    template <class S, class Init>
    S& element_state(const ElementId& id, Init&& init) {
        return element_state_at<S>(element_path() + "/" + id.key(), std::forward<Init>(init));
    }
    template <class S, class Init>
    S& element_state_at(const std::string& key, Init&& init) {
        auto slot = take_state(key, typeid(S));
        if (!slot) slot = std::make_shared<S>(init());
        auto* out = static_cast<S*>(slot.get());
        next_states_[key] = {typeid(S), std::move(slot)};
        return *out;
    }
    bool has_element_state(const std::string& key) const;

    const TextStyle& text_style() const { return text_styles_.back(); }
    void push_text_style(const TextStyleRefinement& refinement);
    void pop_text_style() { text_styles_.pop_back(); }

    Scene& paint_scene() { return scene_; }
    void paint_quad(const Quad& quad) { scene_.insert(quad); }
    void push_content_mask(Bounds mask) { scene_.push_mask(mask); masks_.push_back(scene_.current_mask()); }
    void pop_content_mask() { scene_.pop_mask(); masks_.pop_back(); }
    // The clip in force while drawing: the innermost content mask, else the whole window.
    Bounds content_mask() const;

    // Hitboxes are inserted in prepaint; the last inserted is on top.
    HitboxId insert_hitbox(Bounds bounds, bool blocking = false);
    bool is_hitbox_hovered(HitboxId id) const;
    // Whether `point` lies within the hitbox's bounds (as cut by its content
    // mask), whatever lies on top of it: a press on a child that blocks the
    // mouse is still a press inside its parent.
    bool hitbox_contains(HitboxId id, Point point) const;
    // Whether the element at `key` had a hovered hitbox in the last frame.
    bool was_hovered(const std::string& key) const { return hovered_keys_.count(key) > 0; }
    bool is_pressed(const std::string& key) const { return pressed_keys_.count(key) > 0; }
    void set_group_hitbox(const std::string& group, HitboxId id) { next_groups_[group] = id; }
    bool was_group_hovered(const std::string& group) const { return hovered_groups_.count(group) > 0; }
    void set_cursor_style(CursorStyle style, HitboxId hitbox) { next_cursors_.push_back({hitbox, style}); }

    // Window-level mouse listeners for this frame (registered in paint), run
    // in paint order in the capture phase and in reverse in the bubble phase.
    template <class E>
    void on_mouse_event(std::function<void(const E&, DispatchPhase, Window&, App&)> f) {
        mouse_listeners_.push_back({typeid(E), [f = std::move(f)](const void* e, DispatchPhase p, Window& w, App& a) {
                                        f(*static_cast<const E*>(e), p, w, a);
                                    }});
    }
    void stop_propagation() { propagate_event_ = false; }

    // Painted after the main tree in priority order (higher later, on top) and hit-tested first.
    void defer_draw(AnyElement element, int priority);

    // ---- dispatch tree (built in paint)
    void begin_dispatch_node(const KeyContext* context, const FocusHandle* focus);
    void end_dispatch_node();
    void on_action(std::type_index type, ActionListener listener, DispatchPhase phase = DispatchPhase::bubble);
    // Registers the input handler of `focus` for this frame, used when it is focused.
    void handle_input(const FocusHandle& focus, std::shared_ptr<InputHandler> handler);
    void record_bounds(Bounds bounds);
    // `focus`: the handle the recording element tracks.
    void record_accessibility(AccessibilityInfo info, std::optional<FocusId> focus = std::nullopt);
    // Whether frames build what an accessibility tree needs beyond the
    // records (a text input's whole text, where each input handler sits); on
    // unless switched off (the desktop backend switches it on only while
    // assistive technology is there).
    bool records_accessibility() const { return records_accessibility_; }
    void set_records_accessibility(bool on) { records_accessibility_ = on; }

    // ---- focus
    FocusHandle focus_handle() { return FocusHandle(app_); }
    void focus(const FocusHandle& handle);
    void blur();
    std::optional<FocusId> focused() const { return focused_; }
    // The handle of the focused element, when the last frame drew it.
    std::optional<FocusHandle> focused_handle() const;
    bool is_focused(FocusId id) const { return focused_ && *focused_ == id; }
    bool contains_focused(FocusId id) const;
    void focus_next();
    void focus_prev();
    Subscription on_focus(const FocusHandle& handle, std::function<void(Window&, App&)> f);
    Subscription on_blur(const FocusHandle& handle, std::function<void(Window&, App&)> f);
    // Called after a frame that no longer draws the focused element although
    // the frame before drew it (its panel was hidden or closed), unless the
    // focus moved meanwhile: the owner gives the focus to what should have
    // it. Without a listener the focus stays, and keys go to the root.
    Subscription on_focus_left_tree(std::function<void(Window&, App&)> f);
    void activate();
    void deactivate();
    bool is_active() const { return active_; }
    Subscription observe_activation(std::function<void(Window&, App&)> f);

    // ---- keys and actions
    // Interceptors, then bindings on the focus path, then typing into the focused input.
    // A pending chord whose keys are bound on their own runs that binding when
    // no key follows within `chord_timeout`, or when Return ends it; any other
    // key that breaks it off runs that binding and is then taken on its own.
    bool dispatch_keystroke(const Keystroke& keystroke);
    static constexpr Duration chord_timeout = std::chrono::milliseconds(1000);
    // Dispatches the action along the focus path, then to app-level handlers.
    bool dispatch_action(const Action& action);
    const std::vector<Keystroke>& pending_keystrokes() const { return pending_; }
    Subscription observe_pending_input(std::function<void(Window&, App&)> f);
    // The key contexts from the root to the focused element.
    std::vector<KeyContext> context_path() const;
    // The key contexts from the root to the element of `focus` as drawn in the
    // last frame (to the root alone when it was not drawn).
    std::vector<KeyContext> context_path_of(FocusId focus) const;

    // ---- pointer
    void dispatch_mouse_down(const MouseDownEvent& e);
    void dispatch_mouse_up(const MouseUpEvent& e);
    void dispatch_mouse_move(const MouseMoveEvent& e);
    void dispatch_scroll_wheel(const ScrollWheelEvent& e);
    Point mouse_position() const { return mouse_; }
    Modifiers modifiers() const { return modifiers_; }
    // The cursor the topmost hovered hitbox asked for at `point` (arrow if none).
    CursorStyle cursor_style_at(Point point) const;

    // ---- drag and drop with a typed payload
    struct ActiveDrag {
        std::type_index type = typeid(void);
        std::shared_ptr<void> payload;
        std::function<AnyElement(Window&, App&)> view;
        Point cursor_offset;
    };
    void start_drag(ActiveDrag drag) { active_drag_ = std::move(drag); refresh(); }
    bool has_active_drag() const { return active_drag_.has_value(); }
    template <class T>
    const T* active_drag() const {
        return active_drag_ && active_drag_->type == typeid(T) ? static_cast<const T*>(active_drag_->payload.get()) : nullptr;
    }
    const std::optional<ActiveDrag>& active_drag_state() const { return active_drag_; }
    // Mouse-down positions of elements waiting for their click or drag.
    std::map<std::string, MouseDownEvent>& pending_presses() { return pending_presses_; }

    // ---- simulation (headless tests)
    // Parses "ctrl-c ctrl-x D" and dispatches each keystroke, then draws.
    void simulate_keystrokes(std::string_view keystrokes);
    void simulate_input(std::string_view text);
    void simulate_ime_compose(std::string_view text, std::optional<Utf16Range> selected = std::nullopt);
    void simulate_ime_commit(std::string_view text);
    void simulate_mouse_move(Point p, std::optional<MouseButton> pressed = std::nullopt, Modifiers m = {});
    void simulate_mouse_down(Point p, MouseButton b = MouseButton::left, Modifiers m = {}, int click_count = 1);
    void simulate_mouse_up(Point p, MouseButton b = MouseButton::left, Modifiers m = {}, int click_count = 1);
    void simulate_click(Point p, Modifiers m = {}, int click_count = 1);
    void simulate_scroll(Point p, ScrollDelta delta);

    // ---- queries of the last frame
    // Bounds of the last element drawn whose id (innermost part) is `id`.
    std::optional<Bounds> bounds_of(const ElementId& id) const;
    std::optional<AccessibilityInfo> accessibility_of(const ElementId& id) const;
    // Every record of the last frame in paint order.
    std::vector<AccessibleElement> accessibility_tree() const;
    // Where the element at `path` was drawn in the last frame.
    std::optional<Bounds> bounds_at_path(const std::string& path) const;
    // The input handler registered by an element under `path` (or at it) in
    // the last frame; null when none, or when the window does not record
    // accessibility.
    InputHandler* input_handler_within(const std::string& path) const;
    InputHandler* focused_input_handler() const;

    // Called by the App.
    void entity_notified(EntityId id);
    void record_view(EntityId id) { next_views_.insert(id.value); }

private:
    struct DispatchNode {
        std::size_t parent = SIZE_MAX;
        std::optional<KeyContext> context;
        FocusId focus = 0;
        FocusHandle handle;
        std::vector<std::pair<std::type_index, ActionListener>> capture, bubble;
    };
    struct StateSlot {
        std::type_index type = typeid(void);
        std::shared_ptr<void> value;
    };
    struct PathEntry {
        std::string path;
        std::size_t next_child = 0;
    };
    struct Deferred {
        AnyElement element;
        int priority;
        std::size_t order;
        Point offset;
        std::vector<PathEntry> path;
        std::size_t dispatch_parent;
        std::vector<TextStyle> text_styles;
    };
    struct MouseListener {
        std::type_index type;
        std::function<void(const void*, DispatchPhase, Window&, App&)> f;
    };

    std::shared_ptr<void> take_state(const std::string& key, std::type_index type);
    std::vector<std::size_t> focus_path() const { return focus_path(focused_); }
    std::vector<std::size_t> focus_path(std::optional<FocusId> focus) const;
    void fire_focus_change(std::optional<FocusId> old_focus);
    bool draws_focus(FocusId id) const;
    void draw_live_parts();
    bool follows_live(EntityId id) const;
    void note_focus_drawn();
    template <class E>
    void dispatch_mouse(const E& e);
    void update_hover();
    bool dispatch_bindings(const std::vector<const struct KeyBinding*>& bindings);
    void type_text(std::string_view text);

    App& app_;
    WindowId id_ = 0;
    WindowOptions options_;
    RootFn root_;
    Decorations decorations_;
    std::optional<float> client_inset_;
    std::vector<ResizeEdge> resize_requests_;
    bool dirty_ = true;
    bool changed_ = true;  // dirty for a reason other than an animation's next frame
    bool live_only_ = false;  // dirty only for the live painters
    bool live_frames_on_ = true;
    std::optional<Instant> repeated_at_;  // when an animation frame last repeated the one before
    bool drawing_ = false;
    bool active_ = true;
    std::uint64_t frames_ = 0;
    std::uint64_t live_frames_ = 0;

    LayoutEngine layout_;
    Scene scene_;
    std::vector<Point> offsets_;
    std::vector<PathEntry> id_path_;
    std::vector<TextStyle> text_styles_;
    std::vector<std::optional<Bounds>> masks_;

    std::unordered_map<std::string, StateSlot> states_, next_states_;
    std::vector<Hitbox> hitboxes_, next_hitboxes_;
    std::map<std::string, HitboxId> groups_, next_groups_;
    std::vector<std::pair<HitboxId, CursorStyle>> cursors_, next_cursors_;
    std::unordered_set<std::string> hovered_keys_, pressed_keys_;
    std::unordered_set<std::string> hovered_groups_;
    std::unordered_set<HitboxId> hovered_hitboxes_;
    std::vector<MouseListener> mouse_listeners_;
    struct LivePart {
        std::size_t first = 0;  // its primitives in the scene
        std::size_t count = 0;
        std::optional<Bounds> mask;
        float opacity = 1;
        LivePainter repaint;
        std::vector<EntityId> follows;
    };
    std::vector<LivePart> live_parts_, next_live_parts_;
    bool propagate_event_ = true;
    std::vector<Deferred> deferred_;
    std::size_t deferred_order_ = 0;

    std::vector<DispatchNode> dispatch_, next_dispatch_;
    std::vector<std::size_t> dispatch_stack_;
    std::vector<FocusId> tab_order_, next_tab_order_;
    std::map<FocusId, std::shared_ptr<InputHandler>> input_handlers_, next_input_handlers_;
    // Where each element was drawn, by its path, in drawing order (a path drawn
    // twice keeps its last bounds). The next frame's list reuses the strings of
    // the one before it: `next_bounds_count_` entries of it are this frame's.
    struct DrawnBounds {
        std::string path;
        Bounds bounds;
        bool operator==(const DrawnBounds&) const = default;
    };
    std::vector<DrawnBounds> bounds_by_path_, next_bounds_by_path_;
    std::size_t next_bounds_count_ = 0;
    struct RecordedAccessibility {
        AccessibilityInfo info;
        std::size_t order = 0;
        std::optional<FocusId> focus;
    };
    std::map<std::string, RecordedAccessibility> a11y_, next_a11y_;
    bool records_accessibility_ = true;
    // Where each input handler was registered (with records_accessibility on).
    std::vector<std::pair<std::string, FocusId>> handler_paths_, next_handler_paths_;
    std::unordered_set<std::uint64_t> views_, next_views_;

    std::optional<FocusId> focused_;
    std::optional<FocusId> focused_drawn_;  // the focus, when the last frame drew it
    std::map<std::uint64_t, std::function<void(Window&, App&)>> focus_left_tree_listeners_;
    std::multimap<FocusId, std::pair<std::uint64_t, std::function<void(Window&, App&)>>> focus_listeners_, blur_listeners_;
    std::map<std::uint64_t, std::function<void(Window&, App&)>> activation_listeners_, pending_listeners_, bounds_listeners_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    void notify_pending_listeners();
    // Ends the pending chord by running what its keys alone are bound to.
    void run_pending_fallback();
    std::vector<Keystroke> pending_;
    std::vector<std::shared_ptr<const Action>> pending_fallback_;
    std::uint64_t pending_generation_ = 0;  // which pending chord a time-out belongs to
    Point mouse_;
    Modifiers modifiers_;
    std::optional<ActiveDrag> active_drag_;
    std::map<std::string, MouseDownEvent> pending_presses_;
};

template <class T>
AnyElement view(const Entity<T>& entity) {
    auto render = [](const AnyEntity& e, Window& window, App& app) -> AnyElement {
        Entity<T> typed(e.cell());
        return typed.update(app, [&](T& state, Context<T>& cx) { return state.render(window, cx); });
    };
    return AnyElement(std::unique_ptr<Element>(new detail::ViewElement(entity, render)));
}

}  // namespace platform
