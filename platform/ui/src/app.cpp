/*
 * Holds an application's entity cells, handlers, windows and queued effects, and decides when the
 * effects run. Notifications, deferred calls and global changes are queued and run in order once
 * the outermost update has ended; what they queue in turn joins the same flush. Handlers are kept
 * by kind, entity and type, and registering one returns a Subscription that removes it. Actions go
 * to a window when one is registered, else to the app's own handlers, while keystroke interceptors
 * may stop a key.
 */
#include "platform/app.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/action.hpp"
#include "platform/keymap.hpp"
#include "platform/log.hpp"
#include "platform/services.hpp"
#include "platform/text_system.hpp"
#include "platform/window.hpp"

namespace platform {

void fatal(std::string_view message) {
    std::fprintf(stderr, "fatal: %.*s\n", static_cast<int>(message.size()), message.data());
    std::abort();
}

namespace detail {
EntityCell::~EntityCell() {
    if (app) app->cell_dropped(*this);
}
}  // namespace detail

App::App(std::shared_ptr<Dispatcher> dispatcher)
    : dispatcher_(std::move(dispatcher)),
      alive_(std::make_shared<bool>(true)),
      keymap_(std::make_unique<Keymap>()),
      services_(std::make_unique<Services>(fake_services())),
      text_system_(std::make_shared<FakeTextSystem>()) {}

// The order matters: alive_ expires before any handler is destroyed, so a Subscription cancelled
// from here on leaves the maps alone, and cells that outlive the App lose their pointer to it, so
// their destructors do not call back.
App::~App() {
    if (dispatcher_) dispatcher_->drop_pending();
    alive_.reset();
    for (auto& [id, cell] : cells_) cell->app = nullptr;
    cells_.clear();
    handlers_.clear();
    effects_.clear();
    globals_.clear();
}

void App::set_text_system(std::shared_ptr<TextSystem> text_system) { text_system_ = std::move(text_system); }

// cells_ keeps only a raw pointer, so the returned shared_ptr decides how long the cell lives; its
// destructor takes the entry out again through cell_dropped.
std::shared_ptr<detail::EntityCell> App::reserve_cell(std::type_index type) {
    auto cell = std::make_shared<detail::EntityCell>();
    cell->app = this;
    cell->id = EntityId{next_entity_++};
    cell->type = type;
    cells_[cell->id.value] = cell.get();
    return cell;
}

void App::cell_dropped(detail::EntityCell& cell) {
    cells_.erase(cell.id.value);
    if (cell.object) {
        Key key{HandlerKind::release, cell.id.value, typeid(void)};
        if (auto it = handlers_.find(key); it != handlers_.end()) {
            // The hooks are moved out first, so one that adds or removes handlers cannot disturb
            // this loop. The object still exists while they run, and effects they queue wait until
            // the last hook is done.
            auto hooks = std::move(it->second);
            handlers_.erase(it);
            begin_update();
            for (auto& [hid, h] : hooks) (*h)(*this, cell.object);
            end_update();
        }
    }
    for (auto it = handlers_.begin(); it != handlers_.end();) {
        auto kind = std::get<0>(it->first);
        if (std::get<1>(it->first) == cell.id.value && (kind == HandlerKind::observe || kind == HandlerKind::event))
            it = handlers_.erase(it);
        else
            ++it;
    }
}

void App::end_update() {
    if (--update_depth_ == 0 && !flushing_) flush_effects();
}

void App::queue(std::function<void()> effect) {
    effects_.push_back(std::move(effect));
    if (update_depth_ == 0 && !flushing_) flush_effects();
}

// The raised depth and flushing_ keep updates nested in an effect from starting a second flush.
// Each effect is taken off the queue before it runs, since it may append more, which this same
// loop then picks up.
void App::flush_effects() {
    flushing_ = true;
    while (!effects_.empty()) {
        auto effect = std::move(effects_.front());
        effects_.pop_front();
        ++update_depth_;
        effect();
        --update_depth_;
    }
    flushing_ = false;
}

void App::notify(EntityId id) {
    if (!pending_notifies_.insert(id.value).second) return;  // one delivery per flush
    queue([this, id] {
        // Cleared before delivery, so an observer that notifies the same entity queues a fresh
        // round. Three notifies before the flush give one delivery; one made during it gives a
        // second.
        pending_notifies_.erase(id.value);
        deliver({HandlerKind::observe, id.value, typeid(void)}, nullptr);
        // Observers may open or close windows, so a copy is walked and each window is looked up
        // again before use.
        auto windows = windows_;
        for (Window* w : windows)
            if (std::find(windows_.begin(), windows_.end(), w) != windows_.end()) detail::window_entity_notified(*w, id);
    });
}

void App::defer(std::function<void(App&)> f) {
    queue([this, f = std::move(f)] { f(*this); });
}

void App::global_changed(std::type_index type) {
    queue([this, type] { deliver({HandlerKind::global, 0, type}, nullptr); });
}

// Runs the handlers present at the start: ones added meanwhile wait for the next delivery, removed
// ones are skipped. The shared pointers in the snapshot keep a handler alive even if it removes
// itself while running. Returning false unsubscribes it.
void App::deliver(Key key, const void* payload) {
    auto it = handlers_.find(key);
    if (it == handlers_.end()) return;
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Handler>>> snapshot(it->second.begin(), it->second.end());
    for (auto& [hid, handler] : snapshot) {
        auto now = handlers_.find(key);
        if (now == handlers_.end() || !now->second.count(hid)) continue;  // removed meanwhile
        if (!(*handler)(*this, payload)) {
            // Looked up again because the handler may have changed handlers_ and left the earlier
            // iterator dangling.
            now = handlers_.find(key);
            if (now != handlers_.end()) now->second.erase(hid);
        }
    }
}

Subscription App::add_handler(Key key, Handler handler) {
    auto hid = next_handler_++;
    handlers_[key][hid] = std::make_shared<Handler>(std::move(handler));
    // The weak pointer lets a Subscription outlive the App: once alive_ is gone, `this` is not
    // touched.
    return Subscription([this, alive = std::weak_ptr<bool>(alive_), key, hid] {
        if (alive.expired()) return;
        auto it = handlers_.find(key);
        if (it == handlers_.end()) return;
        it->second.erase(hid);
        if (it->second.empty()) handlers_.erase(it);
    });
}

Subscription App::observe(EntityId id, std::function<bool(App&)> on_notify) {
    return add_handler({HandlerKind::observe, id.value, typeid(void)},
                       [f = std::move(on_notify)](App& app, const void*) { return f(app); });
}

Subscription App::on_release(EntityId id, std::function<void(void*, App&)> hook) {
    return add_handler({HandlerKind::release, id.value, typeid(void)}, [f = std::move(hook)](App& app, const void* state) {
        f(const_cast<void*>(state), app);
        return true;
    });
}

Subscription App::add_action_handler(std::type_index type, std::function<void(const Action&, App&)> f) {
    auto hid = next_handler_++;
    action_handlers_[type][hid] = std::move(f);
    return Subscription([this, alive = std::weak_ptr<bool>(alive_), type, hid] {
        if (!alive.expired()) action_handlers_[type].erase(hid);
    });
}

// Walks the handlers from the highest id down, so the latest added goes first, and stops at one
// that did not ask to propagate. With ids 3 and 5, 5 runs first and 3 only if 5 lets the action
// through.
bool App::run_app_action_handlers(const Action& action) {
    auto it = action_handlers_.find(action.type());
    // Cancelling a handler leaves its type's map in place, so an empty map also means there is
    // none.
    if (it == action_handlers_.end() || it->second.empty()) return false;
    auto snapshot = it->second;
    begin_update();
    bool handled = false;
    for (auto it2 = snapshot.rbegin(); it2 != snapshot.rend(); ++it2) {
        propagate_ = false;
        it2->second(action, *this);
        if (!take_propagate()) {
            handled = true;
            break;
        }
    }
    end_update();
    return handled;
}

// Falls back to the window registered first when none is active, so null means there are no
// windows at all.
Window* App::active_window() const {
    for (Window* w : windows_)
        if (detail::window_is_active(*w)) return w;
    return windows_.empty() ? nullptr : windows_.front();
}

bool App::dispatch_action(const Action& action) {
    if (Window* w = active_window()) return detail::window_dispatch_action(*w, action);
    return run_app_action_handlers(action);
}

void App::refresh_windows() {
    for (Window* w : windows_) detail::window_refresh(*w);
}

Window* App::window(std::uint64_t id) const {
    for (Window* w : windows_)
        if (w->id() == id) return w;
    return nullptr;
}

void App::register_window(Window* w) { windows_.push_back(w); }
void App::unregister_window(Window* w) { windows_.erase(std::remove(windows_.begin(), windows_.end(), w), windows_.end()); }

}  // namespace platform

namespace platform {

Subscription App::intercept_keystrokes(std::function<bool(const Keystroke&, Window&)> f) {
    auto hid = next_handler_++;
    interceptors_[hid] = std::move(f);
    return Subscription([this, alive = std::weak_ptr<bool>(alive_), hid] {
        if (!alive.expired()) interceptors_.erase(hid);
    });
}

// Works on a copy so interceptors can add or remove others while running; the count check skips
// those removed meanwhile. The first to return true ends the walk.
bool App::run_interceptors(const Keystroke& keystroke, Window& window) {
    auto snapshot = interceptors_;
    begin_update();
    bool stop = false;
    for (auto& [hid, f] : snapshot)
        if (interceptors_.count(hid) && f(keystroke, window)) {
            stop = true;
            break;
        }
    end_update();
    return stop;
}

}  // namespace platform
