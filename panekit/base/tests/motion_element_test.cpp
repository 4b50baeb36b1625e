/*
 * Runs the motion helpers inside a real window whose clock is moved by hand. On each draw the
 * render callback asks a helper for the current value, and a helper that is still moving requests
 * another frame, which leaves the window dirty after the draw. The tests read both the value and
 * that dirty flag.
 */
#include "base/motion_element.hpp"

#include "platform/div.hpp"
#include "platform/test_app.hpp"

#include <gtest/gtest.h>

namespace motion_element_test {

using namespace platform;
using namespace std::chrono_literals;

namespace {

// Draws one value per frame; frames are drawn by hand so that a running
// animation's frame requests stay visible as a dirty window.
struct Fixture {
    TestApp t;
    float target = 0;
    float value = -1;
    std::function<float(Window&, App&)> step;
    std::unique_ptr<Window> window;

    // The step function must be set before this call, because calling an empty std::function
    // throws.
    void open() {
        window = t.open_window([this](Window& w, App& a) -> AnyElement {
            // The extra 1 keeps the box from having zero width while the value is 0.
            value = step(w, a);
            return AnyElement(div().id("box").w(px(value + 1)).h(px(10)));
        });
    }
    // Moves the clock and draws once; true when another frame was asked for.
    bool frame_after(Duration d) {
        t.dispatcher->advance_clock(d);
        // Refreshing forces a draw even at rest. A window still dirty afterwards was marked during
        // that draw.
        window->refresh();
        window->draw();
        return window->is_dirty();
    }
};

}  // namespace

TEST(MotionElement, TransitionAsksForFramesOnlyWhileRunning) {
    Fixture f;
    motion::TransitionStatus status{};
    auto transition = motion::Transition::make(100ms).with_easing(motion::Easing(motion::Easing::Linear{}));
    f.step = [&](Window& w, App& a) {
        auto r = motion::transition_with_status({ElementId("box"), "width"}, transition, w, a, f.target);
        status = r.status;
        return r.value;
    };
    f.open();
    EXPECT_EQ(status, motion::TransitionStatus::Idle);
    EXPECT_FALSE(f.frame_after(16ms));  // at rest: no frames

    f.target = 100;
    // No time passes here: this draw notices the new target and starts the leg, so 50ms later the
    // linear value is halfway, at 50.
    EXPECT_TRUE(f.frame_after(0ms));
    EXPECT_EQ(status, motion::TransitionStatus::Running);
    EXPECT_TRUE(f.frame_after(50ms));
    EXPECT_NEAR(f.value, 50, 0.5f);
    EXPECT_FALSE(f.frame_after(60ms));  // the leg has ended
    EXPECT_EQ(f.value, 100);
    EXPECT_FALSE(f.frame_after(16ms));

    f.t.app.set_reduced_motion(true);
    f.target = 0;
    EXPECT_FALSE(f.frame_after(0ms));  // snaps
    EXPECT_EQ(f.value, 0);
}

TEST(MotionElement, SpringSettlesAndThenRests) {
    Fixture f;
    motion::Spring spring;
    spring.period = 200ms;
    f.step = [&](Window& w, App& a) { return motion::spring({ElementId("box"), "x"}, spring, w, a, f.target); };
    f.open();
    EXPECT_FALSE(f.frame_after(16ms));
    f.target = 20;
    // The cap ends the loop if the spring keeps asking for frames, and the upper bound below then
    // fails. The lower bound rules out a jump straight to the target.
    int frames = 0;
    while (f.frame_after(16ms) && frames < 200) ++frames;
    EXPECT_GT(frames, 3);
    EXPECT_LT(frames, 200);
    EXPECT_NEAR(f.value, 20, 0.01f);
    EXPECT_FALSE(f.frame_after(16ms));
}

TEST(MotionElement, EnterEffectRunsOnceFromTheFirstFrame) {
    TestApp t;
    bool shown = true;
    auto window = t.open_window([&](Window&, App&) -> AnyElement {
        if (!shown) return AnyElement(div());
        auto fade = motion::EffectTransition::make(100ms).fade(0, 1).ease([](float p) { return p; });
        return motion::apply_effect(fade, div().w(px(10)).h(px(10)).bg(white()), "fade-in");
    });
    // An empty scene gives -1, which can't be mistaken for a fully faded item at 0.
    auto opacity = [&] { return window->scene().items().empty() ? -1.0f : window->scene().items().back().opacity; };
    EXPECT_EQ(opacity(), 0);
    EXPECT_TRUE(window->is_dirty());
    t.dispatcher->advance_clock(50ms);
    window->draw();
    EXPECT_NEAR(opacity(), 0.5f, 0.01f);
    t.dispatcher->advance_clock(60ms);
    window->draw();
    EXPECT_EQ(opacity(), 1);
    // One more draw is made before the check, so the test doesn't say whether the finishing frame
    // itself leaves the window dirty.
    window->draw();
    EXPECT_FALSE(window->is_dirty());
    window->refresh();
    window->draw();
    EXPECT_EQ(opacity(), 1);  // not repeated while the element stays
}

}  // namespace motion_element_test
