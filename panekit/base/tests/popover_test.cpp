/*
 * Runs PopoverState's open and close transitions without a window. A fake focus holder supplies
 * the focus operations, and the tests read back the focus, the deferred-context flag in
 * GlobalState and the callback's calls. GlobalState is initialized on the app before the first
 * transition, and all operations of one test share one fake, so a transition sees the focus that
 * the previous step left.
 */
#include "base/popover.hpp"

#include "platform/test_app.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace popover_test {

using popover::FocusOps;
using popover::PopoverState;

namespace {

// A window's focus reduced to which handle holds it.
struct FakeFocus {
    std::optional<platform::FocusHandle> current;
    std::vector<platform::FocusId> inside;  // handles drawn inside the popover
    // The operations capture this, so the fake must outlive them. In order they read the focus,
    // set it, and tell whether it lies at or within a handle. With nothing focused the last one
    // answers false.
    FocusOps ops() {
        return FocusOps{[this] { return current; }, [this](const platform::FocusHandle& h) { current = h; },
                        [this](const platform::FocusHandle& h) {
                            if (!current) return false;
                            if (current->id() == h.id()) return true;
                            for (auto id : inside)
                                if (id == current->id()) return true;
                            return false;
                        }};
    }
};

}  // namespace

TEST(PopoverState, OpenCloseFocusAndCallbacks) {
    platform::TestApp t;
    base::GlobalState::init(t.app);
    FakeFocus focus;
    platform::FocusHandle editor(t.app);
    focus.current = editor;
    PopoverState st{platform::FocusHandle(t.app)};
    std::vector<bool> calls;
    st.on_open_change = [&](bool v) { calls.push_back(v); };

    EXPECT_TRUE(st.transition_to(true, true, focus.ops(), t.app));  // the trigger's button
    EXPECT_TRUE(base::GlobalState::is_in_deferred_context(t.app));
    EXPECT_EQ(focus.current->id(), st.focus_handle.id());
    EXPECT_FALSE(st.transition_to(true, true, focus.ops(), t.app));  // no change, no callback

    EXPECT_TRUE(st.dismiss(focus.ops(), t.app));  // escape in the content
    EXPECT_FALSE(st.open);
    EXPECT_FALSE(base::GlobalState::is_in_deferred_context(t.app));
    EXPECT_EQ(focus.current->id(), editor.id());  // focus returns to where it was
    // Dismissing a closed popover reports false and must add nothing to calls, which the next
    // check confirms.
    EXPECT_FALSE(st.dismiss(focus.ops(), t.app));
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));

    // Driven by the `open` setting: no callback.
    EXPECT_TRUE(st.transition_to(true, false, focus.ops(), t.app));
    EXPECT_EQ(calls.size(), 2u);
}

TEST(PopoverState, FocusStaysWhereTheUserMovedIt) {
    platform::TestApp t;
    base::GlobalState::init(t.app);
    FakeFocus focus;
    platform::FocusHandle editor(t.app), elsewhere(t.app), field(t.app);
    focus.current = editor;
    PopoverState st{platform::FocusHandle(t.app)};
    st.tracked_focus_handle = field;
    focus.inside = {field.id()};
    st.transition_to(true, true, focus.ops(), t.app);
    EXPECT_EQ(focus.current->id(), field.id());  // the tracked handle takes the focus
    // The focus moves to a handle that is neither the popover's own nor in the inside list, so
    // closing must not pull it back to the editor.
    focus.current = elsewhere;
    st.transition_to(false, true, focus.ops(), t.app);
    EXPECT_EQ(focus.current->id(), elsewhere.id());
}

TEST(PopoverState, TwoOpenPopoversKeepTheDeferredContext) {
    platform::TestApp t;
    base::GlobalState::init(t.app);
    FakeFocus focus;
    PopoverState a{platform::FocusHandle(t.app)}, b{platform::FocusHandle(t.app)};
    a.transition_to(true, true, focus.ops(), t.app);
    b.transition_to(true, true, focus.ops(), t.app);
    a.transition_to(false, true, focus.ops(), t.app);
    // The popover b is still open here, so a single flag cleared by the first close would fail
    // this check.
    EXPECT_TRUE(base::GlobalState::is_in_deferred_context(t.app));
    b.transition_to(false, true, focus.ops(), t.app);
    EXPECT_FALSE(base::GlobalState::is_in_deferred_context(t.app));
}

}  // namespace popover_test
