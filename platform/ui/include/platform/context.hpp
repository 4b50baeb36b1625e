/*
 * Runs code against an entity's state under a per-cell updating flag, which rejects a second
 * update or a read of the same entity in the meantime. Each update also raises the App's update
 * depth, so effects queued inside it wait for the outermost update to end. Handlers for events,
 * notifications and globals hold a weak handle and re-enter through WeakEntity::update, which
 * returns an error for a vanished or busy entity where Entity::update stops the program. Tasks
 * share one state between the returned Task and the posted closure, and run_task fills it in on
 * the UI thread.
 */
#pragma once

// `Context<T>`: what an update of an entity of type T receives beside the
// state: the App and the entity's own handle, and the effects it may queue.

#include "platform/app.hpp"

namespace platform {

template <class T>
class Context {
public:
    Context(App& app, std::shared_ptr<detail::EntityCell> cell) : app_(app), cell_(std::move(cell)) {}

    App& app() { return app_; }
    operator App&() { return app_; }
    EntityId entity_id() const { return cell_->id; }
    Entity<T> entity() const { return Entity<T>(cell_); }
    // The id travels with the handle so that errors can still name the entity once its cell is
    // gone.
    WeakEntity<T> weak_entity() const { return WeakEntity<T>(cell_, cell_->id); }

    // Marks the entity changed: observers run and views showing it redraw.
    void notify() { app_.notify(cell_->id); }
    template <class E>
    void emit(E event) { app_.emit<E>(cell_->id, std::move(event)); }

    // `f(T& self, const E& event, Context<T>&)` for every E that `emitter` emits,
    // while both this entity and the subscription live.
    template <class E, class U, class F>
    Subscription subscribe(const Entity<U>& emitter, F f) {
        // A strong handle captured in the handler would keep this entity alive for as long as the
        // handler exists.
        auto weak = weak_entity();
        return app_.subscribe<E>(emitter.id(), [weak, f = std::move(f)](const E& e, App& app) {
            // The result is false, which removes the handler, only when the entity is gone. If the
            // entity is merely busy with its own update, the handler stays but `f` misses this
            // event.
            return weak.update(app, [&](T& self, Context<T>& cx) { f(self, e, cx); }).ok() || weak.is_alive();
        });
    }
    // `f(T& self, Context<T>&)` after every notify of `other`.
    template <class U, class F>
    Subscription observe(const Entity<U>& other, F f) {
        auto weak = weak_entity();
        return app_.observe(other.id(), [weak, f = std::move(f)](App& app) {
            return weak.update(app, [&](T& self, Context<T>& cx) { f(self, cx); }).ok() || weak.is_alive();
        });
    }
    template <class G, class F>
    Subscription observe_global(F f) {
        auto weak = weak_entity();
        // The App's wrapper returns true whatever happens here, so the handler stays until its
        // subscription ends; once the entity is gone, `f` is simply not called.
        return app_.observe_global<G>([weak, f = std::move(f)](App& app) {
            (void)weak.update(app, [&](T& self, Context<T>& cx) { f(self, cx); });
        });
    }
    // `f(T& self, App&)` just before this entity is dropped.
    template <class F>
    Subscription on_release(F f) {
        return app_.on_release(cell_->id, [f = std::move(f)](void* state, App& app) { f(*static_cast<T*>(state), app); });
    }
    // Runs `f(WeakEntity<T>, App&)` on a later turn; `f` must upgrade the handle.
    template <class F>
    auto spawn(F f) {
        return app_.spawn([weak = weak_entity(), f = std::move(f)](App& app) mutable { return f(weak, app); });
    }
    template <class F>
    auto spawn_after(Duration delay, F f) {
        return app_.spawn_after(delay, [weak = weak_entity(), f = std::move(f)](App& app) mutable { return f(weak, app); });
    }

private:
    App& app_;
    std::shared_ptr<detail::EntityCell> cell_;
};

// ---- templates of App and the entity handles that need the full App

template <class T, class Build>
Entity<T> App::new_entity(Build&& build) {
    auto cell = reserve_cell(typeid(T));
    begin_update();
    // Until the value is stored, read and Entity::update stop the program and WeakEntity::update
    // returns an error, so `build` may hand out its handle but not reach the state through it.
    cell->updating = true;
    {
        Context<T> cx(*this, cell);
        auto value = std::make_shared<T>(build(cx));
        // Taken before the move below leaves `value` empty.
        cell->object = value.get();
        cell->value = std::move(value);
    }
    cell->updating = false;
    end_update();
    return Entity<T>(std::move(cell));
}

template <class T>
const T& Entity<T>::read(const App&) const {
    if (!cell_ || !cell_->value) fatal("read of an entity that is not built");
    if (cell_->updating) fatal("read of " + cell_->id.to_string() + " while it is being updated");
    return *static_cast<const T*>(cell_->object);
}

namespace detail {
struct UpdateGuard {
    App& app;
    EntityCell& cell;
    UpdateGuard(App& a, EntityCell& c) : app(a), cell(c) {
        cell.updating = true;
        app.begin_update();
    }
    ~UpdateGuard() {
        // Cleared before end_update, because ending the outermost update delivers queued effects,
        // and an observer reading this entity would stop the program if the flag were still set.
        cell.updating = false;
        app.end_update();
    }
};
}  // namespace detail

template <class T>
template <class F>
auto Entity<T>::update(App& app, F&& f) const {
    if (!cell_ || !cell_->value) fatal("update of an entity that is not built");
    if (cell_->updating) fatal("nested update of " + cell_->id.to_string());
    // Keeps the cell alive if `f` drops the handle it was called through; declared before the
    // guard, it also outlives the guard's destructor.
    auto keep = cell_;
    detail::UpdateGuard guard(app, *keep);
    Context<T> cx(app, keep);
    return f(*static_cast<T*>(keep->object), cx);
}

template <class T>
template <class F>
auto WeakEntity<T>::update(App& app, F&& f) const {
    using R = std::invoke_result_t<F&, T&, Context<T>&>;
    using Out = Result<R>;
    auto cell = cell_.lock();
    // A cell still being built has no value yet and is reported as gone too.
    if (!cell || !cell->value) return Out(Error(id_.to_string() + " is gone"));
    if (cell->updating) return Out(Error("nested update of " + id_.to_string()));
    detail::UpdateGuard guard(app, *cell);
    Context<T> cx(app, cell);
    if constexpr (std::is_void_v<R>) {
        f(*static_cast<T*>(cell->object), cx);
        return Out();
    } else {
        return Out(f(*static_cast<T*>(cell->object), cx));
    }
}

template <class F>
auto App::spawn(F&& f) -> Task<std::invoke_result_t<F&, App&>> {
    return spawn_after(Duration::zero(), std::forward<F>(f));
}

namespace detail {
template <class R, class F>
void run_task(App& app, TaskState<R>& state, F& f) {
    // Tested on the UI thread just before the call, so a cancelled task neither runs `f` nor calls
    // on_done.
    if (state.cancelled) return;
    app.begin_update();
    if constexpr (std::is_void_v<R>) {
        f();
        state.result.emplace();
    } else {
        state.result.emplace(f());
    }
    state.done = true;
    // The result and `done` are set first so the callback finds a finished task. It is cleared
    // before it is called, and its effects join this same update.
    if (auto then = std::exchange(state.on_done, nullptr)) then();
    app.end_update();
}
}  // namespace detail

template <class F>
auto App::spawn_after(Duration delay, F&& f) -> Task<std::invoke_result_t<F&, App&>> {
    using R = std::invoke_result_t<F&, App&>;
    auto state = std::make_shared<detail::TaskState<R>>();
    auto run = [this, state, alive = std::weak_ptr<bool>(alive_), f = std::forward<F>(f)]() mutable {
        // Tested before `this` is touched, since the closure can outlast the App.
        if (alive.expired()) return;
        auto call = [&] { return f(*this); };
        detail::run_task<R>(*this, *state, call);
    };
    if (delay <= Duration::zero()) dispatcher_->post(std::move(run));
    else dispatcher_->post_after(delay, std::move(run));
    return Task<R>(std::move(state));
}

template <class W, class Then>
auto App::background(W&& work, Then&& then) -> Task<std::invoke_result_t<Then&, std::invoke_result_t<W&>, App&>> {
    using V = std::invoke_result_t<W&>;
    using R = std::invoke_result_t<Then&, V, App&>;
    auto state = std::make_shared<detail::TaskState<R>>();
    Dispatcher* dispatcher = dispatcher_.get();
    dispatcher_->post_background([this, dispatcher, state, alive = std::weak_ptr<bool>(alive_), work = std::forward<W>(work),
                                  then = std::forward<Then>(then)]() mutable {
        // Saves the work if cancelled before a pool thread gets to it; a cancel during the work is
        // caught later by run_task, which drops the value without calling `then`.
        if (state->cancelled) return;
        // `work` must return a value, as a void result could not be stored here or passed to
        // `then`.
        auto value = std::make_shared<V>(work());
        dispatcher->post([this, state, alive, value, then = std::move(then)]() mutable {
            if (alive.expired()) return;
            auto call = [&] { return then(std::move(*value), *this); };
            detail::run_task<R>(*this, *state, call);
        });
    });
    return Task<R>(std::move(state));
}

}  // namespace platform
