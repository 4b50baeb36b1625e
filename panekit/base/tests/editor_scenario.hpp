/*
 * Sets up a test app, a window and one input state, then drives that state through small helpers.
 * Changes go through an update of the state or through the input method's handler, and the helpers
 * that change something let the executor settle before returning, so results can be read straight
 * away. Timed work still waits until the test advances the clock itself.
 */
#pragma once
// A headless input state of any mode in a test window, with its events
// recorded, for scenarios that type, move and let the fake clock run.

#include <algorithm>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/input/state.hpp"
#include "platform/div.hpp"
#include "platform/test_app.hpp"

namespace input::testing {

template <class M>
struct StateScenario {
    using State = InputBaseState<M>;
    using Cx = typename State::Cx;
    // Declared first because the members below are built from it, and members are destroyed in
    // reverse order, so it outlives them.
    platform::TestApp t;
    platform::FocusHandle other{t.app};
    std::unique_ptr<platform::Window> window;
    std::optional<platform::Entity<State>> state;
    std::vector<InputEvent> events;
    platform::Subscription events_sub;

    StateScenario() {
        window = t.open_window([this](platform::Window&, platform::App&) -> platform::AnyElement {
            auto root = platform::div().track_focus(other);
            // The window has to exist before the state can be made, so the root must also build
            // without one.
            if (state) root = std::move(root).child(platform::div().track_focus(state->read(t.app).focus_handle));
            return root;
        });
        state = t.app.new_entity<State>([this](Cx& cx) { return State::make(*window, cx); });
        events_sub = t.app.subscribe<InputEvent>(state->id(), [this](const InputEvent& e, platform::App&) {
            events.push_back(e);
            return true;
        });
        // Draws again now that the state exists, so that its focus handle is part of the tree.
        window->draw();
        t.run_until_parked();
    }

    // Runs `f(State&, Cx&)` in an update of the state, then lets the executor settle.
    template <class F>
    auto with(F f) {
        using Out = decltype(f(std::declval<State&>(), std::declval<Cx&>()));
        // A void result cannot be stored, so it needs its own branch. Otherwise the result is
        // taken before the executor settles and does not reflect work that finishes later.
        if constexpr (std::is_void_v<Out>) {
            state->update(t.app, [&](State& s, Cx& cx) { f(s, cx); });
            t.run_until_parked();
        } else {
            auto out = state->update(t.app, [&](State& s, Cx& cx) { return f(s, cx); });
            t.run_until_parked();
            return out;
        }
    }
    template <class F>
    void edit(F f) {
        state->update(t.app, [&](State& s, Cx& cx) { s.edit(cx, f); });
        t.run_until_parked();
    }
    // Typing as the input method delivers it.
    void type(std::string_view text) {
        InputStateHandler<M>(t.app, *state).replace_text_in_range(std::nullopt, text);
        t.run_until_parked();
    }
    void focus() {
        window->focus(state->read(t.app).focus_handle);
        t.run_until_parked();
    }
    void blur() {
        window->focus(other);
        t.run_until_parked();
    }
    const State& read() { return state->read(t.app); }
    const InputCore& core() { return read().core(); }
    std::string text() { return core().text.to_string(); }
    std::size_t count(InputEvent e) { return std::count(events.begin(), events.end(), e); }
};

}  // namespace input::testing
