// The examples of README.md, kept compiling and passing.
#include <gtest/gtest.h>

#include "platform/action_registration.hpp"
#include "platform/div.hpp"
#include "platform/test_app.hpp"

namespace readme {
namespace readme_test {

struct Increment : platform::UnitAction<Increment> {
    static constexpr const char* action_name = "counter::Increment";
};
// Registration stands at namespace scope, outside any function, and follows the full definition of
// the action.
PLATFORM_REGISTER_ACTION(Increment);

struct Counter {
    int count = 0;
    platform::AnyElement render(platform::Window&, platform::Context<Counter>& cx) {
        // The handler holds a weak handle rather than `this`, so it doesn't keep the counter
        // alive. The update can fail once the entity is gone, and that result is dropped.
        auto self = cx.weak_entity();
        return platform::div().id("counter").flex().gap(platform::px(8))
            .key_context("Counter")
            .on_action<Increment>([self](const Increment&, platform::Window&, platform::App& app) {
                (void)self.update(app, [](Counter& c, platform::Context<Counter>& cx) {
                    ++c.count;
                    // Asks for a new render; the scene text checked in the test comes from `count`
                    // as read during render.
                    cx.notify();
                });
            })
            .child("Count: " + std::to_string(count));
    }
};

TEST(Readme, CounterIncrementsOnItsChord) {
    platform::TestApp t;
    // The binding's context must equal the `key_context` set in render, and both strokes are
    // needed to complete the chord.
    t.app.keymap().add(*platform::KeyBinding::make("ctrl-c ctrl-i", Increment{}, "Counter"));
    auto counter = t.app.new_entity(Counter{});
    auto window = t.open_window(counter);
    window->simulate_keystrokes("ctrl-c ctrl-i");
    EXPECT_EQ(counter.read(t.app).count, 1);
    EXPECT_EQ(window->scene().text(), "Count: 1");
    EXPECT_TRUE(window->bounds_of(platform::ElementId("counter")).has_value());
    t.advance_clock(std::chrono::milliseconds(500));
}

}  // namespace readme_test
}  // namespace readme
