#pragma once

// The application core: owns entities, globals and the executor, and queues
// effects (notifications, events, global changes, deferred work) until the
// outermost update ends, so observers always see the state after the whole update.

#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dispatcher.hpp"
#include "platform/entity.hpp"
#include "platform/result.hpp"
#include "platform/subscription.hpp"
#include "platform/task.hpp"

namespace platform {

class Action;
class ActionRegistry;
struct Keystroke;
class Keymap;
class Window;
struct Services;
class TextSystem;

// Programming errors (a missing global, a nested update) stop the program with a message.
[[noreturn]] void fatal(std::string_view message);

namespace detail {
void window_entity_notified(Window& window, EntityId id);
bool window_dispatch_action(Window& window, const Action& action);
bool window_is_active(const Window& window);
void window_refresh(Window& window);
}  // namespace detail

class App {
public:
    // A handler returns false to remove itself (its owner is gone).
    using Handler = std::function<bool(App&, const void* payload)>;
    enum class HandlerKind { observe, event, global, release };

    explicit App(std::shared_ptr<Dispatcher> dispatcher);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    Dispatcher& dispatcher() { return *dispatcher_; }
    const std::shared_ptr<Dispatcher>& shared_dispatcher() const { return dispatcher_; }
    const time::Clock& clock() const { return dispatcher_->clock(); }

    // ---- entities
    // `build(Context<T>&) -> T`; the context's weak handle may be handed out
    // while building (it upgrades once the entity exists).
    template <class T, class Build>
    Entity<T> new_entity(Build&& build);
    template <class T>
    Entity<T> new_entity(T value) {
        return new_entity<T>([&](Context<T>&) { return std::move(value); });
    }
    std::size_t entity_count() const { return cells_.size(); }

    // ---- effects (queued while an update runs)
    void notify(EntityId id);
    template <class E>
    void emit(EntityId emitter, E event) {
        auto payload = std::make_shared<E>(std::move(event));
        queue([this, emitter, payload] { deliver({HandlerKind::event, emitter.value, typeid(E)}, payload.get()); });
    }
    // Runs `f` once the current effects have been delivered.
    void defer(std::function<void(App&)> f);

    // Called after every notify of `id`.
    Subscription observe(EntityId id, std::function<bool(App&)> on_notify);
    // Called for every event of type E emitted by `emitter`.
    template <class E>
    Subscription subscribe(EntityId emitter, std::function<bool(const E&, App&)> on_event) {
        return add_handler({HandlerKind::event, emitter.value, typeid(E)},
                           [f = std::move(on_event)](App& app, const void* p) { return f(*static_cast<const E*>(p), app); });
    }
    // Called with the state just before an entity is dropped.
    Subscription on_release(EntityId id, std::function<void(void* state, App&)> hook);

    // ---- typed globals
    template <class G>
    void set_global(G value) {
        auto& slot = globals_[typeid(G)];
        slot = std::make_shared<G>(std::move(value));
        global_changed(typeid(G));
    }
    template <class G>
    bool has_global() const { return globals_.count(typeid(G)) > 0; }
    // The global must have been set; a missing one is a programming error.
    template <class G>
    const G& global() const {
        auto it = globals_.find(typeid(G));
        if (it == globals_.end()) fatal(std::string("no global of type ") + typeid(G).name());
        return *static_cast<const G*>(it->second.get());
    }
    // Installs a default-constructed value on first use.
    template <class G>
    G& default_global() {
        auto& slot = globals_[typeid(G)];
        if (!slot) slot = std::make_shared<G>();
        return *static_cast<G*>(slot.get());
    }
    // `f(G&, App&)`; observers run after the update.
    template <class G, class F>
    auto update_global(F&& f) {
        auto it = globals_.find(typeid(G));
        if (it == globals_.end()) fatal(std::string("no global of type ") + typeid(G).name());
        auto keep = it->second;  // the global may be replaced inside
        if (!leased_globals_.insert(typeid(G)).second) fatal(std::string("global already being updated: ") + typeid(G).name());
        begin_update();
        struct Done {
            App& app;
            ~Done() {
                app.leased_globals_.erase(typeid(G));
                app.global_changed(typeid(G));
                app.end_update();
            }
        } done{*this};
        return f(*static_cast<G*>(keep.get()), *this);
    }
    template <class G>
    Subscription observe_global(std::function<void(App&)> f) {
        return add_handler({HandlerKind::global, 0, typeid(G)}, [f = std::move(f)](App& app, const void*) {
            f(app);
            return true;
        });
    }

    // ---- executor
    // Runs `f(App&)` on the UI thread on a later turn.
    template <class F>
    auto spawn(F&& f) -> Task<std::invoke_result_t<F&, App&>>;
    // Runs `f(App&)` on the UI thread once `delay` has passed.
    template <class F>
    auto spawn_after(Duration delay, F&& f) -> Task<std::invoke_result_t<F&, App&>>;
    // Runs `work()` on the pool, then `then(result, App&)` on the UI thread.
    template <class W, class Then>
    auto background(W&& work, Then&& then)
        -> Task<std::invoke_result_t<Then&, std::invoke_result_t<W&>, App&>>;

    // ---- actions, keys and windows (defined in their own headers)
    Keymap& keymap() { return *keymap_; }
    Services& services() { return *services_; }
    TextSystem& text_system() { return *text_system_; }
    void set_text_system(std::shared_ptr<TextSystem> text_system);
    // App-level action handlers run when the focus path left the action unhandled.
    template <class A>
    Subscription on_action(std::function<void(const A&, App&)> f) {
        return add_action_handler(typeid(A), [f = std::move(f)](const Action& a, App& app) {
            f(static_cast<const A&>(a), app);
        });
    }
    Subscription add_action_handler(std::type_index type, std::function<void(const Action&, App&)> f);
    // Dispatches to the focused window's focus path, or to app-level handlers only.
    bool dispatch_action(const Action& action);
    // Inside an action handler: let the action go on to the next handler.
    void propagate() { propagate_ = true; }
    // Runs before key-binding dispatch in every window; returning true stops the keystroke.
    Subscription intercept_keystrokes(std::function<bool(const Keystroke&, Window&)> f);
    bool run_interceptors(const Keystroke& keystroke, Window& window);
    // Fresh ids for focus handles and hitboxes.
    std::uint64_t fresh_id() { return next_id_++; }
    bool reduced_motion() const { return reduced_motion_; }
    void set_reduced_motion(bool on) { reduced_motion_ = on; }
    const std::vector<Window*>& windows() const { return windows_; }
    // Asks every window for a new frame.
    void refresh_windows();
    Window* active_window() const;
    // The open window with this id (`Window::id`), if it is still open.
    Window* window(std::uint64_t id) const;

    // ---- internals shared with the templates and the window
    void begin_update() { ++update_depth_; }
    void end_update();
    void queue(std::function<void()> effect);
    void deliver(std::tuple<HandlerKind, std::uint64_t, std::type_index> key, const void* payload);
    Subscription add_handler(std::tuple<HandlerKind, std::uint64_t, std::type_index> key, Handler handler);
    std::shared_ptr<detail::EntityCell> reserve_cell(std::type_index type);
    void cell_dropped(detail::EntityCell& cell);
    void global_changed(std::type_index type);
    bool take_propagate() { return std::exchange(propagate_, false); }
    bool run_app_action_handlers(const Action& action);
    void register_window(Window* w);
    void unregister_window(Window* w);

private:
    using Key = std::tuple<HandlerKind, std::uint64_t, std::type_index>;
    void flush_effects();

    std::shared_ptr<Dispatcher> dispatcher_;
    std::shared_ptr<bool> alive_;
    std::uint64_t next_entity_ = 1;
    std::uint64_t next_handler_ = 1;
    std::unordered_map<std::uint64_t, detail::EntityCell*> cells_;
    std::map<Key, std::map<std::uint64_t, std::shared_ptr<Handler>>> handlers_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> globals_;
    std::set<std::type_index> leased_globals_;
    std::deque<std::function<void()>> effects_;
    std::set<std::uint64_t> pending_notifies_;
    int update_depth_ = 0;
    bool flushing_ = false;
    bool propagate_ = false;
    bool reduced_motion_ = false;
    std::map<std::type_index, std::map<std::uint64_t, std::function<void(const Action&, App&)>>> action_handlers_;
    std::map<std::uint64_t, std::function<bool(const Keystroke&, Window&)>> interceptors_;
    std::uint64_t next_id_ = 1;
    std::unique_ptr<Keymap> keymap_;
    std::unique_ptr<Services> services_;
    std::shared_ptr<TextSystem> text_system_;
    std::vector<Window*> windows_;
};

}  // namespace platform

#include "platform/context.hpp"
