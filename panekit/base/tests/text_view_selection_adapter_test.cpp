// A rich text view in the window-wide selection: the blocks a snapshot gives
// the view, copying across two views in either drag direction, and when the
// view clears the window selection.
#include "base/text/text_view_selection_adapter.hpp"

#include <gtest/gtest.h>

#include "text_view_scene.hpp"

namespace text_view_selection_adapter_test {

namespace {

using platform::EntityId;
using selection::EndpointSnapshot;
using selection::SelectionRelation;
using text_view_scene::Scene;
using Range = std::optional<std::pair<std::size_t, std::size_t>>;

// The expected pair holds the first and last selected block, both included, with the endpoint keys
// used as block indexes. A view that is spanned takes 0 to blocks - 1, so 5 blocks give {0, 4},
// and an empty document gives {0, 0}.
TEST(VirtualBlockSelection, RelationsAndKeys) {
    const EntityId me{7}, other{8};
    // The position is the same in every endpoint, so only the owner and the key can make a
    // difference to the result.
    auto end = [](EntityId who, std::optional<std::uint64_t> key) { return EndpointSnapshot{key, who, {1, 2}}; };
    struct Case {
        const char* name;
        SelectionRelation relation;
        EndpointSnapshot anchor, head;
        std::size_t blocks;
        Range expected;
    };
    // The view finds its own endpoint by entity id, whether that is the anchor or the head. A
    // start runs from its key to the last block, {2, 4} for key 2; an end runs from block 0 to its
    // key. Within one view the keys are sorted, so 3 and 1 give {1, 3}. If a key that is needed is
    // absent there is no range at all.
    const std::vector<Case> cases = {
        {"spans", SelectionRelation::Spans, end(other, 1), end(other, 9), 5, Range({0, 4})},
        {"spans an empty document", SelectionRelation::Spans, end(other, 1), end(other, 9), 0, Range({0, 0})},
        {"starts at the anchor", SelectionRelation::StartsHere, end(me, 2), end(other, 1), 5, Range({2, 4})},
        {"starts at the head", SelectionRelation::StartsHere, end(other, 3), end(me, 3), 5, Range({3, 4})},
        {"starts without a key", SelectionRelation::StartsHere, end(me, std::nullopt), end(other, 1), 5, std::nullopt},
        {"ends at the head", SelectionRelation::EndsHere, end(other, 0), end(me, 2), 5, Range({0, 2})},
        {"ends without a key", SelectionRelation::EndsHere, end(other, 0), end(me, std::nullopt), 5, std::nullopt},
        {"within, upward", SelectionRelation::Within, end(me, 3), end(me, 1), 5, Range({1, 3})},
        {"within, head not resolved", SelectionRelation::Within, end(me, 3), end(me, std::nullopt), 5, std::nullopt},
        {"within, only the head's key", SelectionRelation::Within, end(me, std::nullopt), end(me, 1), 5, std::nullopt},
    };
    for (const auto& c : cases) {
        // A new cell for each case, so no range is carried over from the one before.
        base::VirtualBlockSelection cell;
        selection::TextSelectionSnapshot snapshot;
        snapshot.anchor = c.anchor;
        snapshot.head = c.head;
        snapshot.relation = c.relation;
        cell.update(snapshot, me);
        EXPECT_EQ(cell.block_range(c.blocks, me), c.expected) << c.name;
    }
    base::VirtualBlockSelection none;
    // No window selection at all gives no range either.
    none.update(std::nullopt, me);
    EXPECT_EQ(none.block_range(3, me), std::nullopt);
}

// Views A (above, painted first) and B of five one-row paragraphs each; a
// paragraph is 20 px tall with a 16 px gap below.
struct TwoViews : Scene {
    // Both views get the default height of 200 px, which row() relies on.
    TwoViews() : Scene({text_view_scene::paragraphs(5, "a"), text_view_scene::paragraphs(5, "b")}) {}
    platform::Point row(std::size_t view, std::size_t block, float x) const {
        // A view starts at a multiple of 200 and a block at a multiple of 36; the 10 is the middle
        // of the 20 px row. Block 2 of view B is at 200 + 72 + 10 = 282.
        return {x, static_cast<float>(view) * 200 + static_cast<float>(block) * 36 + 10};
    }
};

TEST(TextViewSelectionAdapter, TwoViewsCopyTheSameBlocksEitherWay) {
    TwoViews down;
    // x = 1 is at the start of "a1" and x = 300 far beyond the 16 px that "b2" takes, so both end
    // blocks are selected whole.
    down.drag(down.row(0, 1, 1), down.row(1, 2, 300));
    // View A gives everything from a1 to its end, view B everything up to b2, with an empty line
    // between the two.
    const std::string expected = "a1\na2\na3\na4\n\nb0\nb1\nb2\n";
    EXPECT_EQ(selection::TextSelection::selected_text(*down.window), expected);

    TwoViews up;
    // The same two points with press and release swapped; the copied text must still follow
    // document order.
    up.drag(up.row(1, 2, 300), up.row(0, 1, 1));
    EXPECT_EQ(selection::TextSelection::selected_text(*up.window), expected);
}

TEST(TextViewSelectionAdapter, ResizeOrNewContentClearsTheWindowSelection) {
    float width = 400;
    // Renders once at the current width, so that a later change of `width` is a true resize and
    // not the first layout.
    auto with_width = [&](Scene& s) {
        s.decorate = [&width](base::TextView v) {
            return std::move(v).refine([&width](platform::StyleRefinement& r) { r.width = platform::px(width); });
        };
        s.redraw();
    };
    {
        TwoViews s;
        with_width(s);
        s.drag(s.row(0, 1, 1), s.row(0, 3, 300));
        // The text has to be there before the resize, or finding it empty afterwards would prove
        // nothing.
        ASSERT_FALSE(selection::TextSelection::selected_text(*s.window).empty());
        width = 300;
        s.redraw();
        EXPECT_EQ(selection::TextSelection::selected_text(*s.window), "");
    }
    {
        // The width stays as it is in this scene, which changes the content alone; the block after
        // this one starts from 400 again.
        width = 400;
        TwoViews s;
        s.drag(s.row(0, 1, 1), s.row(0, 3, 300));
        // Only view A gets new content, but the selection of the whole window is cleared.
        s.set_text(0, text_view_scene::paragraphs(6, "c"));
        s.redraw();
        EXPECT_EQ(selection::TextSelection::selected_text(*s.window), "");
    }
    {
        // While the drag goes on neither clears.
        TwoViews s;
        with_width(s);
        // The drag is spelled out because drag() would release the button, and the changes have to
        // come while it is down.
        s.window->simulate_mouse_move(s.row(0, 1, 1));
        s.window->simulate_mouse_down(s.row(0, 1, 1));
        s.window->simulate_mouse_move(s.row(0, 3, 300), platform::MouseButton::left);
        s.t.run_until_parked();
        // Makes sure that the view is in a drag, the condition that holds back both ways of
        // clearing.
        ASSERT_TRUE(s.view(0).selecting());
        width = 300;
        s.set_text(0, text_view_scene::paragraphs(6, "c"));
        s.redraw();
        EXPECT_FALSE(selection::TextSelection::selected_text(*s.window).empty());
        s.window->simulate_mouse_up(s.row(0, 3, 300));
        s.t.run_until_parked();
    }
}

}  // namespace

}  // namespace text_view_selection_adapter_test
