#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/anchored.hpp"
#include "platform/canvas.hpp"
#include "platform/deferred.hpp"
#include "platform/div.hpp"
#include "platform/frame_settle.hpp"
#include "platform/svg.hpp"
#include "platform/test_app.hpp"
#include "platform/text.hpp"
#include "sdl/text_input_switch.hpp"

namespace window_test {

using namespace platform;

namespace {

struct Counter {
    int count = 0;
    int renders = 0;
    AnyElement render(Window&, Context<Counter>&) {
        ++renders;
        return div().id("counter").child("count " + std::to_string(count));
    }
};

WindowOptions sized(float w, float h) {
    WindowOptions o;
    o.size = {w, h};
    return o;
}

}  // namespace

TEST(Window, NotifiedViewRedrawsAndASteadyOneStops) {
    TestApp t;
    auto counter = t.app.new_entity(Counter{});
    auto window = t.open_window(counter);
    EXPECT_EQ(window->scene().text(), "count 0");
    auto frames = window->frame_count();
    t.run_until_parked();
    EXPECT_EQ(window->frame_count(), frames);  // nothing changed: no frame
    counter.update(t.app, [](Counter& c, Context<Counter>& cx) {
        c.count = 1;
        cx.notify();
    });
    EXPECT_TRUE(window->is_dirty());
    t.run_until_parked();
    EXPECT_EQ(window->scene().text(), "count 1");
    EXPECT_EQ(window->frame_count(), frames + 1);
}

TEST(Window, NotifyDuringPaintSchedulesOneMoreFrame) {
    TestApp t;
    struct Animating {
        int frames_left = 3;
        AnyElement render(Window&, Context<Animating>& cx) {
            auto weak = cx.weak_entity();
            return canvas(nullptr, [weak](Bounds, Window&, App& app) {
                (void)weak.update(app, [](Animating& a, Context<Animating>& cx) {
                    if (a.frames_left > 0) {
                        --a.frames_left;
                        cx.notify();
                    }
                });
            });
        }
    };
    auto e = t.app.new_entity(Animating{});
    auto window = t.open_window(e);
    EXPECT_TRUE(window->is_dirty());  // asked for one more frame, did not recurse
    EXPECT_EQ(window->frame_count(), 1u);
    t.run_until_parked();
    EXPECT_EQ(window->frame_count(), 4u);
    EXPECT_FALSE(window->is_dirty());
}

// A frame that measured itself is drawn again before it is shown; a plain
// refresh (an animation) still waits for the next turn; a frame that keeps
// asking is shown after a few passes.
TEST(Window, AFrameAskingForASecondPassIsDrawnAgainBeforeItIsShown) {
    struct Case {
        const char* name;
        int asks;      // frames that ask for a pass before showing
        bool animate;  // every frame also asks for the next turn
        int drawn;     // frames one showing draws
        bool dirty;    // a frame is still due after it
    };
    const Case cases[] = {
        {"measured once", 1, false, 2, false},
        {"an animation", 0, true, 1, true},
        {"measured while animating", 1, true, 2, true},
        {"never settles", 100, false, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestApp t;
        int asks = c.asks;
        float measured = 0;
        auto window = t.open_window(
            [&](Window&, App&) -> AnyElement {
                // Wide once the frame before has measured the pane.
                return div().size_full().child(
                    div().id("probe").w(px(measured > 0 ? 300 : 50)).h(px(10)).on_prepaint([&](Bounds, Window& w, App&) {
                        measured = 1;
                        if (asks > 0) {
                            --asks;
                            redraw_before_showing(w);
                        }
                        if (c.animate) w.request_animation_frame();
                    }));
            },
            sized(400, 100));
        // Opened as the next turn finds it: nothing drawn yet.
        asks = c.asks;
        measured = 0;
        window->refresh();
        EXPECT_EQ(draw_for_showing(*window), c.drawn);
        // A second pass shows what the first measured.
        EXPECT_EQ(window->bounds_of("probe")->size.width, c.drawn > 1 ? 300 : 50);
        EXPECT_EQ(window->is_dirty(), c.dirty);
        EXPECT_FALSE(redraw_requested(*window));
    }
}

// Under the test clock an animation's frames are drawn until they stop
// changing: one that steps a third of the way per frame settles at its target,
// one that follows the clock repeats its frame and waits for the clock to move.
TEST(Window, AnimationFramesAtOneInstantAreDrawnUntilTheyRepeat) {
    TestApp t;
    int frames = 0;
    float stepped = 0;  // moves a third of the way to 90 each frame
    bool by_clock = false;
    auto start = t.app.dispatcher().now();
    auto window = t.open_window(
        [&](Window&, App& app) -> AnyElement {
            ++frames;
            float width = stepped;
            if (by_clock) {
                auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(app.dispatcher().now() - start);
                width = std::min<float>(ms.count(), 100);
            }
            auto bar = div().id("bar").w(px(width)).h(px(10)).on_prepaint([&](Bounds, Window& w, App&) {
                if (!by_clock && stepped < 89.5f) {
                    stepped += (90 - stepped) / 3;
                    w.request_animation_frame();
                }
                if (by_clock) w.request_animation_frame();
            });
            return div().size_full().child(std::move(bar));
        },
        sized(200, 50));
    t.run_until_parked();
    EXPECT_NEAR(window->bounds_of("bar")->size.width, 90, 0.5f);
    EXPECT_FALSE(window->is_dirty());

    by_clock = true;
    window->refresh();
    frames = 0;
    t.run_until_parked();
    // The changed frame, then one that repeats it.
    EXPECT_EQ(frames, 2);
    EXPECT_TRUE(window->is_dirty());
    EXPECT_TRUE(window->waits_for_clock());
    frames = 0;
    t.run_until_parked();
    EXPECT_EQ(frames, 0);
    t.advance_clock(std::chrono::milliseconds(40));
    EXPECT_EQ(window->bounds_of("bar")->size.width, 40);
    EXPECT_EQ(frames, 2);
    // A change is drawn at once, even while the animation waits.
    frames = 0;
    window->refresh();
    t.run_until_parked();
    EXPECT_EQ(frames, 2);
}

namespace {

// A window whose frame holds two live parts between other primitives, inside
// a clip with an opacity: markers that show while `Marker::on`, `count` of
// them, the first gliding a third of the way to `target` per frame.
struct Marker {
    bool on = true;
    int count = 1;
    float target = 0;
};

struct LiveScenario {
    TestApp t;
    Entity<Marker> marker = t.app.new_entity(Marker{});
    float x = 0;
    int renders = 0;
    std::unique_ptr<Window> window;

    explicit LiveScenario(bool live) {
        auto paint_markers = [this](float y, Window&, App& app, std::vector<Primitive>& out) {
            const Marker& m = marker.read(app);
            bool more = false;
            if (y == 0 && x != m.target) {
                x += (m.target - x) / 3;
                more = std::abs(m.target - x) >= 0.5f;
                if (!more) x = m.target;
            }
            if (m.on)
                for (int i = 0; i < m.count; ++i) out.push_back(Quad{bounds(x + 10 * i, y, 2, 10), Background(white())});
            return more;
        };
        auto part = [this, paint_markers](float y) {
            return canvas(nullptr, [this, paint_markers, y](Bounds, Window& w, App& app) {
                std::vector<Primitive> now;
                auto again = [paint_markers, y](Window& w2, App& a, std::vector<Primitive>& out) {
                    return paint_markers(y, w2, a, out);
                };
                bool more = again(w, app, now);
                w.paint_live(std::move(now), again, {marker.id()}, more);
            });
        };
        window = t.open_window(
            [this, part](Window&, App&) -> AnyElement {
                ++renders;
                return div().size_full().bg(black()).child(
                    div().id("clip").w(px(150)).h(px(40)).overflow_hidden().opacity(0.5f).bg(hsla(0, 1, 0.5f, 1))
                        .child(div().absolute().size_full().child(part(0)))
                        .child(div().absolute().size_full().child(part(20)))
                        .child(div().absolute().inset(px(30), px(0), px(0), px(0)).bg(hsla(0.6f, 1, 0.5f, 1))));
            },
            sized(200, 50));
        window->set_live_frames(live);
        t.run_until_parked();
    }
    void change(const std::function<void(Marker&)>& f) {
        marker.update(t.app, [&](Marker& m, Context<Marker>& cx) {
            f(m);
            cx.notify();
        });
    }
};

}  // namespace

// Frames asked for only by live parts run only their painters, and show what
// whole frames show at every step: a window drawing every frame whole is
// driven alongside and their scenes compared.
TEST(Window, LivePartsRepaintOnlyThemselvesAndShowWhatWholeFramesShow) {
    LiveScenario live(true), whole(false);
    struct Step {
        const char* name;
        std::function<void(LiveScenario&)> act;
        bool rendered;  // the live window draws a whole frame
    };
    const Step steps[] = {
        {"hidden", [](LiveScenario& s) { s.change([](Marker& m) { m.on = false; }); }, false},
        {"shown again", [](LiveScenario& s) { s.change([](Marker& m) { m.on = true; }); }, false},
        {"glides", [](LiveScenario& s) { s.change([](Marker& m) { m.target = 90; }); }, false},
        {"more of them", [](LiveScenario& s) { s.change([](Marker& m) { m.count = 3; }); }, false},
        {"fewer", [](LiveScenario& s) { s.change([](Marker& m) { m.count = 0; }); }, false},
        {"a refresh during a glide",
         [](LiveScenario& s) {
             s.change([](Marker& m) {
                 m.count = 2;
                 m.target = 10;
             });
             s.window->refresh();
         },
         true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int renders = live.renders;
        const auto live_frames = live.window->live_frame_count();
        step.act(live);
        step.act(whole);
        live.t.run_until_parked();
        whole.t.run_until_parked();
        EXPECT_EQ(live.window->scene().items(), whole.window->scene().items());
        EXPECT_EQ(live.x, whole.x);
        EXPECT_EQ(live.renders > renders, step.rendered);
        EXPECT_GT(live.window->live_frame_count(), live_frames);
        EXPECT_FALSE(live.window->is_dirty());
    }
    EXPECT_EQ(whole.window->live_frame_count(), 0u);
    // The markers keep the clip and opacity they were recorded under.
    const auto& items = live.window->scene().items();
    const auto first = std::find_if(items.begin(), items.end(), [](const SceneItem& i) {
        auto* q = std::get_if<Quad>(&i.primitive);
        return q && q->bounds.size.width == 2;
    });
    ASSERT_NE(first, items.end());
    EXPECT_EQ(first->mask, live.window->bounds_of("clip"));
    EXPECT_EQ(first->opacity, 0.5f);
}

TEST(Window, KeyedStateLivesWhileItsIdIsDrawn) {
    TestApp t;
    bool show = true;
    int made = 0;
    auto window = t.open_window([&](Window&, App&) -> AnyElement {
        auto d = div().id("root");
        if (show)
            d = std::move(d).child(canvas([&](Bounds, Window& w, App&) {
                int& n = w.element_state<int>(ElementId("clicks"), [&] {
                    ++made;
                    return 0;
                });
                ++n;
            }, nullptr));
        return d;
    });
    window->refresh();
    window->draw();
    EXPECT_EQ(made, 1);  // kept across consecutive frames
    show = false;
    window->refresh();
    window->draw();
    show = true;
    window->refresh();
    window->draw();
    EXPECT_EQ(made, 2);  // a frame without the id dropped it
}

TEST(Window, KeyedStateReadBetweenFramesIsKept) {
    TestApp t;
    int made = 0;
    auto window = t.open_window([&](Window&, App&) -> AnyElement {
        return div().id("root").child(canvas([&](Bounds, Window& w, App&) {
            ++w.element_state_at<int>("counter", [&] {
                ++made;
                return 0;
            });
        }, nullptr));
    });
    // An event handler reads it: the next frame still finds the same state.
    const int drawn = window->element_state_at<int>("counter", [] { return -1; });
    EXPECT_GE(drawn, 1);
    window->refresh();
    window->draw();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(window->element_state_at<int>("counter", [] { return -1; }), drawn + 1);
}

TEST(Window, DeferredOverlayIsHitTestedBeforeMainContent) {
    TestApp t;
    std::vector<std::string> clicks;
    auto window = t.open_window([&](Window&, App&) -> AnyElement {
        return div().id("root").size_full()
            .child(div().id("button").w(px(100)).h(px(40)).on_click([&](const ClickEvent&, Window&, App&) {
                clicks.push_back("button");
            }))
            .child(deferred(anchored().position({50, 20}).child(
                div().id("menu").w(px(80)).h(px(60)).block_mouse().cursor(CursorStyle::pointing_hand)
                    .on_click([&](const ClickEvent&, Window&, App&) { clicks.push_back("menu"); })))
                       .priority(1));
    }, sized(400, 300));
    EXPECT_EQ(window->bounds_of(ElementId("menu")), bounds(50, 20, 80, 60));
    window->simulate_click({60, 30});  // inside both: the overlay wins
    window->simulate_click({10, 10});  // only the button
    EXPECT_EQ(clicks, (std::vector<std::string>{"menu", "button"}));
    EXPECT_EQ(window->cursor_style_at({60, 30}), CursorStyle::pointing_hand);
    EXPECT_EQ(window->cursor_style_at({10, 10}), CursorStyle::arrow);
}

// An overlay opened inside a clipped, scrolled panel is drawn and hit above
// the whole window: the panel's clip neither hides its lower part nor lets a
// click there fall through to what lies beneath.
TEST(Window, DeferredOverlayIsNotClippedByItsOpener) {
    TestApp t;
    std::vector<std::string> clicks;
    auto window = t.open_window([&](Window&, App&) -> AnyElement {
        return div().id("root").size_full()
            .child(div().id("panel").w(px(100)).h(px(40)).overflow_hidden()
                       .child(div().id("scroller").size_full().overflow_y_scroll()
                                  .child(deferred(anchored().position({50, 20}).child(
                                      div().id("menu").w(px(80)).h(px(60)).bg(white()).block_mouse()
                                          .on_click([&](const ClickEvent&, Window&, App&) { clicks.push_back("menu"); })))
                                             .priority(1))))
            .child(div().id("below").w(px(200)).h(px(100)).on_click([&](const ClickEvent&, Window&, App&) {
                clicks.push_back("below");
            }));
    }, sized(400, 300));
    window->simulate_click({110, 70});  // below the panel and right of it, inside the menu
    window->simulate_click({10, 90});   // outside the menu
    EXPECT_EQ(clicks, (std::vector<std::string>{"menu", "below"}));
    bool menu_painted = false;
    for (const SceneItem& item : window->scene().items())
        if (auto* q = std::get_if<Quad>(&item.primitive); q && q->bounds == bounds(50, 20, 80, 60)) {
            menu_painted = true;
            EXPECT_FALSE(item.mask && !item.mask->contains({110, 70})) << "menu painted with its opener's clip";
        }
    EXPECT_TRUE(menu_painted);
}

TEST(Window, AnchoredFlipsToStayInside) {
    EXPECT_EQ(Anchored::place({390, 290}, {50, 20}, AnchorCorner::top_left, {}, AnchorFit::flip, {400, 300}),
              (Point{340, 270}));
    EXPECT_EQ(Anchored::place({10, 10}, {50, 20}, AnchorCorner::top_left, {}, AnchorFit::flip, {400, 300}), (Point{10, 10}));
    EXPECT_EQ(Anchored::place({390, 10}, {500, 20}, AnchorCorner::top_left, {}, AnchorFit::snap_to_window, {400, 300}),
              (Point{0, 10}));
}

TEST(Window, HoverAndActiveStylesAndGroups) {
    TestApp t;
    auto window = t.open_window([&](Window&, App&) -> AnyElement {
        return div().id("root").size_full()
            .child(div().id("row").group("row").w(px(100)).h(px(20))
                       .hover([](StyleRefinement& s) { s.background = Background(white()); })
                       .active([](StyleRefinement& s) { s.height = px(30); })
                       .child(div().id("icon").w(px(10)).h(px(10)).group_hover("row", [](StyleRefinement& s) {
                           s.width = px(15);
                       })));
    }, sized(200, 100));
    auto quads = [&] { return window->scene().all<Quad>().size(); };
    EXPECT_EQ(quads(), 0u);
    window->simulate_mouse_move({50, 10});
    EXPECT_EQ(quads(), 1u);
    EXPECT_EQ(window->bounds_of(ElementId("icon"))->size.width, 15);
    window->simulate_mouse_down({50, 10});
    EXPECT_EQ(window->bounds_of(ElementId("row"))->size.height, 30);
    window->simulate_mouse_up({50, 10});
    window->simulate_mouse_move({150, 80});
    EXPECT_EQ(quads(), 0u);
    EXPECT_EQ(window->bounds_of(ElementId("row"))->size.height, 20);
    EXPECT_EQ(window->bounds_of(ElementId("icon"))->size.width, 10);
}

TEST(Window, MouseListenersCaptureThenBubbleAndStop) {
    TestApp t;
    std::vector<std::string> log;
    bool stop_inner = false;
    auto window = t.open_window([&](Window& w, App&) -> AnyElement {
        w.on_mouse_event<MouseDownEvent>([&](const MouseDownEvent&, DispatchPhase p, Window&, App&) {
            log.push_back(p == DispatchPhase::capture ? "window capture" : "window bubble");
        });
        return div().id("outer").size_full()
            .on_mouse_down(MouseButton::left, [&](const MouseDownEvent&, Window&, App&) { log.push_back("outer"); })
            .capture_mouse_down(MouseButton::left, [&](const MouseDownEvent&, Window&, App&) { log.push_back("outer capture"); })
            .child(div().id("inner").w(px(10)).h(px(10)).on_mouse_down(MouseButton::left, [&](const MouseDownEvent& e, Window& w, App&) {
                log.push_back("inner " + std::to_string(e.click_count));
                if (stop_inner) w.stop_propagation();
            }))
            .child(div().id("elsewhere").w(px(10)).h(px(10)).on_mouse_down_out([&](const MouseDownEvent&, Window&, App&) {
                log.push_back("outside elsewhere");
            }));
    }, sized(100, 100));
    window->simulate_mouse_down({5, 5}, MouseButton::left, {}, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"window capture", "outer capture", "outside elsewhere", "inner 2", "outer",
                                             "window bubble"}));
    log.clear();
    stop_inner = true;
    window->refresh();
    window->simulate_mouse_down({5, 5});
    EXPECT_EQ(log, (std::vector<std::string>{"window capture", "outer capture", "outside elsewhere", "inner 1"}));
}

// "Outside" is outside the element's bounds: a child that blocks the mouse for
// what lies beneath it (a framed panel inside a popover) does not make a press
// on it a press outside its parent.
TEST(Window, PressesOnABlockingChildAreNotOutsideTheParent) {
    TestApp t;
    std::vector<std::string> log;
    auto window = t.open_window([&](Window&, App&) -> AnyElement {
        return div().id("root").size_full().child(
            div().id("panel").w(px(60)).h(px(60)).block_mouse()
                .on_mouse_down_out([&](const MouseDownEvent&, Window&, App&) { log.push_back("down out"); })
                .on_mouse_up_out(MouseButton::left, [&](const MouseUpEvent&, Window&, App&) { log.push_back("up out"); })
                .child(div().id("frame").w(px(40)).h(px(40)).block_mouse()));
    }, sized(100, 100));
    struct Case {
        Point at;
        std::vector<std::string> expected;
    };
    for (const Case& c : {Case{{10, 10}, {}},           // on the blocking child
                          Case{{50, 50}, {}},           // on the panel beside it
                          Case{{80, 80}, {"down out", "up out"}}}) {
        log.clear();
        window->simulate_mouse_move(c.at);
        window->simulate_mouse_down(c.at);
        window->simulate_mouse_up(c.at);
        EXPECT_EQ(log, c.expected) << c.at.x << "," << c.at.y;
    }
}

TEST(Window, DragWithATypedPayloadDropsOnATarget) {
    TestApp t;
    struct FileDrag {
        std::string path;
    };
    std::vector<std::string> dropped;
    auto window = t.open_window([&](Window&, App&) -> AnyElement {
        return div().id("root").size_full().flex()
            .child(div().id("source").w(px(50)).h(px(50)).on_drag<FileDrag>(FileDrag{"a.org"}, [](const FileDrag& d, Window&, App&) -> AnyElement {
                return div().id("ghost").w(px(20)).h(px(10)).child(d.path);
            }))
            .child(div().id("target").w(px(50)).h(px(50))
                       .drag_over<FileDrag>([](StyleRefinement& s) { s.border_top = 2; })
                       .on_drop<FileDrag>([&](const FileDrag& d, Window&, App&) { dropped.push_back(d.path); }));
    }, sized(200, 100));
    window->simulate_mouse_move({10, 10});
    window->simulate_mouse_down({10, 10});
    window->simulate_mouse_move({80, 20}, MouseButton::left);
    ASSERT_TRUE(window->has_active_drag());
    ASSERT_NE(window->active_drag<FileDrag>(), nullptr);
    EXPECT_EQ(window->bounds_of(ElementId("ghost")), bounds(70, 10, 20, 10));  // follows the grab point
    window->simulate_mouse_move({81, 20}, MouseButton::left);
    EXPECT_EQ(window->scene().all<Quad>().size(), 1u);  // the drag-over border
    window->simulate_mouse_up({81, 20});
    EXPECT_EQ(dropped, std::vector<std::string>{"a.org"});
    EXPECT_FALSE(window->has_active_drag());
}

// Bounds answer for the last frame alone: what it stopped drawing has none,
// what moved answers where it is now, and of one id drawn under two parents
// the later path answers.
TEST(Window, BoundsAreTheLastFramesOnly) {
    TestApp t;
    int shown = 4;
    float first_height = 10;
    auto window = t.open_window([&](Window&, App&) -> AnyElement {
        auto list = div().id("list").w(px(100));
        list = std::move(list).child(div().id("a").child(div().id("twice").w(px(5)).h(px(5))));
        for (int i = 0; i < shown; ++i)
            list = std::move(list).child(div().id(ElementId("item", i)).h(px(i == 0 ? first_height : 20)));
        list = std::move(list).child(div().id("b").child(div().id("twice").w(px(7)).h(px(7))));
        return list;
    }, sized(200, 200));
    EXPECT_EQ(window->bounds_of(ElementId("item", 3))->origin.y, 55);
    EXPECT_EQ(window->bounds_of("twice")->size.width, 7);

    shown = 2;
    first_height = 30;
    window->refresh();
    t.run_until_parked();
    EXPECT_EQ(window->bounds_of(ElementId("item", 2)), std::nullopt);
    EXPECT_EQ(window->bounds_of(ElementId("item", 3)), std::nullopt);
    EXPECT_EQ(window->bounds_of(ElementId("item", 1))->origin.y, 35);
    EXPECT_EQ(window->bounds_of("twice")->size.width, 7);

    shown = 4;
    window->refresh();
    t.run_until_parked();
    EXPECT_EQ(window->bounds_of(ElementId("item", 3))->origin.y, 75);
}

TEST(Window, ScrollWheelMovesWithinTheContent) {
    TestApp t;
    ScrollHandle handle;
    auto window = t.open_window([&](Window&, App&) -> AnyElement {
        auto list = div().id("list").w(px(100)).h(px(50)).overflow_y_scroll().track_scroll(handle);
        for (int i = 0; i < 10; ++i) list = std::move(list).child(div().id(ElementId("item", i)).h(px(20)));
        return list;
    }, sized(200, 200));
    EXPECT_EQ(handle.max_offset(), (Point{0, 150}));
    window->simulate_scroll({10, 10}, ScrollDelta{{0, -30}, false});
    EXPECT_EQ(handle.offset(), (Point{0, -30}));
    EXPECT_EQ(window->bounds_of(ElementId("item", 2))->origin.y, 10);
    window->simulate_scroll({10, 10}, ScrollDelta{{0, -100}, true});  // lines, clamped to the end
    EXPECT_EQ(handle.offset(), (Point{0, -150}));
}

namespace {
// A minimal input: ASCII text, UTF-16 offsets equal byte offsets.
struct Field final : InputHandler {
    std::string text;
    std::optional<Utf16Range> marked;
    bool masked = false;
    bool is_masked() override { return masked; }
    std::optional<std::string> text_for_range(Utf16Range r, std::optional<Utf16Range>* adjusted) override {
        if (adjusted) *adjusted = r;
        return text.substr(r.start, r.end - r.start);
    }
    std::optional<Utf16Selection> selected_text_range(bool) override { return Utf16Selection{{text.size(), text.size()}}; }
    std::optional<Utf16Range> marked_text_range() override { return marked; }
    void unmark_text() override { marked.reset(); }
    void replace_text_in_range(std::optional<Utf16Range> r, std::string_view t) override {
        Utf16Range at = r ? *r : marked ? *marked : Utf16Range{text.size(), text.size()};
        text.replace(at.start, at.end - at.start, t);
        marked.reset();
    }
    void replace_and_mark_text_in_range(std::optional<Utf16Range> r, std::string_view t, std::optional<Utf16Range>) override {
        Utf16Range at = r ? *r : marked ? *marked : Utf16Range{text.size(), text.size()};
        text.replace(at.start, at.end - at.start, t);
        marked = Utf16Range{at.start, at.start + t.size()};
    }
    std::optional<Bounds> bounds_for_range(Utf16Range) override { return std::nullopt; }
    std::optional<std::size_t> character_index_for_point(Point) override { return std::nullopt; }
};
}  // namespace

TEST(Window, FocusOrderListenersAndTextInput) {
    TestApp t;
    FocusHandle first(t.app), second(t.app), skipped(t.app);
    first.tab_stop(true);
    second.tab_stop(true);
    auto field = std::make_shared<Field>();
    auto window = t.open_window([&](Window& w, App&) -> AnyElement {
        return div().id("root").track_focus(skipped)
            .child(div().id("a").track_focus(first))
            .child(canvas(nullptr, [&](Bounds, Window& w2, App&) { w2.handle_input(second, field); }))
            .child(div().id("b").track_focus(second));
        (void)w;
    });
    std::vector<std::string> log;
    auto s1 = window->on_focus(second, [&](Window&, App&) { log.push_back("focus second"); });
    auto s2 = window->on_blur(first, [&](Window&, App&) { log.push_back("blur first"); });
    window->focus_next();
    EXPECT_TRUE(first.is_focused(*window));
    window->focus_next();
    t.run_until_parked();
    EXPECT_TRUE(second.is_focused(*window));
    EXPECT_TRUE(skipped.contains_focused(*window));
    EXPECT_FALSE(first.contains_focused(*window));
    EXPECT_EQ(log, (std::vector<std::string>{"blur first", "focus second"}));
    window->focus_next();  // wraps
    EXPECT_TRUE(first.is_focused(*window));
    window->focus_prev();
    EXPECT_TRUE(second.is_focused(*window));

    window->simulate_keystrokes("h i");
    window->simulate_keystrokes("ctrl-x");  // a command, not typing
    window->simulate_input(" there");
    EXPECT_EQ(field->text, "hi there");
    window->simulate_ime_compose("ni");
    EXPECT_EQ(field->marked, (Utf16Range{8, 10}));
    window->simulate_ime_compose("nih");
    window->simulate_ime_commit("!");
    EXPECT_EQ(field->text, "hi there!");
    EXPECT_FALSE(field->marked);
    window->simulate_input("\xff");  // invalid UTF-8 is mended at the boundary
    EXPECT_EQ(field->text, "hi there!\xEF\xBF\xBD");
}

TEST(Window, FocusThatLeavesTheTreeIsHandedOn) {
    TestApp t;
    FocusHandle editor(t.app), field(t.app), later(t.app);
    bool show_field = true;
    bool show_later = false;
    auto window = t.open_window([&](Window&, App&) -> AnyElement {
        auto root = div().id("root").child(div().id("editor").track_focus(editor));
        if (show_field) root = std::move(root).child(div().id("field").track_focus(field));
        if (show_later) root = std::move(root).child(div().id("later").track_focus(later));
        return root;
    });
    int handed_on = 0;
    auto sub = window->on_focus_left_tree([&](Window& w, App&) {
        ++handed_on;
        w.focus(editor);
    });
    window->focus(field);
    window->draw();
    t.run_until_parked();

    // The panel with the focused field is hidden: the focus goes back.
    show_field = false;
    window->draw();
    t.run_until_parked();
    EXPECT_EQ(handed_on, 1);
    EXPECT_TRUE(editor.is_focused(*window));

    // A handle focused before its element is first drawn keeps the focus.
    window->focus(later);
    window->draw();
    t.run_until_parked();
    show_later = true;
    window->draw();
    t.run_until_parked();
    EXPECT_EQ(handed_on, 1);
    EXPECT_TRUE(later.is_focused(*window));

    show_later = false;
    window->draw();
    t.run_until_parked();
    EXPECT_EQ(handed_on, 2);
    EXPECT_TRUE(editor.is_focused(*window));
}

TEST(Window, MaskedInputTurnsTheInputMethodOffWhileFocused) {
    TestApp t;
    FocusHandle plain_focus(t.app), secret_focus(t.app);
    auto plain = std::make_shared<Field>();
    auto secret = std::make_shared<Field>();
    secret->masked = true;
    auto window = t.open_window([&](Window&, App&) -> AnyElement {
        return div().id("root")
            .child(canvas(nullptr, [&](Bounds, Window& w, App&) {
                w.handle_input(plain_focus, plain);
                w.handle_input(secret_focus, secret);
            }))
            .child(div().id("plain").track_focus(plain_focus))
            .child(div().id("secret").track_focus(secret_focus));
    });
    std::vector<std::string> calls;
    TextInputSwitch text_input([&] { calls.push_back("start"); }, [&] { calls.push_back("stop"); });
    auto sync = [&](bool window_focused = true) {
        window->run_until_settled();
        text_input.set(wants_text_input(window->focused_input_handler(), window_focused));
    };
    using Calls = std::vector<std::string>;
    sync();
    EXPECT_EQ(calls, Calls{});  // nothing focused
    plain_focus.focus(*window);
    sync();
    secret_focus.focus(*window);
    sync();
    EXPECT_EQ(calls, (Calls{"start", "stop"}));
    // Typing reaches the masked input as key presses.
    window->simulate_keystrokes("p w");
    EXPECT_EQ(secret->text, "pw");
    sync();
    plain_focus.focus(*window);
    sync();
    EXPECT_EQ(calls, (Calls{"start", "stop", "start"}));
    // The flag is read each time: unmasking the focused input turns it on again.
    secret_focus.focus(*window);
    sync();
    secret->masked = false;
    sync();
    sync(false);  // the window lost the keyboard focus
    EXPECT_EQ(calls, (Calls{"start", "stop", "start", "stop", "start", "stop"}));
}

TEST(Window, ActivationAndAccessibility) {
    TestApp t;
    auto one = t.open_window([](Window&, App&) -> AnyElement {
        return div().id("list").accessibility({"list", "Files", "", "", {}, std::nullopt, std::nullopt});
    });
    auto two = t.open_window([](Window&, App&) -> AnyElement { return div(); });
    int changes = 0;
    auto sub = one->observe_activation([&](Window&, App&) { ++changes; });
    two->activate();
    EXPECT_FALSE(one->is_active());
    EXPECT_EQ(changes, 1);
    one->activate();
    EXPECT_TRUE(one->is_active());
    EXPECT_FALSE(two->is_active());
    EXPECT_EQ(one->accessibility_of(ElementId("list"))->label, "Files");
}

// An input handler that only answers with its text.
class TextOnlyHandler final : public InputHandler {
public:
    explicit TextOnlyHandler(std::string text) : text_(std::move(text)) {}
    std::optional<std::string> text_for_range(Utf16Range, std::optional<Utf16Range>*) override { return text_; }
    std::optional<Utf16Selection> selected_text_range(bool) override { return std::nullopt; }
    std::optional<Utf16Range> marked_text_range() override { return std::nullopt; }
    void unmark_text() override {}
    void replace_text_in_range(std::optional<Utf16Range>, std::string_view) override {}
    void replace_and_mark_text_in_range(std::optional<Utf16Range>, std::string_view, std::optional<Utf16Range>) override {}
    std::optional<Bounds> bounds_for_range(Utf16Range) override { return std::nullopt; }
    std::optional<std::size_t> character_index_for_point(Point) override { return std::nullopt; }

private:
    std::string text_;
};

// What a bridge to assistive technology reads of a frame: the records in
// paint order with the paths that nest them, the focus each tracks, where
// each was drawn, and the input handler inside a text field.
TEST(Window, AccessibilityTreeInPaintOrder) {
    TestApp t;
    FocusHandle field_focus(t.app);
    auto handler = std::make_shared<TextOnlyHandler>("note text");
    auto info = [](const char* role, const char* label) {
        AccessibilityInfo i;
        i.role = role;
        i.label = label;
        return i;
    };
    auto window = t.open_window([&](Window&, App&) -> AnyElement {
        // Ids that sort in another order than they are drawn in.
        auto field = div().id("b-field").w(px(100)).h(px(20)).track_focus(field_focus).accessibility(info("text-input", "Name"))
                         .child(canvas(nullptr, [&](Bounds, Window& w, App&) { w.handle_input(field_focus, handler); }));
        return div()
            .id("root")
            .accessibility(info("group", "Form"))
            .child(div().id("z-title").h(px(10)).accessibility(info("label", "Title")))
            .child(div().child(std::move(field)))
            .child(div().id("a-plain"));
    });
    auto tree = window->accessibility_tree();
    ASSERT_EQ(tree.size(), 3u);
    std::vector<std::string> labels;
    for (auto& e : tree) labels.push_back(e.info->label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Form", "Title", "Name"}));
    // Each child's path lies under its parent's.
    EXPECT_EQ(tree[1].path->rfind(*tree[0].path + "/", 0), 0u);
    EXPECT_EQ(tree[2].path->rfind(*tree[0].path + "/", 0), 0u);
    EXPECT_EQ(tree[2].focus, field_focus.id());
    EXPECT_FALSE(tree[1].focus);
    EXPECT_EQ(window->bounds_at_path(*tree[2].path)->size.width, 100);

    InputHandler* inside = window->input_handler_within(*tree[2].path);
    ASSERT_EQ(inside, handler.get());
    EXPECT_EQ(inside->text_for_range({0, 9}, nullptr), "note text");
    EXPECT_EQ(window->input_handler_within(*tree[1].path), nullptr);
    // A path that only starts like the field's is not inside it.
    EXPECT_EQ(window->input_handler_within(tree[2].path->substr(0, tree[2].path->size() - 1)), nullptr);

    // Switched off, frames keep no handler places (the desktop with nobody reading).
    window->set_records_accessibility(false);
    window->refresh();
    window->draw();
    EXPECT_EQ(window->input_handler_within(*window->accessibility_tree()[2].path), nullptr);
}

TEST(Scene, RecordsPrimitivesWithMasksAndOpacity) {
    TestApp t;
    auto window = t.open_window([](Window&, App&) -> AnyElement {
        return div().id("root").w(px(100)).h(px(50)).overflow_hidden().opacity(0.5f)
            .bg(Background(linear_gradient(90, {black(), 0}, {white(), 1})))
            .shadow({BoxShadow{black(), {0, 2}, 4, 1}})
            .rounded(4)
            .text_color(hsla(0.5f, 1, 0.5f, 1))
            .child(svg().path("icons/close.svg").size(px(16)).rotate(90))
            .child(img("cover.png").size(px(10), px(10)))
            .child(Text("red bit").highlights({{0, 3, [] {
                TextStyleRefinement r;
                r.underline = UnderlineStyle{1, std::nullopt, true};
                r.background_color = white();
                return r;
            }()}}));
    });
    const Scene& s = window->scene();
    ASSERT_EQ(s.all<Shadow>().size(), 1u);
    ASSERT_EQ(s.all<Quad>().size(), 2u);  // the box and the highlight background
    EXPECT_TRUE(s.all<Quad>()[0]->background.is_gradient());
    EXPECT_EQ(s.all<Quad>()[0]->corner_radii.top_left, 4);
    ASSERT_EQ(s.all<SvgPrimitive>().size(), 1u);
    EXPECT_EQ(s.all<SvgPrimitive>()[0]->tint, hsla(0.5f, 1, 0.5f, 1));  // inherited text colour
    EXPECT_EQ(s.all<SvgPrimitive>()[0]->rotation_degrees, 90);
    EXPECT_EQ(s.all<ImagePrimitive>().size(), 1u);
    ASSERT_EQ(s.all<UnderlinePrimitive>().size(), 1u);
    EXPECT_TRUE(s.all<UnderlinePrimitive>()[0]->wavy);
    EXPECT_EQ(s.text(), "red\n bit");
    for (auto& item : s.items()) {
        EXPECT_EQ(item.opacity, 0.5f);
        if (!std::holds_alternative<Shadow>(item.primitive) && !std::holds_alternative<Quad>(item.primitive)) {
            ASSERT_TRUE(item.mask.has_value());
            EXPECT_EQ(*item.mask, bounds(0, 0, 100, 50));
        }
    }
}

TEST(Window, BoundsMinimumSizeAndFullScreen) {
    TestApp t;
    WindowOptions o;
    o.min_size = Size{200, 100};
    auto window = t.open_window([](Window&, App&) -> AnyElement { return div().id("root").size_full(); }, o);
    int changes = 0;
    auto sub = window->observe_bounds([&](Window&, App&) { ++changes; });
    window->set_window_bounds(bounds(10, 20, 50, 300));
    EXPECT_EQ(window->window_bounds(), bounds(10, 20, 200, 300));
    t.run_until_parked();
    EXPECT_EQ(window->bounds_of(ElementId("root")), bounds(0, 0, 200, 300));
    window->toggle_fullscreen();
    EXPECT_TRUE(window->is_fullscreen());
    EXPECT_EQ(changes, 2);
}

// A flex row measures its text at the room it offers, then lays it out at the
// width it measured. A kept layout serves both on the next frame, but only
// while nothing in it wrapped: rows wrapped at a narrow width are shaped anew
// when the text gets more room.
TEST(Text, KeptLayoutServesAWiderWidthOnlyWhileUnwrapped) {
    TestApp t;
    auto cache = std::make_shared<TextLayoutCache>();
    float width = 200;
    auto window = t.open_window([&](Window&, App&) -> AnyElement {
        return div().flex_row().w(px(width)).child(Text("aaa bbb").reuse(cache));
    });
    auto kept_layouts = [&] {
        std::vector<const TextLayout*> layouts;
        for (const auto& e : cache->entries) layouts.push_back(e.layout.get());
        return layouts;
    };
    ASSERT_FALSE(cache->entries.empty());
    const auto kept = kept_layouts();
    window->refresh();
    window->draw();
    EXPECT_EQ(kept_layouts(), kept);
    EXPECT_EQ(window->scene().text(), "aaa bbb");

    width = 30;  // "aaa" and "bbb" on rows of their own
    window->refresh();
    window->draw();
    EXPECT_EQ(window->scene().text(), "aaa \nbbb");
    width = 200;
    window->refresh();
    window->draw();
    EXPECT_EQ(window->scene().text(), "aaa bbb");
}

}  // namespace window_test
