/*
 * Runs a window's frames and routes input to what the last finished frame drew. A full draw lays
 * out, prepaints and paints the root, collecting hitboxes, dispatch nodes, tab order, input
 * handlers and element state in next_ members, which then replace the current ones together.
 * Between frames, pointer events are tested against the finished hitboxes, and keys walk the
 * finished dispatch tree from the focused node. Changes of focus, hover or bounds ask for another
 * frame, while live parts can be repainted in place without a new layout. Input should follow a
 * drawn frame, because it sees only finished ones.
 */
#include "platform/window.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/frame_settle.hpp"
#include "platform/front_interceptor.hpp"
#include "platform/keymap.hpp"
#include "platform/log.hpp"
#include "platform/unicode.hpp"

namespace platform {

namespace detail {
// These free functions only forward to the window, so a caller needs no more than a declaration of
// the class.
void window_entity_notified(Window& window, EntityId id) { window.entity_notified(id); }
bool window_dispatch_action(Window& window, const Action& action) { return window.dispatch_action(action); }
bool window_is_active(const Window& window) { return window.is_active(); }
void window_refresh(Window& window) { window.refresh(); }
}  // namespace detail

// The id path and text style stacks get a base entry here because the push functions read back(),
// which needs a stack that is not empty.
Window::Window(App& app, WindowOptions options, RootFn root)
    : app_(app), id_(app.fresh_id()), options_(std::move(options)), root_(std::move(root)) {
    app_.register_window(this);
    text_styles_.push_back(TextStyle{});
    id_path_.push_back({"", 0});
}

Window::~Window() { app_.unregister_window(this); }

void Window::resize(Size size) { set_window_bounds({options_.origin, size}); }

// Setting the bounds already in force does nothing: no frame is asked for and no listener is
// called. Listeners run after the new values are stored, so they read the result and not the
// request.
void Window::set_window_bounds(Bounds b) {
    if (b == window_bounds()) return;
    options_.origin = b.origin;
    options_.size = b.size;
    // The minimum raises each side on its own and leaves the origin as given: with a minimum of
    // 400 by 100, a request for 300 by 200 gives 400 by 200.
    if (options_.min_size) {
        options_.size.width = std::max(options_.size.width, options_.min_size->width);
        options_.size.height = std::max(options_.size.height, options_.min_size->height);
    }
    refresh();
    // The listeners are called from a copy, since one of them may add a listener or drop its own
    // subscription and so change the map during the loop.
    auto fs = bounds_listeners_;
    for (auto& [id, f] : fs) f(*this, app_);
}

void Window::toggle_fullscreen() {
    options_.fullscreen = !options_.fullscreen;
    refresh();
    auto fs = bounds_listeners_;
    for (auto& [id, f] : fs) f(*this, app_);
}

Subscription Window::observe_bounds(std::function<void(Window&, App&)> f) {
    auto hid = app_.fresh_id();
    bounds_listeners_[hid] = std::move(f);
    // A subscription may outlive its window. The weak pointer to alive_ tells it so, and then it
    // leaves the captured window pointer alone.
    return Subscription([this, alive = std::weak_ptr<bool>(alive_), hid] {
        if (!alive.expired()) bounds_listeners_.erase(hid);
    });
}

void Window::set_window_decorations(Decorations decorations) {
    if (decorations == decorations_) return;
    decorations_ = decorations;
    refresh();
}

void Window::set_rem_size(float rem) {
    options_.rem_size = rem;
    refresh();
}

// Draws until nothing is dirty, max_frames is reached, or the next frame would only repeat the
// last one until the clock moves. Returns the number of frames drawn, which is 0 for a window that
// had nothing to draw.
int Window::run_until_settled(int max_frames) {
    int n = 0;
    // Without the clock test, an animation that asks for a frame each time it is drawn would run
    // to max_frames while the time stands still.
    while (dirty_ && n < max_frames && !waits_for_clock()) {
        // What a frame shows: its display list and where its elements are.
        bool animation_only = !changed_;
        std::vector<SceneItem> items_before;
        std::vector<DrawnBounds> bounds_before;
        // The snapshots are taken only for frames without a change, because comparing them is of
        // use only there. They must be copied before draw(), which replaces both lists.
        if (animation_only) {
            items_before = scene_.items();
            bounds_before = bounds_by_path_;
        }
        draw();
        ++n;
        // The frame showed the same as the one before, so the present instant is noted.
        // waits_for_clock() then holds back frames asked for without a change until now() gives
        // another time.
        if (animation_only && scene_.items() == items_before && bounds_by_path_ == bounds_before)
            repeated_at_ = app_.dispatcher().now();
    }
    return n;
}

// A change overrides the wait: once changed_ is set the window draws even at an instant already
// noted as repeated.
bool Window::waits_for_clock() const {
    return dirty_ && !changed_ && repeated_at_ == app_.dispatcher().now();
}

// An entity drawn as a view needs a full frame. One that only a live part follows gets by with a
// repaint of the live parts, or a full frame if those are switched off. Other entities cause no
// drawing. next_views_ is looked at too, so a notification that arrives during a draw finds views
// of the unfinished frame.
void Window::entity_notified(EntityId id) {
    if (views_.count(id.value) || next_views_.count(id.value)) return refresh();
    if (!follows_live(id)) return;
    if (live_frames_on_) request_live_frame();
    else refresh();
}

bool Window::follows_live(EntityId id) const {
    for (const auto* parts : {&live_parts_, &next_live_parts_})
        for (const LivePart& part : *parts)
            if (std::find(part.follows.begin(), part.follows.end(), id) != part.follows.end()) return true;
    return false;
}

// ---- live parts

void Window::paint_live(std::vector<Primitive> primitives, LivePainter repaint, std::vector<EntityId> follows,
                        bool wants_next) {
    // The start must be read before the inserts below: with 10 items in the scene and 4
    // primitives, the part covers items 10 to 13.
    LivePart part{scene_.items().size(), primitives.size(), scene_.current_mask(), scene_.current_opacity(),
                  std::move(repaint), std::move(follows)};
    for (auto& p : primitives) scene_.insert(std::move(p));
    next_live_parts_.push_back(std::move(part));
    if (!wants_next) return;
    if (live_frames_on_) request_live_frame();
    else request_animation_frame();
}

void Window::request_live_frame() {
    // A step of a painter never waits for the clock: it is drawn at once.
    repeated_at_.reset();
    // A frame already due is left as it is. If it is a full one it paints the live parts anyway,
    // and setting live_only_ would lose the rest of it.
    if (dirty_) return;
    dirty_ = true;
    live_only_ = true;
}

void Window::set_live_frames(bool on) {
    live_frames_on_ = on;
    // A live frame already asked for can no longer be drawn as such, so it is turned into a full
    // one.
    if (!on && live_only_) refresh();
}

// Repaints only the live parts into the existing scene. Layout, hitboxes, element state and the
// dispatch tree stay those of the last full frame.
void Window::draw_live_parts() {
    drawing_ = true;
    // The flags are cleared before the painters run, so that a frame requested by one of them is
    // still due afterwards.
    dirty_ = false;
    changed_ = false;
    live_only_ = false;
    clear_redraw_request(*this);
    app_.begin_update();
    bool again = false;
    std::size_t shift = 0;  // added to the places of the later parts (wraps for fewer primitives)
    for (LivePart& part : live_parts_) {
        // The parts are in the order they were painted, so each one moves by the sum of the size
        // changes before it. With parts at 10 (4 items) and 20 (3 items), a first part that now
        // gives 6 moves the second to 22. If it gives 1, the shift wraps to minus 3 and the sum
        // comes out as 17.
        part.first += shift;
        std::vector<Primitive> out;
        // The call stands left of the ||, so every painter runs even after an earlier one has
        // asked for another step.
        again = part.repaint(*this, app_, out) || again;
        const std::size_t count = out.size();
        scene_.replace(part.first, part.count, std::move(out), part.mask, part.opacity);
        shift += count - part.count;
        part.count = count;
    }
    ++frames_;
    ++live_frames_;
    drawing_ = false;
    // If a painter caused a full refresh meanwhile, the window is already dirty and this request
    // leaves that frame full.
    if (again) request_live_frame();
    app_.end_update();
}

// ---- frame

void Window::draw() {
    if (drawing_) {
        refresh();  // a draw requested while drawing becomes the next frame
        return;
    }
    if (live_only_ && live_frames_on_) return draw_live_parts();
    drawing_ = true;
    // A change may set an animation going again at this instant.
    if (changed_) repeated_at_.reset();
    // Cleared before any element runs: a change made while drawing marks the window dirty again
    // and gets a frame of its own.
    dirty_ = false;
    changed_ = false;
    live_only_ = false;
    clear_redraw_request(*this);
    app_.begin_update();
    layout_.clear();
    next_live_parts_.clear();
    scene_.clear();
    offsets_.clear();
    text_styles_.assign(1, TextStyle{});
    masks_.clear();
    next_states_.clear();
    next_hitboxes_.clear();
    next_groups_.clear();
    next_cursors_.clear();
    mouse_listeners_.clear();
    deferred_.clear();
    deferred_order_ = 0;
    next_dispatch_.clear();
    // Node 0 stands above all elements and is the lowest entry of the dispatch stack, so
    // begin_dispatch_node() finds a parent even for the first element.
    next_dispatch_.push_back(DispatchNode{});
    dispatch_stack_.assign(1, 0);
    next_tab_order_.clear();
    next_input_handlers_.clear();
    // Only the count goes back to 0. The slots stay, so record_bounds() can reuse their path
    // strings.
    next_bounds_count_ = 0;
    next_a11y_.clear();
    next_handler_paths_.clear();
    next_views_.clear();

    // Run before each pass so that the numbering of anonymous children starts again. An element
    // pushed in the same order then has the same path in layout, prepaint and paint, and finds its
    // state under the same key.
    auto reset_path = [&] { id_path_.assign(1, PathEntry{"", 0}); };
    reset_path();
    AnyElement root = root_(*this, app_);
    LayoutId root_id = root.request_layout(*this, app_);
    layout_.compute_layout(root_id, options_.size, options_.rem_size);
    reset_path();
    root.prepaint(*this, app_);

    // Deferred elements: prepaint after the main tree so their hitboxes lie on top.
    // They float above the whole window: no clip of the element that opened
    // them applies (a menu opened in a scrolled panel shows whole).
    std::stable_sort(deferred_.begin(), deferred_.end(),
                     [](const Deferred& a, const Deferred& b) { return a.priority < b.priority; });
    // Puts back the id path, text styles and offset that defer_draw() saved, runs one pass of the
    // element under them, and restores the outer ones. Paths and inherited styles are thus those
    // of the place where the element was deferred.
    auto with_deferred = [&](Deferred& d, auto&& f) {
        auto saved_path = id_path_;
        auto saved_styles = text_styles_;
        id_path_ = d.path;
        text_styles_ = d.text_styles;
        offsets_.push_back(d.offset);
        f();
        offsets_.pop_back();
        id_path_ = std::move(saved_path);
        text_styles_ = std::move(saved_styles);
    };
    // Deferred elements can defer more; process the list as it grows.
    for (std::size_t i = 0; i < deferred_.size(); ++i) {
        auto& d = deferred_[i];
        with_deferred(d, [&] { d.element.prepaint(*this, app_); });
    }
    std::optional<AnyElement> drag_view;
    if (active_drag_ && active_drag_->view) {
        drag_view = active_drag_->view(*this, app_);
        reset_path();
        push_element_id(ElementId("drag-view"));
        // The view keeps the place under the pointer where it was grabbed: with the mouse at (100,
        // 80) and a cursor offset of (10, 5) its origin is (90, 75).
        drag_view->layout_as_root(mouse_ - active_drag_->cursor_offset, options_.size, *this, app_);
        pop_element_id();
    }

    reset_path();
    root.paint(*this, app_);
    for (auto& d : deferred_) {
        auto saved_stack = dispatch_stack_;
        // The nodes of a deferred element hang below the node that was open when it was deferred.
        // Actions from inside a menu can therefore bubble to the element that opened it, although
        // the menu is painted after the main tree.
        dispatch_stack_.assign(1, d.dispatch_parent);
        with_deferred(d, [&] { d.element.paint(*this, app_); });
        dispatch_stack_ = std::move(saved_stack);
    }
    if (drag_view) {
        reset_path();
        push_element_id(ElementId("drag-view"));
        drag_view->paint(*this, app_);
        pop_element_id();
    }

    // The new frame replaces the last one; state not drawn this frame is dropped.
    states_ = std::move(next_states_);
    next_states_.clear();
    hitboxes_ = std::move(next_hitboxes_);
    groups_ = std::move(next_groups_);
    cursors_ = std::move(next_cursors_);
    dispatch_ = std::move(next_dispatch_);
    tab_order_ = std::move(next_tab_order_);
    input_handlers_ = std::move(next_input_handlers_);
    // Cuts off slots left from a longer frame: with 50 slots and 40 elements recorded, the last 10
    // hold old bounds. The swap then keeps the replaced list as storage for the next frame.
    next_bounds_by_path_.resize(next_bounds_count_);
    std::swap(bounds_by_path_, next_bounds_by_path_);
    a11y_ = std::move(next_a11y_);
    handler_paths_ = std::move(next_handler_paths_);
    views_ = std::move(next_views_);
    next_views_.clear();
    live_parts_ = std::move(next_live_parts_);
    next_live_parts_.clear();
    ++frames_;
    // Hitboxes get new ids each frame, so the hovered set has to be rebuilt from the new list
    // before anyone asks about it.
    update_hover();
    drawing_ = false;
    // Needs the new dispatch_, so it comes after the moves above.
    note_focus_drawn();
    app_.end_update();
}

bool Window::draws_focus(FocusId id) const {
    for (const auto& node : dispatch_)
        if (node.focus == id) return true;
    return false;
}

// Tells listeners that the focused element is no longer drawn. It counts as having left only if
// the same focus was drawn in the frame before, so a handle focused before its first drawing
// raises nothing.
void Window::note_focus_drawn() {
    const bool drawn = focused_ && draws_focus(*focused_);
    const bool left = focused_ && !drawn && focused_drawn_ == focused_;
    focused_drawn_ = drawn ? focused_ : std::nullopt;
    if (!left || focus_left_tree_listeners_.empty()) return;
    app_.defer([this, alive = std::weak_ptr<bool>(alive_), lost = *focused_](App& app) {
        // The call comes later, when the focus may have moved on or the element may be drawn
        // again; in both cases there is nothing left to report.
        if (alive.expired() || focused_ != lost || draws_focus(lost)) return;
        auto listeners = focus_left_tree_listeners_;
        for (auto& [id, f] : listeners) f(*this, app);
    });
}

LayoutId Window::request_layout(const Style& style, std::vector<LayoutId> children) {
    return layout_.request_layout(style, std::move(children));
}

LayoutId Window::request_measured_layout(const Style& style, MeasureFn measure) {
    return layout_.request_measured_layout(style, std::move(measure));
}

void Window::compute_layout(LayoutId root, Size available, Point origin) {
    layout_.compute_layout(root, available, options_.rem_size, origin);
}

// Layout results do not contain the current element offset, so it is added here, and the answer
// depends on when the call is made.
Bounds Window::layout_bounds(LayoutId id) const { return layout_.layout_bounds(id).offset(element_offset()); }

namespace {
// A child's path in one allocation (every element pushes one, every frame).
std::string child_path(const std::string& parent, std::string_view separator, std::string_view key) {
    std::string path;
    path.reserve(parent.size() + separator.size() + key.size());
    path.append(parent).append(separator).append(key);
    return path;
}
}  // namespace

void Window::push_element_id(const ElementId& id) { id_path_.push_back({child_path(id_path_.back().path, "/", id.key()), 0}); }

void Window::push_anonymous_child() {
    auto& parent = id_path_.back();
    // The number comes from the parent's own counter, so its unnamed children end in "/#0", "/#1"
    // and so on. The path is built before the push because growing the stack may invalidate the
    // parent reference.
    std::string path = child_path(parent.path, "/#", std::to_string(parent.next_child++));
    id_path_.push_back({std::move(path), 0});
}

void Window::pop_element_id() {
    // The base entry stays, even when there are more pops than pushes.
    if (id_path_.size() > 1) id_path_.pop_back();
}

// Looks first in the frame being drawn, then in the last finished one, and returns null if the key
// has no state yet. One key must keep one type: asking with another is fatal, since the value is
// an untyped pointer that the caller has to cast.
std::shared_ptr<void> Window::take_state(const std::string& key, std::type_index type) {
    if (auto it = next_states_.find(key); it != next_states_.end()) {
        if (it->second.type == type) return it->second.value;
        fatal("element state of another type under " + key);
    }
    auto it = states_.find(key);
    if (it == states_.end()) return nullptr;
    if (it->second.type != type) fatal("element state of another type under " + key);
    // Read between frames (from an event handler): the state stays where the
    // next frame looks for it.
    if (!drawing_) return it->second.value;
    // Drawn again: the entry itself moves to the frame being drawn, so the
    // caller's store finds it there and allocates nothing.
    auto node = states_.extract(it);
    // Copied out first, because the insert takes the node away.
    auto value = node.mapped().value;
    next_states_.insert(std::move(node));
    return value;
}

bool Window::has_element_state(const std::string& key) const { return states_.count(key) || next_states_.count(key); }

// Starts from a copy of the innermost style, so a refinement is laid over all those around it.
void Window::push_text_style(const TextStyleRefinement& refinement) {
    TextStyle next = text_styles_.back();
    refinement.apply_to(next);
    text_styles_.push_back(std::move(next));
}

HitboxId Window::insert_hitbox(Bounds bounds, bool blocking) {
    HitboxId id = app_.fresh_id();
    // A hitbox is cut by the content mask in force (an element clipped by a
    // scrolling parent cannot be hovered outside it).
    if (!masks_.empty() && masks_.back()) {
        auto cut = bounds.intersect(*masks_.back());
        // A hitbox wholly outside the mask stays in the list with size zero, so its id can still
        // be looked up.
        bounds = cut ? *cut : Bounds{bounds.origin, {0, 0}};
    }
    // The element path is stored beside the id because it is what stays the same from one frame to
    // the next.
    next_hitboxes_.push_back({id, bounds, blocking, element_path()});
    return id;
}

Bounds Window::content_mask() const {
    if (!masks_.empty() && masks_.back()) return *masks_.back();
    return Bounds{{0, 0}, options_.size};
}

bool Window::is_hitbox_hovered(HitboxId id) const { return hovered_hitboxes_.count(id) > 0; }

// Tests the one hitbox by its bounds alone. Unlike is_hitbox_hovered(), it takes no account of
// blocking hitboxes above it.
bool Window::hitbox_contains(HitboxId id, Point point) const {
    for (const Hitbox& h : hitboxes_)
        if (h.id == id) return h.bounds.contains(point);
    return false;
}

// Goes from the topmost hitbox down and stops after the first blocking one under the mouse, which
// is itself still hovered. Everything below that one is not.
void Window::update_hover() {
    auto before_keys = hovered_keys_;
    auto before_groups = hovered_groups_;
    hovered_hitboxes_.clear();
    hovered_keys_.clear();
    hovered_groups_.clear();
    for (auto it = hitboxes_.rbegin(); it != hitboxes_.rend(); ++it) {
        if (!it->bounds.contains(mouse_)) continue;
        hovered_hitboxes_.insert(it->id);
        hovered_keys_.insert(it->key);
        if (it->blocking) break;
    }
    for (auto& [group, id] : groups_)
        if (hovered_hitboxes_.count(id)) hovered_groups_.insert(group);
    // Compares paths and groups, not ids: ids differ in every frame, so comparing them would ask
    // for a new frame after each draw without end.
    if (before_keys != hovered_keys_ || before_groups != hovered_groups_) refresh();
}

// The topmost hitbox with a cursor decides. One without a cursor lets the search go on below it,
// unless it blocks. Of several cursors set for one hitbox the last wins.
CursorStyle Window::cursor_style_at(Point point) const {
    for (auto it = hitboxes_.rbegin(); it != hitboxes_.rend(); ++it) {
        if (!it->bounds.contains(point)) continue;
        for (auto c = cursors_.rbegin(); c != cursors_.rend(); ++c)
            if (c->first == it->id) return c->second;
        if (it->blocking) break;
    }
    return CursorStyle::arrow;
}

void Window::defer_draw(AnyElement element, int priority) {
    // Saves what surrounds the element now, because by the time it is drawn the stacks will have
    // moved on. The clip is left out on purpose of floating above the window.
    Deferred d{std::move(element), priority, deferred_order_++, element_offset(), id_path_, dispatch_stack_.back(),
               text_styles_};
    deferred_.push_back(std::move(d));
}

// ---- dispatch tree

void Window::begin_dispatch_node(const KeyContext* context, const FocusHandle* focus) {
    DispatchNode node;
    node.parent = dispatch_stack_.back();
    if (context && !context->empty()) node.context = *context;
    if (focus && *focus) {
        node.focus = focus->id();
        node.handle = *focus;
        // Tab order is simply the order in which tab stops are drawn.
        if (focus->is_tab_stop()) next_tab_order_.push_back(focus->id());
    }
    next_dispatch_.push_back(std::move(node));
    dispatch_stack_.push_back(next_dispatch_.size() - 1);
}

void Window::end_dispatch_node() {
    if (dispatch_stack_.size() > 1) dispatch_stack_.pop_back();
}

void Window::on_action(std::type_index type, ActionListener listener, DispatchPhase phase) {
    // The listener goes to the node open at this moment, in the tree being built, and takes part
    // in dispatch once the frame is finished.
    auto& node = next_dispatch_[dispatch_stack_.back()];
    (phase == DispatchPhase::capture ? node.capture : node.bubble).push_back({type, std::move(listener)});
}

void Window::handle_input(const FocusHandle& focus, std::shared_ptr<InputHandler> handler) {
    // One handler per focus id: a second one in the same frame replaces the first.
    next_input_handlers_[focus.id()] = std::move(handler);
    if (records_accessibility_) next_handler_paths_.emplace_back(element_path(), focus.id());
}

void Window::record_bounds(Bounds bounds) {
    if (next_bounds_count_ < next_bounds_by_path_.size()) {
        DrawnBounds& slot = next_bounds_by_path_[next_bounds_count_];
        // assign() can reuse the memory the slot's string already has, so a steady layout records
        // its bounds with little or no allocation.
        slot.path.assign(element_path());
        slot.bounds = bounds;
    } else {
        next_bounds_by_path_.push_back({element_path(), bounds});
    }
    ++next_bounds_count_;
}
void Window::record_accessibility(AccessibilityInfo info, std::optional<FocusId> focus) {
    auto& slot = next_a11y_[element_path()];
    slot.info = std::move(info);
    // Read after the path was inserted, so the first element gets 1, the second 2.
    // accessibility_tree() sorts by it.
    slot.order = next_a11y_.size();
    slot.focus = focus;
}

// Returns node indices from node 0 down to the focused node. They index dispatch_ and are void
// once a new frame replaces it.
std::vector<std::size_t> Window::focus_path(std::optional<FocusId> focus) const {
    std::vector<std::size_t> path;
    if (dispatch_.empty()) return path;
    // Without a focused element drawn, actions go to the root element.
    std::size_t at = dispatch_.size() > 1 && dispatch_[1].parent == 0 ? 1 : 0;
    if (focus) {
        // Where an element and one inside it track the same handle (a number
        // input's frame and its text), the inner one is focused, so the keys
        // of both reach it; of two unrelated elements the first drawn is.
        bool found = false;
        for (std::size_t i = 0; i < dispatch_.size(); ++i) {
            if (dispatch_[i].focus != *focus) continue;
            if (!found) {
                at = i;
                found = true;
                continue;
            }
            // Walks up from a further node with the same focus to see whether it lies inside the
            // one chosen so far. Say nodes 1, 3 and 4 share the handle, with 3 below 2 below 1,
            // and 4 directly below 0. Node 1 is taken first, 3 replaces it because its walk meets
            // 1, and 4 changes nothing. The path is 0, 1, 2, 3.
            for (std::size_t up = dispatch_[i].parent; up != SIZE_MAX && up < i; up = dispatch_[up].parent) {
                if (up == at) {
                    at = i;
                    break;
                }
                if (up == 0) break;
            }
        }
    }
    for (std::size_t i = at; i != SIZE_MAX; i = dispatch_[i].parent) path.push_back(i);
    std::reverse(path.begin(), path.end());
    return path;
}

// A focus id of 0 stands for no focus here; context_path_of() turns it back into an empty
// optional.
std::vector<KeyContext> Window::context_path() const { return context_path_of(focused_.value_or(0)); }

std::vector<KeyContext> Window::context_path_of(FocusId focus) const {
    std::vector<KeyContext> out;
    for (auto i : focus_path(focus ? std::optional<FocusId>(focus) : std::nullopt))
        if (dispatch_[i].context) out.push_back(*dispatch_[i].context);
    return out;
}

// The pointer belongs to the handlers of the last finished frame, so it must not be kept across a
// draw.
InputHandler* Window::focused_input_handler() const {
    if (!focused_) return nullptr;
    auto it = input_handlers_.find(*focused_);
    return it == input_handlers_.end() ? nullptr : it->second.get();
}

// ---- focus

void Window::focus(const FocusHandle& handle) {
    // Focusing what already has the focus is ignored, so it neither fires listeners nor breaks off
    // a chord.
    if (!handle || (focused_ && *focused_ == handle.id())) return;
    auto old = focused_;
    focused_ = handle.id();
    fire_focus_change(old);
}

void Window::blur() {
    if (!focused_) return;
    auto old = focused_;
    focused_.reset();
    fire_focus_change(old);
}

void Window::fire_focus_change(std::optional<FocusId> old_focus) {
    // A chord begun in the old element must not be completed in the new one, where other bindings
    // may hold.
    pending_.clear();
    pending_fallback_.clear();
    refresh();
    auto now = focused_;
    // Listeners run later, and for the two ids captured here even if the focus has moved again by
    // then. Those for the lost focus come before those for the new one.
    app_.defer([this, alive = std::weak_ptr<bool>(alive_), old_focus, now](App& app) {
        if (alive.expired()) return;
        auto run = [&](auto& listeners, std::optional<FocusId> id) {
            if (!id) return;
            // Copied out first, because a listener may drop its subscription and so erase the
            // entry the iterator stands on.
            std::vector<std::function<void(Window&, App&)>> fs;
            auto [b, e] = listeners.equal_range(*id);
            for (auto it = b; it != e; ++it) fs.push_back(it->second.second);
            for (auto& f : fs) f(*this, app);
        };
        run(blur_listeners_, old_focus);
        run(focus_listeners_, now);
    });
}

// Gives nothing when the focused element is not in the last finished frame, since the handle is
// read from its node.
std::optional<FocusHandle> Window::focused_handle() const {
    if (!focused_) return std::nullopt;
    for (const auto& node : dispatch_)
        if (node.focus == *focused_) return node.handle;
    return std::nullopt;
}

// True for the focused element and for those around it. The last line covers a focus that is set
// but not drawn yet.
bool Window::contains_focused(FocusId id) const {
    if (!focused_) return false;
    for (auto i : focus_path())
        if (dispatch_[i].focus == id) return true;
    return *focused_ == id;
}

void Window::focus_next() {
    if (tab_order_.empty()) return;
    std::vector<FocusId> order = tab_order_;
    auto it = focused_ ? std::find(order.begin(), order.end(), *focused_) : order.end();
    // Wraps at the end, and starts at the front when the focus is unset or no tab stop: with the
    // order 5, 7, 9, both 9 and no focus lead to 5. A lone tab stop leads to itself, and then no
    // change is fired.
    FocusId next = (it == order.end() || std::next(it) == order.end()) ? order.front() : *std::next(it);
    auto old = focused_;
    focused_ = next;
    if (old != focused_) fire_focus_change(old);
}

void Window::focus_prev() {
    if (tab_order_.empty()) return;
    auto it = focused_ ? std::find(tab_order_.begin(), tab_order_.end(), *focused_) : tab_order_.end();
    // The mirror of focus_next(): with 5, 7, 9, both 5 and no focus lead to 9.
    FocusId prev = (it == tab_order_.end() || it == tab_order_.begin()) ? tab_order_.back() : *std::prev(it);
    auto old = focused_;
    focused_ = prev;
    if (old != focused_) fire_focus_change(old);
}

Subscription Window::on_focus_left_tree(std::function<void(Window&, App&)> f) {
    auto hid = app_.fresh_id();
    focus_left_tree_listeners_[hid] = std::move(f);
    return Subscription([this, alive = std::weak_ptr<bool>(alive_), hid] {
        if (!alive.expired()) focus_left_tree_listeners_.erase(hid);
    });
}

Subscription Window::on_focus(const FocusHandle& handle, std::function<void(Window&, App&)> f) {
    auto hid = app_.fresh_id();
    auto it = focus_listeners_.insert({handle.id(), {hid, std::move(f)}});
    (void)it;
    return Subscription([this, alive = std::weak_ptr<bool>(alive_), id = handle.id(), hid] {
        if (alive.expired()) return;
        auto [b, e] = focus_listeners_.equal_range(id);
        // Several listeners can watch one handle, so the focus id finds the group and the
        // listener's own id picks the entry to erase.
        for (auto i = b; i != e; ++i)
            if (i->second.first == hid) {
                focus_listeners_.erase(i);
                break;
            }
    });
}

Subscription Window::on_blur(const FocusHandle& handle, std::function<void(Window&, App&)> f) {
    auto hid = app_.fresh_id();
    blur_listeners_.insert({handle.id(), {hid, std::move(f)}});
    return Subscription([this, alive = std::weak_ptr<bool>(alive_), id = handle.id(), hid] {
        if (alive.expired()) return;
        auto [b, e] = blur_listeners_.equal_range(id);
        for (auto i = b; i != e; ++i)
            if (i->second.first == hid) {
                blur_listeners_.erase(i);
                break;
            }
    });
}

// The others are deactivated first, so their listeners run before this window counts as active.
// That happens even if this window is active already.
void Window::activate() {
    for (Window* w : app_.windows())
        if (w != this && w->active_) w->deactivate();
    if (active_) return;
    active_ = true;
    auto fs = activation_listeners_;
    for (auto& [id, f] : fs) f(*this, app_);
    refresh();
}

void Window::deactivate() {
    if (!active_) return;
    active_ = false;
    auto fs = activation_listeners_;
    for (auto& [id, f] : fs) f(*this, app_);
    refresh();
}

Subscription Window::observe_activation(std::function<void(Window&, App&)> f) {
    auto hid = app_.fresh_id();
    activation_listeners_[hid] = std::move(f);
    return Subscription([this, alive = std::weak_ptr<bool>(alive_), hid] {
        if (!alive.expired()) activation_listeners_.erase(hid);
    });
}

Subscription Window::observe_pending_input(std::function<void(Window&, App&)> f) {
    auto hid = app_.fresh_id();
    pending_listeners_[hid] = std::move(f);
    return Subscription([this, alive = std::weak_ptr<bool>(alive_), hid] {
        if (!alive.expired()) pending_listeners_.erase(hid);
    });
}

// ---- actions and keys

bool Window::dispatch_action(const Action& action) {
    auto path = focus_path();
    std::type_index type = action.type();
    app_.begin_update();
    bool handled = false;
    auto run = [&](const std::vector<std::pair<std::type_index, ActionListener>>& listeners) {
        for (auto& [t, f] : listeners) {
            if (t != type) continue;
            app_.take_propagate();
            f(action, *this, app_);
            // A listener that runs takes the action unless it asks for it to propagate. The call
            // before it discards a request left over from earlier.
            if (!app_.take_propagate()) return true;
        }
        return false;
    };
    // Listeners are copied: a handler may redraw and replace the tree.
    auto nodes = dispatch_;
    for (auto i : path)
        if (!handled && run(nodes[i].capture)) handled = true;
    for (auto it = path.rbegin(); it != path.rend() && !handled; ++it)
        if (run(nodes[*it].bubble)) handled = true;
    if (!handled) handled = app_.run_app_action_handlers(action);
    app_.end_update();
    return handled;
}

// Tries the bindings in the order given until one is handled. A disabled one ends the search and
// counts as handled, so the key neither reaches later bindings nor is typed as text.
bool Window::dispatch_bindings(const std::vector<const KeyBinding*>& bindings) {
    for (auto* b : bindings) {
        if (b->is_disabled()) return true;  // the keys do nothing here
        if (dispatch_action(*b->action)) return true;
    }
    return false;
}

void Window::notify_pending_listeners() {
    auto fs = pending_listeners_;
    for (auto& [id, f] : fs) f(*this, app_);
}

// Runs what the pending keys are bound to without a further key: the first action that is handled
// ends it, and so does a null entry.
void Window::run_pending_fallback() {
    pending_.clear();
    notify_pending_listeners();
    // Moved to a local first, because an action that changes the focus clears pending_fallback_
    // while this loop is running.
    auto fallback = std::move(pending_fallback_);
    pending_fallback_.clear();
    const std::optional<FocusId> focus_before = focused_;
    for (auto& a : fallback) {
        if (!a) break;
        if (dispatch_action(*a)) break;
    }
    // A prompt the command opened has the focus now: a key that follows goes
    // to it, which takes a frame that draws it first.
    if (focused_ != focus_before) draw();
    refresh();
}

// Interceptors come first, then key bindings, and last text input for what no binding handled.
// Returns whether the key was used, which includes a key that only begins or continues a chord.
bool Window::dispatch_keystroke(const Keystroke& keystroke) {
    modifiers_ = keystroke.modifiers;
    if (run_front_interceptors(app_, keystroke, *this)) return true;
    if (app_.run_interceptors(keystroke, *this)) return true;
    auto contexts = context_path();
    std::vector<Keystroke> keys = pending_;
    keys.push_back(keystroke);
    KeyMatch m = app_.keymap().match(keys, contexts);
    // Each key that gets this far makes the timers of earlier keys stale; they compare the number
    // they captured with the current one.
    const std::uint64_t generation = ++pending_generation_;
    if (m.pending) {
        pending_ = keys;
        pending_fallback_.clear();
        for (auto* b : m.bindings) pending_fallback_.push_back(b->action);
        notify_pending_listeners();
        // Keys bound on their own never wait for ever for a key that may not come.
        if (!pending_fallback_.empty() && pending_fallback_.front())
            app_.spawn_after(chord_timeout, [this, alive = std::weak_ptr<bool>(alive_), generation](App&) {
                    if (alive.expired() || generation != pending_generation_ || pending_.empty()) return;
                    run_pending_fallback();
                }).detach();
        return true;
    }
    bool had_pending = !pending_.empty();
    if (had_pending) {
        // Take "g" bound to A and "g g" to B. After "g", a second "g" matches B and skips this
        // block. An "x" runs A and is then handled as a fresh key, while a plain enter runs A and
        // is used up by that.
        if (m.bindings.empty()) {
            // The chord broke off: run what its prefix alone was bound to. Return
            // only confirms it; any other key is then taken on its own.
            const bool confirms = keystroke.key == "enter" && !keystroke.modifiers.any() && !pending_fallback_.empty() &&
                                  pending_fallback_.front();
            run_pending_fallback();
            // The pending keys are cleared by now, so the second pass matches this key alone.
            return confirms || dispatch_keystroke(keystroke);
        }
        pending_.clear();
        notify_pending_listeners();
    }
    pending_fallback_.clear();
    if (!m.bindings.empty() && dispatch_bindings(m.bindings)) return true;
    // Also reached when bindings matched but none handled the key. With a command modifier held
    // the character is not typed.
    if (keystroke.key_char && !keystroke.modifiers.is_command()) {
        if (InputHandler* h = focused_input_handler(); h && h->accepts_text_input()) {
            app_.begin_update();
            h->replace_text_in_range(std::nullopt, *keystroke.key_char);
            app_.end_update();
            return true;
        }
    }
    return false;
}

void Window::type_text(std::string_view text) {
    // Handlers are given valid UTF-8 only; broken input is converted with loss, not refused.
    std::string valid = unicode::is_valid_utf8(text) ? std::string(text) : unicode::to_valid_utf8_lossy(text);
    if (InputHandler* h = focused_input_handler(); h && h->accepts_text_input()) {
        app_.begin_update();
        h->replace_text_in_range(std::nullopt, valid);
        app_.end_update();
    }
}

// ---- pointer

template <class E>
void Window::dispatch_mouse(const E& e) {
    propagate_event_ = true;
    // A copy, since a listener may cause a draw, which clears the list.
    auto listeners = mouse_listeners_;
    app_.begin_update();
    for (auto& l : listeners) {
        if (!propagate_event_) break;
        // The type test is what lets the listener treat the untyped event pointer as an E.
        if (l.type == typeid(E)) l.f(&e, DispatchPhase::capture, *this, app_);
    }
    for (auto it = listeners.rbegin(); it != listeners.rend() && propagate_event_; ++it)
        if (it->type == typeid(E)) it->f(&e, DispatchPhase::bubble, *this, app_);
    app_.end_update();
}

void Window::dispatch_mouse_down(const MouseDownEvent& e) {
    mouse_ = e.position;
    modifiers_ = e.modifiers;
    update_hover();
    // Taken after update_hover(), so it holds what lies under this press. Being paths, the keys
    // still fit when the window is redrawn before the release.
    pressed_keys_ = hovered_keys_;
    if (!pressed_keys_.empty()) refresh();
    dispatch_mouse(e);
}

void Window::dispatch_mouse_up(const MouseUpEvent& e) {
    mouse_ = e.position;
    modifiers_ = e.modifiers;
    update_hover();
    dispatch_mouse(e);
    // The press and the drag are cleared only after the listeners have run, so a handler for the
    // release can still see what was pressed or dragged.
    pending_presses_.clear();
    if (!pressed_keys_.empty()) refresh();
    pressed_keys_.clear();
    if (active_drag_) {
        active_drag_.reset();
        refresh();
    }
}

void Window::dispatch_mouse_move(const MouseMoveEvent& e) {
    mouse_ = e.position;
    modifiers_ = e.modifiers;
    update_hover();
    if (active_drag_) refresh();  // the drag view follows the pointer
    dispatch_mouse(e);
}

void Window::dispatch_scroll_wheel(const ScrollWheelEvent& e) {
    mouse_ = e.position;
    modifiers_ = e.modifiers;
    update_hover();
    dispatch_mouse(e);
}

// ---- simulation

void Window::simulate_keystrokes(std::string_view text) {
    auto keys = parse_keystrokes(text);
    if (!keys) fatal("simulate_keystrokes: " + keys.error().message());
    for (auto& k : *keys) {
        run_until_settled();
        dispatch_keystroke(k);
    }
    run_until_settled();
}

void Window::simulate_input(std::string_view text) {
    run_until_settled();
    type_text(text);
    run_until_settled();
}

void Window::simulate_ime_compose(std::string_view text, std::optional<Utf16Range> selected) {
    run_until_settled();
    std::string valid = unicode::is_valid_utf8(text) ? std::string(text) : unicode::to_valid_utf8_lossy(text);
    if (InputHandler* h = focused_input_handler()) {
        app_.begin_update();
        h->replace_and_mark_text_in_range(std::nullopt, valid, selected);
        app_.end_update();
    }
    run_until_settled();
}

void Window::simulate_ime_commit(std::string_view text) {
    run_until_settled();
    type_text(text);
    // The handler is looked up again after the text went in, and unmark_text() then ends the
    // composition.
    if (InputHandler* h = focused_input_handler()) {
        app_.begin_update();
        h->unmark_text();
        app_.end_update();
    }
    run_until_settled();
}

void Window::simulate_mouse_move(Point p, std::optional<MouseButton> pressed, Modifiers m) {
    run_until_settled();
    dispatch_mouse_move({p, pressed, m});
    run_until_settled();
}

void Window::simulate_mouse_down(Point p, MouseButton b, Modifiers m, int click_count) {
    run_until_settled();
    dispatch_mouse_down({b, p, m, click_count});
    run_until_settled();
}

void Window::simulate_mouse_up(Point p, MouseButton b, Modifiers m, int click_count) {
    run_until_settled();
    dispatch_mouse_up({b, p, m, click_count});
    run_until_settled();
}

void Window::simulate_click(Point p, Modifiers m, int click_count) {
    // The move comes first, so the element is hovered and redrawn as such before the press, as
    // with a real pointer.
    simulate_mouse_move(p, std::nullopt, m);
    simulate_mouse_down(p, MouseButton::left, m, click_count);
    simulate_mouse_up(p, MouseButton::left, m, click_count);
}

void Window::simulate_scroll(Point p, ScrollDelta delta) {
    run_until_settled();
    dispatch_scroll_wheel({p, delta, {}});
    run_until_settled();
}

// ---- queries

namespace {
// Whether `path` ends with "/" + `key`; asked for every drawn element, so
// nothing is allocated.
bool path_ends_with(std::string_view path, std::string_view key) {
    // The character before the key must be a slash: "a/item" ends with "item", "a/myitem" does
    // not. The strict size test keeps that index inside the path.
    return path.size() > key.size() && path.ends_with(key) && path[path.size() - key.size() - 1] == '/';
}
}  // namespace

std::optional<Bounds> Window::bounds_of(const ElementId& id) const {
    // Of the paths ending in `id`, the greatest one answers (the last in path
    // order), and of a path drawn twice, its last drawing.
    const DrawnBounds* out = nullptr;
    const std::string& key = id.key();
    for (const DrawnBounds& d : bounds_by_path_)
        if (path_ends_with(d.path, key) && (!out || d.path >= out->path)) out = &d;
    if (!out) return std::nullopt;
    return out->bounds;
}

std::optional<AccessibilityInfo> Window::accessibility_of(const ElementId& id) const {
    const std::string& key = id.key();
    for (auto& [path, recorded] : a11y_)
        if (path_ends_with(path, key)) return recorded.info;
    return std::nullopt;
}

// The elements point into a11y_, so the result is good only until the next full draw replaces it.
std::vector<AccessibleElement> Window::accessibility_tree() const {
    std::vector<AccessibleElement> out;
    out.reserve(a11y_.size());
    for (auto& [path, recorded] : a11y_) out.push_back({&path, &recorded.info, recorded.focus});
    std::sort(out.begin(), out.end(), [&](const AccessibleElement& a, const AccessibleElement& b) {
        return a11y_.at(*a.path).order < a11y_.at(*b.path).order;
    });
    return out;
}

std::optional<Bounds> Window::bounds_at_path(const std::string& path) const {
    // Goes from the back, so of a path drawn twice the last drawing answers, as in bounds_of().
    for (auto it = bounds_by_path_.rbegin(); it != bounds_by_path_.rend(); ++it)
        if (it->path == path) return it->bounds;
    return std::nullopt;
}

InputHandler* Window::input_handler_within(const std::string& path) const {
    for (auto& [at, focus] : handler_paths_) {
        // Accepts the path itself and what lies below it, but no mere prefix: "a/b" matches "a/b"
        // and "a/b/c", not "a/bc".
        if (at.compare(0, path.size(), path) != 0 || (at.size() > path.size() && at[path.size()] != '/')) continue;
        auto it = input_handlers_.find(focus);
        if (it != input_handlers_.end()) return it->second.get();
    }
    return nullptr;
}

}  // namespace platform
