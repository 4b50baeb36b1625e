// The mouse gesture of the window-wide selection, and its edge auto-scroll.

#include <gtest/gtest.h>

#include <functional>

#include "selection_scene.hpp"

namespace text_selection_gesture_test {

namespace {

using platform::MouseButton;
using selection_scene::Point;
using selection_scene::Scene;
using std::chrono::milliseconds;

// Drives a test window with simulated mouse input and checks how the window-wide selection starts,
// extends, ends and auto-scrolls. The first test is a table: each row's steps go through run,
// which turns a step into a window event and lets the app settle, and the resulting state is then
// compared with the row. The other tests follow single gestures more closely, where notification
// counts, scroll steps or clock ticks matter.
enum class Do { Move, Down, ShiftDown, Up, StartDrag, Deactivate, Hide0 };

struct Step {
    Do what;
    // A function rather than a stored point, because the table of rows is built before any scene
    // exists and positions depend on the layout at the time of the step. The default serves
    // StartDrag, Deactivate and Hide0, which ignore the point.
    std::function<Point(const Scene&)> at = [](const Scene&) { return Point{}; };
};

std::function<Point(const Scene&)> piece(std::size_t i, float dy = 5) {
    // Captures by value, since the returned function outlives this call.
    return [=](const Scene& s) { return s.in(i, dy); };
}
Point gap(const Scene&) { return {10, 5}; }  // the empty strip above every piece
Point strip(const Scene& s) { return {10, s.piece(2).painted.bottom() + 10}; }  // the suppressing element
Point below(const Scene&) { return {10, 395}; }  // near the window's bottom edge

void run(Scene& s, const Step& step) {
    Point p = step.at(s);
    platform::Window& w = *s.window;
    switch (step.what) {
        case Do::Move: w.simulate_mouse_move(p, MouseButton::left); break;
        case Do::Down: w.simulate_mouse_down(p); break;
        case Do::ShiftDown: {
            platform::Modifiers shift;
            shift.shift = true;
            w.simulate_mouse_down(p, MouseButton::left, shift);
            break;
        }
        case Do::Up: w.simulate_mouse_up(p); break;
        // The payload is a dummy: the row that uses this step only needs a drag in progress when
        // the next move arrives.
        case Do::StartDrag: w.start_drag({typeid(int), std::make_shared<int>(1), nullptr, {}}); break;
        case Do::Deactivate: w.deactivate(); break;
        case Do::Hide0: s.update_root([](selection_scene::Root& r) { r.shown[0] = false; }); break;
    }
    // Settling after each step matters because the next step reads its point from the scene, which
    // must reflect what this step changed.
    s.t.run_until_parked();
}

TEST(WindowSelectionGesture, EventSequences) {
    struct Row {
        const char* name;
        std::vector<Step> steps;
        // The two are independent. A range outlives the gesture that made it, and a plain click
        // leaves a range whose ends coincide: has_range is true, yet no piece has a snapshot and
        // nothing is copied.
        bool selecting, has_range;
        std::vector<bool> snapshots;
        std::string copied;
        // False means the handlers are not checked, not that they must stay silent.
        bool all_cleared = false;  // every piece's clear handler ran during the sequence
        bool auto_scrolling = false;
    };
    std::vector<Step> select_all = {{Do::Down, piece(0)}, {Do::Move, piece(2)}, {Do::Up, piece(2)}};
    // Puts a finished selection of all three pieces before the given steps, so that they have
    // something to clear.
    auto then = [&](std::vector<Step> more) {
        std::vector<Step> out = select_all;
        out.insert(out.end(), more.begin(), more.end());
        return out;
    };
    // Pairs of rows differ in one step to isolate a rule. After a drag within piece 0, a
    // shift-click on piece 2 keeps the old anchor and copies all three pieces; with piece 0 hidden
    // first, the same click leaves only a collapsed range. A suppressed press differs from a plain
    // click in leaving no range at all, even though a move follows it. During a platform drag the
    // move to piece 2 is ignored, so the range stays collapsed, and selecting stays true because
    // no release follows.
    const std::vector<Row> rows = {
        {"a drag across the pieces", select_all, false, true, {true, true, true}, "one\ntwo\nthree"},
        {"a release past the last move ends the range where it is",
         {{Do::Down, piece(0)}, {Do::Move, piece(1)}, {Do::Up, piece(2)}}, false, true, {true, true, true},
         "one\ntwo\nthree"},
        {"press and release without movement",
         then({{Do::Down, piece(1, 10)}, {Do::Up, piece(1, 10)}}), false, true, {false, false, false}, "", true},
        {"a drag from above the text, not yet over text",
         {{Do::Down, gap}, {Do::Move, piece(0, 40)}}, true, false, {false, false, false}, ""},
        {"a drag from above the text, then over text",
         {{Do::Down, gap}, {Do::Move, piece(0, 40)}, {Do::Move, piece(1)}}, true, true, {true, true, false},
         "one\ntwo"},
        {"a shift-click extends from the old anchor",
         {{Do::Down, piece(0)}, {Do::Move, piece(0, 20)}, {Do::Up, piece(0, 20)}, {Do::ShiftDown, piece(2)},
          {Do::Up, piece(2)}},
         false, true, {true, true, true}, "one\ntwo\nthree"},
        {"a shift-click whose old anchor is gone starts afresh",
         {{Do::Down, piece(0)}, {Do::Move, piece(0, 20)}, {Do::Up, piece(0, 20)}, {Do::Hide0},
          {Do::ShiftDown, piece(2)}, {Do::Up, piece(2)}},
         false, true, {false, false, false}, ""},
        {"a press an element suppressed",
         then({{Do::Down, strip}, {Do::Move, piece(0)}, {Do::Up, piece(0)}}), false, false, {false, false, false}, "",
         true},
        {"moves during a drag and drop of the platform",
         {{Do::Down, piece(0)}, {Do::StartDrag}, {Do::Move, piece(2)}}, true, true, {false, false, false}, ""},
        {"the window deactivated mid-drag",
         {{Do::Down, piece(0)}, {Do::Move, piece(2)}, {Do::Deactivate}}, false, true, {true, true, true},
         "one\ntwo\nthree"},
        {"the window deactivated while auto-scrolling",
         {{Do::Down, piece(0)}, {Do::Move, below}, {Do::Deactivate}}, false, true, {true, true, true},
         "one\ntwo\nthree"},
        {"auto-scrolling near the window's edge", {{Do::Down, piece(0)}, {Do::Move, below}}, true, true,
         {true, true, true}, "one\ntwo\nthree", false, true},
    };
    for (const Row& r : rows) {
        // A fresh scene for each row, so no selection, scope or timer carries over.
        Scene s({"one", "two", "three"}, 50, std::nullopt, true);
        std::vector<int> clears;
        // The baseline is taken before the steps because only an increase is checked, not an
        // absolute count.
        for (std::size_t i = 0; i < 3; ++i) clears.push_back(s.piece(i).clears);
        for (const Step& step : r.steps) run(s, step);
        const auto& st = s.read_state();
        EXPECT_EQ(st.selecting, r.selecting) << r.name;
        EXPECT_EQ(st.has_range, r.has_range) << r.name;
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(s.snapshot(i).has_value(), r.snapshots[i]) << r.name << ", piece " << i;
            if (r.all_cleared) EXPECT_GT(s.piece(i).clears, clears[i]) << r.name << ", piece " << i;
        }
        EXPECT_EQ(s.copy(), r.copied) << r.name;
        EXPECT_EQ(st.auto_scroll.is_active(), r.auto_scrolling) << r.name;
        // Nothing keeps ticking once the gesture is over.
        if (!r.selecting) {
            // Four periods of the 16 ms scroll tick, enough for a leftover timer to show itself.
            // Rows still selecting are skipped, as auto-scrolling may rightly hold a timer there.
            s.t.advance_clock(milliseconds(16 * 4));
            EXPECT_FALSE(s.t.dispatcher->has_pending_timers()) << r.name;
        }
    }
}

// Counting observer calls shows that the reset goes through the path that notifies observers;
// reading the flag alone could not tell that from a silent write.
TEST(WindowSelectionGesture, TheSuppressionFlagIsResetThroughTheGlobal) {
    Scene s({"one", "two", "three"}, 50, std::nullopt, true);
    int told = 0;
    auto observer = s.t.app.observe_global<base::GlobalState>([&](platform::App&) { ++told; });
    run(s, {Do::Down, strip});
    EXPECT_TRUE(s.t.app.global<base::GlobalState>().suppress_selection);  // set by the strip after the reset
    run(s, {Do::Up, strip});
    // Taken after the strip's press and release, so that only the press on piece 0 can account for
    // a later increase.
    int before = told;
    run(s, {Do::Down, piece(0)});
    EXPECT_FALSE(s.t.app.global<base::GlobalState>().suppress_selection);
    EXPECT_GT(told, before);
    EXPECT_TRUE(s.read_state().selecting);
}

// The two moves near or past the edge, the move to the middle and the release each add one entry
// to scroll_steps, where an empty entry means stop. The press adds none.
TEST(WindowSelectionGesture, ASelfScrollingAnchorScrollsItselfAndHearsTheStop) {
    Scene s({"tall", "next"}, 200);
    s.root.read(s.t.app).pieces[0].update(s.t.app, [](selection_scene::Piece& p, auto& cx) {
        p.self_scrolling = true;
        cx.notify();
    });
    s.t.run_until_parked();
    Point top = s.in(0);  // the tall piece spans 20..220
    s.window->simulate_mouse_down(top);
    s.window->simulate_mouse_move({top.x, 210}, MouseButton::left);  // 6 px into its bottom zone
    s.window->simulate_mouse_move({top.x, 100}, MouseButton::left);
    s.window->simulate_mouse_move({top.x, 1000}, MouseButton::left);
    EXPECT_FALSE(s.read_state().auto_scroll.is_active());  // never the window's
    s.window->simulate_mouse_up({top.x, 1000});
    s.t.run_until_parked();
    const auto& steps = s.piece(0).scroll_steps;
    ASSERT_EQ(steps.size(), 4u);
    ASSERT_TRUE(steps[0]);
    // The zone is the last 16 px of the piece, so it starts at 204 and y 210 is 6 px in. The step
    // grows from 12 to 64 px over 96 px, which gives 12 + 3.25 = 15.25 here.
    EXPECT_FLOAT_EQ(*steps[0], 12 + 52 * (6.0f / 96));
    EXPECT_FALSE(steps[1]);
    // y 1000 is 796 px past the start of the zone, far beyond the 96 px ramp, so the step is held
    // at its maximum.
    EXPECT_EQ(steps[2], 64.0f);
    EXPECT_FALSE(steps[3]);  // the release stops it
    // Only the piece where the drag began is asked to scroll, even with the pointer far below it.
    EXPECT_TRUE(s.piece(1).scroll_steps.empty());
}

TEST(WindowSelectionGesture, BelowAScrollContainerTheWindowScrollsItAndTheHeadFollows) {
    // Six 100 px pieces in a 200 px scroll container at 20..220.
    Scene s({"p0", "p1", "p2", "p3", "p4", "p5"}, 100, 0);
    Point start = s.in(0);
    s.window->simulate_mouse_down(start);
    s.window->simulate_mouse_move({start.x, 300}, MouseButton::left);
    s.t.run_until_parked();
    EXPECT_TRUE(s.read_state().auto_scroll.is_active());
    EXPECT_EQ(s.read_state().auto_scroll.pointer, (Point{start.x, 219}));  // clamped into the container
    // The move itself selects with the unclamped y 300, which lies in p2's span of 220..320
    // although the container ends at 220. The clamped 219 would still be in p1.
    EXPECT_EQ(s.copy(), "p0\np1\np2");  // the head is the piece nearest above the pointer
    // Starting the auto-scroll does not move anything yet; the first step waits for the clock.
    EXPECT_EQ(s.piece(0).painted.top(), 20);

    s.t.advance_clock(milliseconds(16));
    // y 300 is 96 px past the zone's start at 204, the full length of the ramp, so the step is 12
    // + 52 = 64.
    EXPECT_EQ(s.piece(0).painted.top(), 20 - 64);  // 200 px below the area: the fastest step
    // Three more ticks make 256 px in all, short of the 400 px by which the content overflows, so
    // the end of the content does not cut a step. Each tick selects again with the clamped
    // pointer: the raw 300 + 256 = 556 would already be in p5.
    s.t.advance_clock(milliseconds(16 * 3));
    EXPECT_EQ(s.piece(0).painted.top(), 20 - 4 * 64);
    // The head follows the revealed text at the bottom edge: content y 219 + 256 lies in p4.
    EXPECT_EQ(s.copy(), "p0\np1\np2\np3\np4");
    EXPECT_TRUE(s.read_state().selecting);

    // Back more than 16 px inside: the scrolling stops.
    s.window->simulate_mouse_move({start.x, 150}, MouseButton::left);
    s.t.run_until_parked();
    EXPECT_FALSE(s.read_state().auto_scroll.is_active());
    float held = s.piece(0).painted.top();
    // Time for four ticks, which would move the content another 256 px if the scrolling were still
    // active.
    s.t.advance_clock(milliseconds(16 * 4));
    EXPECT_EQ(s.piece(0).painted.top(), held);
    s.window->simulate_mouse_up({start.x, 150});
    s.t.run_until_parked();
    EXPECT_FALSE(s.read_state().selecting);
    // The content stays scrolled by 256 px, so window y 150 is 150 + 256 - 20 = 386 px into the
    // content, within p3's 300..400.
    EXPECT_EQ(s.copy(), "p0\np1\np2\np3");  // the head went back up with the pointer: content y 386 is p3
}

}  // namespace

}  // namespace text_selection_gesture_test
