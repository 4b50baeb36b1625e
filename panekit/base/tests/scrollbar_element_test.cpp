#include "base/scroll_handles.hpp"
#include "base/scrollbar_element.hpp"
#include "base/theme.hpp"

#include "platform/div.hpp"
#include "platform/test_app.hpp"

#include <gtest/gtest.h>

namespace scrollbar_element_test {

using namespace platform;
using namespace std::chrono_literals;

namespace {

// A 200 × 400 scroll container over 1,600 pixels of content, with a vertical
// scrollbar over it; a press that reaches the page behind is counted.
struct Fixture {
    TestApp t;
    ScrollHandle handle;
    std::optional<base::ScrollbarShow> show;
    int page_presses = 0;
    std::unique_ptr<Window> window;

    explicit Fixture(std::optional<base::ScrollbarShow> s = std::nullopt) : show(s) {}

    void open() {
        window = t.open_window([this](Window&, App&) -> AnyElement {
            auto bar = scrollbar::Scrollbar(std::make_shared<scrollbar::ContainerScrollbarHandle>(handle)).id("bar").vertical();
            if (show) bar = std::move(bar).show(*show);
            return AnyElement(div()
                                  .w(px(200))
                                  .h(px(400))
                                  .on_mouse_down(MouseButton::left, [this](const MouseDownEvent&, Window&, App&) { ++page_presses; })
                                  .child(div().size_full().overflow_y_scroll().track_scroll(handle).child(div().h(px(1600))))
                                  .child(std::move(bar)));
        });
        t.run_until_parked();
    }
    void redraw() {
        window->refresh();
        t.run_until_parked();
    }
    // The thumb: the quad painted last (the track comes just before it).
    const Quad& thumb() const { return *window->scene().all<Quad>().back(); }
    float thumb_alpha() const { return thumb().background.solid().value_or(Hsla{}).a; }
};

}  // namespace

TEST(ScrollbarElement, ThumbQuadSitsWhereTheGeometrySays) {
    Fixture f;
    f.open();
    f.handle.set_offset({0, -600});
    f.redraw();
    // Track at the right edge, 16 wide; thumb 100 long from 150, less the 4-pixel insets.
    auto quads = f.window->scene().all<Quad>();
    ASSERT_GE(quads.size(), 2u);
    EXPECT_EQ(quads[quads.size() - 2]->bounds, bounds(184, 0, 16, 400));
    EXPECT_EQ(f.thumb().bounds, bounds(190, 154, 6, 92));
    EXPECT_GT(f.thumb_alpha(), 0.0f);

    f.handle.set_offset({0, -1200});
    f.redraw();
    EXPECT_EQ(f.thumb().bounds, bounds(190, 304, 6, 92));  // ends 4 above the bottom
}

TEST(ScrollbarElement, ShowsWhileScrollingAndHidesAfterTheDelay) {
    Fixture f;
    f.open();
    EXPECT_EQ(f.thumb_alpha(), 0.0f);  // a fresh bar starts hidden
    f.handle.set_offset({0, -100});
    f.redraw();
    EXPECT_EQ(f.thumb_alpha(), 0.35f);
    f.t.advance_clock(1900ms);
    EXPECT_EQ(f.thumb_alpha(), 0.35f);
    f.t.advance_clock(100ms);  // the hide task wakes the window once the 2 s pass
    EXPECT_EQ(f.thumb_alpha(), 0.0f);

    // A hidden bar cannot be grabbed: the press reaches the page.
    f.window->simulate_mouse_down({192, 20});
    f.window->simulate_mouse_up({192, 20});
    EXPECT_EQ(f.page_presses, 1);
    EXPECT_EQ(f.handle.offset().y, -100);
}

TEST(ScrollbarElement, AlwaysShownBarTakesTrackClicksAndDrags) {
    Fixture f(base::ScrollbarShow::Always);
    f.open();
    EXPECT_EQ(f.thumb_alpha(), 0.35f);

    // A click 100 below the top maps onto the whole content length.
    f.window->simulate_click({192, 100});
    EXPECT_NEAR(f.handle.offset().y, -1600.0f * (100 - 46) / (400 - 92), 0.01f);
    EXPECT_EQ(f.page_presses, 0);  // the bar keeps its presses

    f.handle.set_offset({0, 0});
    f.redraw();
    f.t.advance_clock(20ms);  // past the drag interval
    f.window->simulate_mouse_move({192, 14});
    f.window->simulate_mouse_down({192, 14});  // grabbed 10 below the thumb's start
    f.t.advance_clock(20ms);
    f.window->simulate_mouse_move({192, 164}, MouseButton::left);
    EXPECT_NEAR(f.handle.offset().y, -600.0f, 0.01f);
    EXPECT_EQ(f.thumb().bounds.size.width, 8);  // the active thumb is wider
    f.t.advance_clock(20ms);
    f.window->simulate_mouse_move({192, 900}, MouseButton::left);
    EXPECT_EQ(f.handle.offset().y, -1200.0f);  // held at the end
    f.window->simulate_mouse_up({192, 900});
    f.t.advance_clock(20ms);
    f.window->simulate_mouse_move({192, 500}, MouseButton::left);
    EXPECT_EQ(f.handle.offset().y, -1200.0f);  // the drag ended
}

TEST(ScrollbarElement, RequestsFramesOnlyWhileFading) {
    Fixture f;
    f.open();
    base::Theme::global_mut(f.t.app).scrollbar_fade_in = std::chrono::milliseconds(300);
    f.handle.set_offset({0, -100});
    f.window->refresh();
    f.window->draw();
    EXPECT_TRUE(f.window->is_dirty());  // fading in
    float early = f.thumb_alpha();
    f.t.dispatcher->advance_clock(150ms);
    f.window->draw();
    EXPECT_TRUE(f.window->is_dirty());
    EXPECT_GT(f.thumb_alpha(), early);
    f.t.dispatcher->advance_clock(200ms);
    f.window->draw();
    EXPECT_EQ(f.thumb_alpha(), 0.35f);
    f.window->draw();
    EXPECT_FALSE(f.window->is_dirty());  // at rest: no more frames
}

// A fade repaints the bar alone, frame by frame; driven alongside a window
// that draws every frame whole, it shows the same scene at every step of the
// fade in, while shown, and of the fade out after the delay.
TEST(ScrollbarElement, FadeStepsShowWhatWholeFramesShow) {
    Fixture live, whole;
    for (Fixture* f : {&live, &whole}) {
        f->open();
        base::Theme& theme = base::Theme::global_mut(f->t.app);
        theme.scrollbar_fade_in = 300ms;
        theme.scrollbar_fade_out = 500ms;
        theme.scrollbar_slide = true;
    }
    whole.window->set_live_frames(false);
    struct Step {
        const char* name;
        std::function<void(Fixture&)> act;
    };
    const Step steps[] = {
        {"a scroll", [](Fixture& f) { f.handle.set_offset({0, -100}); f.window->refresh(); }},
        {"a scroll while shown", [](Fixture& f) { f.handle.set_offset({0, -300}); f.window->refresh(); }},
        {"the delay passes", [](Fixture& f) { f.t.advance_clock(2000ms); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(live);
        step.act(whole);
        for (int frame = 0; frame < 64; ++frame) {
            SCOPED_TRACE(frame);
            const bool drew = live.window->run_until_settled(1) > 0;
            EXPECT_EQ(whole.window->run_until_settled(1) > 0, drew);
            ASSERT_EQ(live.window->scene().items(), whole.window->scene().items());
            EXPECT_EQ(whole.window->is_dirty(), live.window->is_dirty());
            if (!live.window->is_dirty()) break;
            live.t.dispatcher->advance_clock(16ms);
            whole.t.dispatcher->advance_clock(16ms);
        }
    }
    EXPECT_EQ(live.thumb_alpha(), 0.0f);  // hidden again
    EXPECT_GT(live.window->live_frame_count(), 40u);
    EXPECT_EQ(whole.window->live_frame_count(), 0u);
}

TEST(ScrollbarElement, ContentThatFitsGetsNoBar) {
    TestApp t;
    ScrollHandle handle;
    auto window = t.open_window([&](Window&, App&) -> AnyElement {
        return AnyElement(div()
                              .w(px(200))
                              .h(px(400))
                              .child(div().size_full().overflow_y_scroll().track_scroll(handle).child(div().h(px(400))))
                              .child(scrollbar::Scrollbar(std::make_shared<scrollbar::ContainerScrollbarHandle>(handle))
                                         .show(base::ScrollbarShow::Always)));
    });
    t.run_until_parked();
    EXPECT_TRUE(window->scene().all<Quad>().empty());
}

}  // namespace scrollbar_element_test
