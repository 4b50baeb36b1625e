/*
 * Drags the handles of a resizable panel group in a 600 by 200 window and checks the sizes kept in
 * the shared ResizableState. Simulated mouse input reaches the drawn handle and changes the state;
 * releasing the button then reports the end through both the group's callback and a ResizeFinished
 * event, which the fixture counts separately. The group is rebuilt on each render, so a test
 * changes the fixture's fields and refreshes the window to add, remove or hide panels.
 */
#include "base/resizable_element.hpp"

#include "platform/test_app.hpp"

#include <gtest/gtest.h>

namespace resizable_element_test {

using namespace platform;

namespace {

struct Fixture {
    TestApp t;
    Entity<resizable::ResizableState> state =
        t.app.new_entity<resizable::ResizableState>([](Context<resizable::ResizableState>&) { return resizable::ResizableState{}; });
    std::size_t panels = 2;
    // Applies to the panel at index 1 only; the others are visible whatever this says.
    bool second_visible = true;
    int resized = 0, finished = 0;
    Subscription sub = t.app.subscribe<resizable::ResizeFinished>(state.id(), [this](const resizable::ResizeFinished&, App&) {
        ++finished;
        return true;
    });
    std::unique_ptr<Window> window;

    Fixture() {
        WindowOptions o;
        o.size = {600, 200};
        window = t.open_window(
            [this](Window&, App&) -> AnyElement {
                resizable::ResizablePanelGroup g("group");
                // The state is passed in from outside, so the sizes survive the rebuilding of the
                // group and the tests can read them.
                g = std::move(g).with_state(state).on_resize([this](const Entity<resizable::ResizableState>&, Window&, App&) { ++resized; });
                for (std::size_t i = 0; i < panels; ++i)
                    g = std::move(g).child(resizable::resizable_panel().visible(i != 1 || second_visible));
                return std::move(g).into_element();
            },
            o);
        t.run_until_parked();
    }
    std::vector<float> sizes() { return state.read(t.app).sizes; }
};

}  // namespace

TEST(ResizableElement, DraggingTheHandleResizesBothNeighbours) {
    Fixture f;
    EXPECT_EQ(f.sizes(), (std::vector<float>{300, 300}));
    EXPECT_TRUE(f.window->bounds_of(ElementId("resizable-handle", 0)));
    EXPECT_EQ(f.window->cursor_style_at({300, 100}), CursorStyle::resize_left_right);

    f.window->simulate_mouse_move({300, 100});
    f.window->simulate_mouse_down({300, 100});
    // The first panel starts at x = 0, so the pointer's x is its requested size: 350, leaving 600
    // - 350 = 250 for the second.
    f.window->simulate_mouse_move({350, 100}, MouseButton::left);
    EXPECT_EQ(f.sizes(), (std::vector<float>{350, 250}));
    f.window->simulate_mouse_move({590, 100}, MouseButton::left);
    EXPECT_EQ(f.sizes(), (std::vector<float>{500, 100}));  // the second stops at its minimum
    // The callback waits for the release; the two moves changed the sizes without calling it.
    EXPECT_EQ(f.resized, 0);
    f.window->simulate_mouse_up({590, 100});
    EXPECT_EQ(f.resized, 1);
    EXPECT_EQ(f.finished, 1);
    EXPECT_EQ(f.window->bounds_of(ElementId("resizable-panel", 1))->size.width, 100);

    // The move still reports the left button as held, but the release ended the drag, so the
    // button alone must not resume it.
    f.window->simulate_mouse_move({100, 100}, MouseButton::left);
    EXPECT_EQ(f.sizes(), (std::vector<float>{500, 100}));  // no drag any more
}

TEST(ResizableElement, RemovingPanelsMidDragAndHiddenPanels) {
    Fixture f;
    f.window->simulate_mouse_move({300, 100});
    f.window->simulate_mouse_down({300, 100});
    // The handle being dragged loses the panel after it while the button is still down.
    f.panels = 1;
    f.window->refresh();
    f.t.run_until_parked();
    f.window->simulate_mouse_move({350, 100}, MouseButton::left);  // must not abort
    f.window->simulate_mouse_up({350, 100});
    EXPECT_EQ(f.sizes().size(), 1u);

    Fixture g;
    g.panels = 3;
    // Handle 0 stands in front of panel 1 and goes with it; handle 1 belongs to panel 2, which is
    // still visible.
    g.second_visible = false;
    g.window->refresh();
    g.t.run_until_parked();
    // The hidden panel draws nothing, not even the handle in front of it.
    EXPECT_FALSE(g.window->bounds_of(ElementId("resizable-handle", 0)));
    EXPECT_TRUE(g.window->bounds_of(ElementId("resizable-handle", 1)));
}

}  // namespace resizable_element_test
