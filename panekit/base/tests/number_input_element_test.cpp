/*
 * Drives a number input through real clicks and keystrokes in a test window. The element is
 * rebuilt on each draw around a state entity that outlives it and holds the text and step
 * settings. A step request ends in one of three ways: the text changes, an event goes to the
 * owner, or the action passes on to the application. The fixture records all three.
 */
#include "base/actions.hpp"
#include "base/init.hpp"
#include "base/number_input_element.hpp"

#include "platform/test_app.hpp"

#include <gtest/gtest.h>

namespace number_input_element_test {

using namespace platform;

namespace {

struct Fixture {
    TestApp t;
    std::optional<Entity<base::NumberInputState>> state;
    bool stacked = false;
    bool disabled = false;
    std::vector<bool> events;
    int unhandled = 0;
    Subscription app_handler, sub;
    // Declared last and so destroyed first, while the state and the application still exist.
    std::unique_ptr<Window> window;

    // The callbacks capture this, so a fixture has to stay where it was built.
    Fixture() {
        base::init(t.app);
        window = t.open_window([this](Window&, App&) -> AnyElement {
            // The state is made from the window and can't exist before it, so the window may have
            // to draw without one.
            if (!state) return AnyElement(div());
            auto sized = [](base::Button b) {
                // A fixed size gives the buttons an area whose centre can be clicked.
                b.container() = std::move(b.container()).w(px(20)).h(px(20));
                return b;
            };
            return AnyElement(div().w(px(200)).h(px(40)).child(base::NumberInput(*state)
                                                                   .stacked(stacked)
                                                                   .disabled(disabled)
                                                                   .decrement_button(sized)
                                                                   .increment_button(sized)
                                                                   .input(AnyElement(div().id("field").h(px(20))))
                                                                   .into_element()));
        });
        state = t.app.new_entity<base::NumberInputState>(
            [this](base::NumberInputState::Cx& cx) { return base::NumberInputState::make(*window, cx); });
        sub = t.app.subscribe<base::NumberInputEvent>(state->id(), [this](const base::NumberInputEvent& e, App&) {
            events.push_back(e.increment);
            return true;
        });
        // Registered on the application, this handler counts increments that the input didn't
        // consume.
        app_handler = t.app.on_action<number_input::Increment>([this](const number_input::Increment&, App&) { ++unhandled; });
        // Draws again now that the state exists, so the input and its buttons have bounds.
        window->refresh();
        t.run_until_parked();
    }
    void set(std::string_view text, std::optional<input::NumberStep> step) {
        state->update(t.app, [&](base::NumberInputState& s, base::NumberInputState::Cx& cx) {
            s.number_step = step;
            s.set_value(text, cx);
        });
        // The redraw also picks up layout flags that a test changed beforehand.
        window->refresh();
        t.run_until_parked();
    }
    std::string text() { return state->read(t.app).unmask_value(); }
    void click(const char* id) {
        auto b = window->bounds_of(id);
        // A failed ASSERT returns from this function only, which is why it returns void; the
        // calling test goes on.
        ASSERT_TRUE(b) << id;
        window->simulate_click(b->center());
        t.run_until_parked();
    }
};

}  // namespace

TEST(NumberInputElement, ButtonsStepTheValueWithoutTakingFocus) {
    Fixture f;
    // There is no lower or upper bound. The step is added to the value as it stands, so 1.25 gives
    // 1.35 and isn't pulled to a multiple of 0.1.
    f.set("1.25", input::NumberStep{0.1, std::nullopt, std::nullopt});
    f.window->focus(f.state->read(f.t.app).focus_handle);
    auto focused = f.window->focused();
    f.click("increment");
    EXPECT_EQ(f.text(), "1.35");
    f.click("decrement");
    f.click("decrement");
    EXPECT_EQ(f.text(), "1.15");
    EXPECT_EQ(f.window->focused(), focused);

    // 9 + 5 would be 14, so the first click stops at the upper bound of 10.
    f.set("9", input::NumberStep{5, std::nullopt, 10});
    f.click("increment");
    EXPECT_EQ(f.text(), "10");
    f.click("increment");
    EXPECT_EQ(f.text(), "10");  // at the bound: nothing, no event
    EXPECT_TRUE(f.events.empty());
    // The element's id includes the number of its state entity, which keeps several inputs in one
    // window apart.
    auto a11y = f.window->accessibility_of(ElementId("number-input", static_cast<std::size_t>(f.state->id().value)));
    ASSERT_TRUE(a11y);
    EXPECT_EQ(a11y->role, "spin-button");
    EXPECT_EQ(a11y->value, "10");
}

TEST(NumberInputElement, WithoutStepSettingsTheOwnerIsTold) {
    Fixture f;
    f.set("3", std::nullopt);
    f.click("increment");
    f.click("decrement");
    EXPECT_EQ(f.text(), "3");
    // True stands for increment, and the order of the clicks is kept.
    EXPECT_EQ(f.events, (std::vector<bool>{true, false}));
}

TEST(NumberInputElement, UpKeyStepsUnlessDisabled) {
    for (bool disabled : {false, true}) {
        // A new fixture for each round starts the counters at zero.
        Fixture f;
        // Set before the value, because the redraw made there is what applies it.
        f.disabled = disabled;
        f.set("2", input::NumberStep{1, std::nullopt, std::nullopt});
        f.window->focus(f.state->read(f.t.app).focus_handle);
        f.window->simulate_keystrokes("up up");
        EXPECT_EQ(f.text(), disabled ? "2" : "4");
        EXPECT_EQ(f.unhandled, disabled ? 2 : 0);  // a disabled input lets the action go on
        f.click("increment");
        EXPECT_EQ(f.text(), disabled ? "2" : "5");
    }
}

TEST(NumberInputElement, ButtonOrderFollowsTheLayout) {
    for (bool stacked : {false, true}) {
        Fixture f;
        f.stacked = stacked;
        // The constructor has already drawn the default layout, so the changed flag needs another
        // draw before bounds are read.
        f.window->refresh();
        f.t.run_until_parked();
        auto dec = *f.window->bounds_of("decrement"), inc = *f.window->bounds_of("increment"), field = *f.window->bounds_of("field");
        if (stacked) {
            // Vertical positions grow downwards: increment sits above decrement.
            EXPECT_LT(inc.top(), dec.top());
            EXPECT_LT(field.left(), inc.left());
        } else {
            // Side by side, the order from the left is decrement, field, increment.
            EXPECT_LT(dec.left(), field.left());
            EXPECT_LT(field.left(), inc.left());
        }
    }
}

}  // namespace number_input_element_test
