#pragma once
// The closing of a pane, of the minibuffer line or of the unsaved-changes
// dot: a flag that stays set while the closing plays and is cleared 150 ms
// later by a detached foreground timer, which then redraws its owner.
//
// Each closing carries its own token and a timer clears only the closing it
// started: a pane shown and hidden again within 150 ms plays its whole second
// closing, and a minibuffer prompt opened while a cancelled one slides out
// stays open. Timers hold their owner weakly; one that fires after the owner
// is gone does nothing. UI thread only.
#include <chrono>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include "platform/app.hpp"
#include "platform/context.hpp"

namespace quorvel {

inline constexpr std::chrono::milliseconds closing_delay{150};

class ClosingFlag {
public:
    bool on() const { return on_; }
    // Changes with every closing started and every clear: it names the
    // current opening or closing, so a motion can play each one anew.
    std::uint64_t token() const { return token_; }
    // Sets the flag for a new closing and names it.
    std::uint64_t start() {
        on_ = true;
        return ++token_;
    }
    // Ends any closing at once (shown again, or hidden without animation);
    // the timers still running go stale.
    void clear() {
        on_ = false;
        ++token_;
    }
    // The timer of closing `token`: clears the flag and answers true only
    // while that closing is still the current one.
    bool finish(std::uint64_t token) {
        if (!on_ || token != token_) return false;
        on_ = false;
        return true;
    }

private:
    bool on_ = false;
    std::uint64_t token_ = 0;
};

// Runs `f(T&, Cx&)` on the entity 150 ms from now, if it still exists. `Cx`
// is the entity's `platform::Context<T>`, or a context like it: one whose
// `weak_entity()` gives a handle with `update(app, f(T&, Cx&))`.
template <class T, class Cx, class F>
void after_closing_delay(Cx& cx, F f) {
    platform::App& app = cx.app();
    app.spawn_after(closing_delay, [weak = cx.weak_entity(), f = std::move(f)](platform::App& a) mutable {
           (void)weak.update(a, [&](T& self, Cx& c) { f(self, c); });
       })
        .detach();
}

// Starts a closing of `self.*flag` and redraws; 150 ms later the timer ends
// that closing, runs `done` (when given) and redraws again.
template <class T, class Cx>
void start_closing(T& self, ClosingFlag T::*flag, Cx& cx, std::type_identity_t<std::function<void(T&)>> done = {}) {
    std::uint64_t token = (self.*flag).start();
    cx.notify();
    after_closing_delay<T>(cx, [flag, token, done = std::move(done)](T& s, Cx& c) {
        if (!(s.*flag).finish(token)) return;
        if (done) done(s);
        c.notify();
    });
}

}  // namespace quorvel
