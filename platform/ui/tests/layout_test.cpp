/*
 * Checks where the layout engine puts boxes, first through whole windows and then on the engine
 * alone. The table test opens a 400 by 300 window for each case, lets it lay out the tree and
 * compares the bounds of the boxes named by id. The later tests build nodes straight in a
 * LayoutEngine, children before parents because a parent is requested with its children's ids, and
 * read the result after compute_layout. Two of them use leaves that count their measure calls,
 * which bounds the work in deep nests as well as checking the sizes.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/div.hpp"
#include "platform/test_app.hpp"
#include "platform/text.hpp"

using namespace platform;

namespace {

// The tree is a function, not an element, because it is called inside open_window to build the
// root of that window. Only ids listed in expected are checked, so a case may leave boxes out.
struct LayoutCase {
    const char* name;
    std::function<AnyElement()> tree;
    std::map<std::string, Bounds> expected;
};

// The id is what lets bounds_of find the box after layout.
Div box(const char* id) { return div().id(id); }

}  // namespace

namespace platform {
// Lives in the namespace of Bounds so that argument-dependent lookup finds it when gtest prints a
// failed comparison. The order is x, y, width, height, the same as in the expected values.
std::ostream& operator<<(std::ostream& out, const Bounds& b) {
    return out << "(" << b.origin.x << ", " << b.origin.y << ", " << b.size.width << ", " << b.size.height << ")";
}
}  // namespace platform

TEST(Layout, Table) {
    std::vector<LayoutCase> cases{
        {"a relative box is shifted by its insets, keeping its place in the flow",
         [] {
             // The insets move a box after the flow has placed it: a still takes the rows 0 to 20,
             // so b starts from y 20. A right inset of 3 moves b to x -3, and a bottom inset of
             // one rem, 16 px, moves it up to y 4.
             return box("root").w(px(200))
                 .child(box("a").h(px(20)).style([](StyleRefinement& s) { s.top = px(5); s.left = px(-7); }))
                 .child(box("b").h(px(10)).style([](StyleRefinement& s) { s.right = px(3); s.bottom = rems(1); }));
         },
         {{"a", bounds(-7, 5, 200, 20)}, {"b", bounds(-3, 20 - 16, 200, 10)}}},
        {"a row item that may not shrink keeps its content width past the line",
         [] {
             // Both items want 300 px in a 100 px row, and only soft may give way. The height of
             // 40 comes from stretching across the row, not from the 10 px cell.
             return box("root").flex_row().w(px(100)).h(px(40))
                 .child(box("wide").flex_shrink(0).child(box("cell").w(px(300)).h(px(10))))
                 .child(box("soft").child(box("cell2").w(px(300)).h(px(10))));
         },
         {{"wide", bounds(0, 0, 300, 40)}}},
        {"block stacks children and stretches auto widths",
         [] {
             // The margin of b counts on every side: it starts at 20 + 5 = 25, is 400 - 10 = 390
             // wide and ends at 55, so c follows at 60. Half of 400 gives c its 200.
             return box("root").size_full()
                 .child(box("a").h(px(20)))
                 .child(box("b").h(px(30)).m(px(5)))
                 .child(box("c").w(percent(50)).h(px(10)));
         },
         {{"root", bounds(0, 0, 400, 300)}, {"a", bounds(0, 0, 400, 20)}, {"b", bounds(5, 25, 390, 30)},
          {"c", bounds(0, 60, 200, 10)}}},
        {"padding and border around content",
         [] { return box("box").w(px(100)).p(px(10)).border(2).child(box("inner").h(px(20))); },
         {{"box", bounds(0, 0, 100, 44)}, {"inner", bounds(12, 12, 76, 20)}}},
        {"flex row grows by factors around gaps and stretches across",
         [] {
             // The two gaps and the fixed 50 leave 310 - 20 - 50 = 240, shared 1 to 2 as 80 and
             // 160. Each x includes the gaps before it: 50 + 10 = 60, then 60 + 80 + 10 = 150.
             return box("root").flex().w(px(310)).h(px(100)).gap(px(10))
                 .child(box("a").w(px(50)))
                 .child(box("b").flex_grow(1))
                 .child(box("c").flex_grow(2));
         },
         {{"a", bounds(0, 0, 50, 100)}, {"b", bounds(60, 0, 80, 100)}, {"c", bounds(150, 0, 160, 100)}}},
        {"flex column centred on both axes",
         [] {
             // The children are 60 high together, so half of the free 140 puts a at y 70. Across,
             // each is centred by itself: (200 - 50) / 2 = 75 and (200 - 100) / 2 = 50.
             return box("root").flex_col().w(px(200)).h(px(200)).justify(Justify::center).items(Align::center)
                 .child(box("a").w(px(50)).h(px(20)))
                 .child(box("b").w(px(100)).h(px(40)));
         },
         {{"a", bounds(75, 70, 50, 20)}, {"b", bounds(50, 90, 100, 40)}}},
        {"flex items shrink by basis",
         [] {
             // The items are 100 px too wide together. The loss is weighted by their widths, 80 to
             // 120, so a gives up 40 and b 60; an equal split would leave 30 and 70.
             return box("root").flex().w(px(100)).h(px(10))
                 .child(box("a").w(px(80)))
                 .child(box("b").w(px(120)));
         },
         {{"a", bounds(0, 0, 40, 10)}, {"b", bounds(40, 0, 60, 10)}}},
        {"flex wrap breaks lines with row gaps",
         [] {
             // Two items and a gap take 90 of the 100 px; a third would need 140 and starts a new
             // line. That line lies at 10 + 10 = 20, which makes the root 30 high.
             return box("root").flex().flex_wrap().w(px(100)).gap(px(10))
                 .child(box("a").w(px(40)).h(px(10)))
                 .child(box("b").w(px(40)).h(px(10)))
                 .child(box("c").w(px(40)).h(px(10)));
         },
         {{"root", bounds(0, 0, 100, 30)}, {"a", bounds(0, 0, 40, 10)}, {"b", bounds(50, 0, 40, 10)},
          {"c", bounds(0, 20, 40, 10)}}},
        {"space between",
         [] {
             // The free 70 px are split into two spaces of 35, with none at the ends.
             return box("root").flex().w(px(100)).h(px(10)).justify(Justify::space_between)
                 .child(box("a").w(px(10)))
                 .child(box("b").w(px(10)))
                 .child(box("c").w(px(10)));
         },
         {{"a", bounds(0, 0, 10, 10)}, {"b", bounds(45, 0, 10, 10)}, {"c", bounds(90, 0, 10, 10)}}},
        {"max width freezes an item and the rest takes the remainder",
         [] {
             // An even split would give each item 150. Once a stops at 100, its unused 50 must go
             // to b, or the row would end short at 250.
             return box("root").flex().w(px(300)).h(px(50))
                 .child(box("a").flex_grow(1).max_w(px(100)))
                 .child(box("b").flex_grow(1));
         },
         {{"a", bounds(0, 0, 100, 50)}, {"b", bounds(100, 0, 200, 50)}}},
        {"grid of equal columns",
         [] {
             // Each column is (320 - 20) / 3 = 100 wide. The tallest cell makes the first row 30
             // high: c has no height and stretches to it, while a keeps its 20. The second row
             // starts at 30 + 10 = 40.
             return box("root").grid(3).w(px(320)).gap(px(10))
                 .child(box("a").h(px(20)))
                 .child(box("b").h(px(30)))
                 .child(box("c"))
                 .child(box("d").h(px(20)));
         },
         {{"root", bounds(0, 0, 320, 60)}, {"a", bounds(0, 0, 100, 20)}, {"b", bounds(110, 0, 100, 30)},
          {"c", bounds(220, 0, 100, 30)}, {"d", bounds(0, 40, 100, 20)}}},
        {"absolute children by insets",
         [] {
             // Insets count from inside the border, an area of 198 by 98 at (1, 1). So tr ends 20
             // px before x 199, which gives 199 - 20 - 50 = 129, and fill gets its size from its
             // insets alone: 198 - 20 = 178 by 98.
             return box("root").w(px(200)).h(px(100)).border(1)
                 .child(box("tr").absolute().w(px(50)).h(px(30)).style([](StyleRefinement& s) {
                     s.top = px(10);
                     s.right = px(20);
                 }))
                 .child(box("fill").absolute().inset(px(0), px(10), px(0), px(10)));
         },
         {{"tr", bounds(129, 11, 50, 30)}, {"fill", bounds(11, 1, 178, 98)}}},
        {"absolute child without insets keeps its static position",
         [] {
             // b stays at y 20, where the flow had got to, but takes no room there: c starts at
             // the same y, and the root is 20 + 10 = 30 high although b reaches down to 50.
             return box("root").w(px(200))
                 .child(box("a").h(px(20)))
                 .child(box("b").absolute().w(px(30)).h(px(30)))
                 .child(box("c").h(px(10)));
         },
         {{"root", bounds(0, 0, 200, 30)}, {"b", bounds(0, 20, 30, 30)}, {"c", bounds(0, 20, 200, 10)}}},
        {"min and max in block layout",
         [] {
             // Half of 300 is 150, which the minimum raises to 200. The full width of b is cut to
             // 100, and its set height of 10 is raised to 15.
             return box("root").w(px(300))
                 .child(box("a").w(percent(50)).min_w(px(200)).h(px(10)))
                 .child(box("b").max_w(px(100)).h(px(10)).min_h(px(15)));
         },
         {{"a", bounds(0, 0, 200, 10)}, {"b", bounds(0, 10, 100, 15)}}},
        {"percentages of the parent and padding of the width",
         [] {
             // A vertical padding in percent is taken from the parent's width: 10% of 400 is 40
             // above and below, so the empty b is 80 high. Taken from the height it would be 60.
             return box("root").size_full()
                 .child(box("a").w(percent(25)).h(percent(50)))
                 .child(box("b").style([](StyleRefinement& s) { s.padding_top = s.padding_bottom = percent(10); }));
         },
         {{"a", bounds(0, 0, 100, 150)}, {"b", bounds(0, 150, 400, 80)}}},
        {"rem lengths and negative margins",
         [] {
             // A rem is 16 px here. The negative top margin pulls b over the end of a, to 16 - 5 =
             // 11.
             return box("root").w(px(100))
                 .child(box("a").w(rems(2)).h(rems(1)))
                 .child(box("b").h(px(10)).style([](StyleRefinement& s) { s.margin_top = px(-5); }));
         },
         {{"a", bounds(0, 0, 32, 16)}, {"b", bounds(0, 11, 100, 10)}}},
        {"text wraps to its width and sets the height",
         [] { return box("t").w(px(50)).text_size(10).child("hello world foo"); },
         {{"t", bounds(0, 0, 50, 25)}}},
        {"a flex row sizes a text child to its content",
         [] {
             // Four characters at size 10 make the label 20 px wide, and its one row of 12.5 px
             // sets the height of the root, to which rest is stretched.
             return box("root").flex().w(px(200)).text_size(10)
                 .child(box("label").child("abcd"))
                 .child(box("rest").flex_grow(1));
         },
         {{"label", bounds(0, 0, 20, 12.5f)}, {"rest", bounds(20, 0, 180, 12.5f)}}},
        {"display none takes no room",
         [] {
             // b starts at x 0, so the hidden box leaves no 30 px hole.
             return box("root").flex().w(px(100)).h(px(10))
                 .child(box("a").w(px(30)).style([](StyleRefinement& s) { s.display = Display::none; }))
                 .child(box("b").w(px(30)));
         },
         {{"b", bounds(0, 0, 30, 10)}}},
    };
    for (auto& c : cases) {
        TestApp t;
        WindowOptions options;
        // This is the room that size_full and the percentages in the table refer to, so changing
        // it changes the expected values.
        options.size = {400, 300};
        auto window = t.open_window([&](Window&, App&) { return c.tree(); }, options);
        for (auto& [id, expected] : c.expected) {
            auto got = window->bounds_of(ElementId(id));
            // An assertion, because the next line dereferences the result. It ends the whole test,
            // so later cases do not run, whereas wrong bounds only fail the one comparison.
            ASSERT_TRUE(got.has_value()) << c.name << ": " << id;
            EXPECT_EQ(*got, expected) << c.name << ": " << id;
        }
    }
}

TEST(Layout, SubtreeAsItsOwnRoot) {
    TestApp t;
    LayoutEngine engine;
    Style leaf;
    leaf.width = px(10);
    leaf.height = px(10);
    auto a = engine.request_layout(leaf, {});
    Style row;
    row.display = Display::flex;
    row.gap_x = px(5);
    auto b = engine.request_layout(leaf, {});
    auto r = engine.request_layout(row, {a, b});
    // The last argument is where the root is placed, and it carries over to the children: b lies
    // at 50 + 10 + 5 = 65. The row has no width and takes the 100 px offered; its height comes
    // from the leaves.
    engine.compute_layout(r, {100, 100}, 16, {50, 60});
    EXPECT_EQ(engine.layout_bounds(b), bounds(65, 60, 10, 10));
    EXPECT_EQ(engine.layout_bounds(r), bounds(50, 60, 100, 10));
}

namespace {

// Holds what a leaf's measure function was asked: how often, and the size it answered last.
struct CountedLeaf {
    int calls = 0;
    Size last;
};

// `wraps`: like text, 600 px of content broken to the room it gets; else a
// label that keeps one 50 px line.
MeasureFn counted_leaf(CountedLeaf& leaf, bool wraps) {
    // The leaf is captured by reference, so it must stay at its address for as long as the engine
    // may measure it.
    return [&leaf, wraps](std::optional<float> kw, std::optional<float>, Size room) {
        ++leaf.calls;
        if (!wraps) return leaf.last = {kw.value_or(50.0f), 10};
        // A known width wins over the room. With 400 px of room the text is 400 wide and needs
        // ceil(600 / 400) = 2 lines, so it is 20 high.
        float w = kw.value_or(std::min(600.0f, room.width));
        // The lower bound of 1 keeps a width of zero from dividing by zero.
        float lines = std::ceil(600.0f / std::max(1.0f, w));
        leaf.last = {w, 10 * lines};
        return leaf.last;
    };
}

// One way of nesting. The test calls level once per depth from the inside out, passing the node
// built so far and taking back its new parent.
struct NestedShape {
    const char* name;
    // Wraps `inner` in one level; `sibling` makes a label leaf the level may add.
    std::function<LayoutId(LayoutEngine&, LayoutId inner, const std::function<LayoutId()>& sibling)> level;
    bool popup = false;  // the whole nest sits in an absolutely placed, shrink-to-fit box
};

}  // namespace

// Nested flex and shrink-to-fit boxes lay their children out more than once;
// without remembering sizes within a pass the calls grow exponentially with
// depth. Besides the count, the last measure of every leaf must be the one its
// final box was placed by (text paints the rows of its last measure).
TEST(Layout, NestedBoxesCostQuadraticallyInTheDepth) {
    // Fills in a default Style within an expression, so a level can be one request.
    auto styled = [](auto f) {
        Style s;
        f(s);
        return s;
    };
    std::vector<NestedShape> shapes{
        {"flex rows",
         [&](LayoutEngine& e, LayoutId inner, auto&) {
             return e.request_layout(styled([](Style& s) { s.display = Display::flex; }), {inner});
         }},
        {"flex columns in a popup",
         [&](LayoutEngine& e, LayoutId inner, auto&) {
             return e.request_layout(styled([](Style& s) {
                 s.display = Display::flex;
                 s.flex_direction = FlexDirection::column;
             }), {inner});
         },
         true},
        {"blocks in a popup",
         [&](LayoutEngine& e, LayoutId inner, auto&) { return e.request_layout(Style{}, {inner}); }, true},
        {"rows and columns by turns, each with a growing label that keeps its width",
         [&, depth = 0](LayoutEngine& e, LayoutId inner, auto& sibling) mutable {
             // The counter belongs to this lambda and lives on between calls, which is why the
             // lambda is mutable. The innermost level is a row, the next a column, and so on.
             bool row = depth++ % 2 == 0;
             // The label may become wider than its 50 px but never narrower, so an item can be
             // sized again after its content width was found.
             auto grow = e.request_layout(styled([](Style& s) {
                 s.flex_grow = 1;
                 s.flex_shrink = 0;
             }), {sibling()});
             return e.request_layout(styled([row](Style& s) {
                 s.display = Display::flex;
                 s.flex_direction = row ? FlexDirection::row : FlexDirection::column;
                 s.padding_left = px(1);
             }), {inner, grow});
         },
         true},
        {"centred wrapping rows with a gap",
         [&](LayoutEngine& e, LayoutId inner, auto& sibling) {
             return e.request_layout(styled([](Style& s) {
                 s.display = Display::flex;
                 s.flex_wrap = true;
                 s.align_items = Align::center;
                 s.gap_x = px(2);
             }), {inner, sibling()});
         }},
        {"one-column grids in a popup",
         [&](LayoutEngine& e, LayoutId inner, auto&) {
             return e.request_layout(styled([](Style& s) {
                 s.display = Display::grid;
                 s.grid_cols = 1;
             }), {inner});
         },
         true},
    };
    // At this depth a cost that doubles per level would be about 16.8 million calls, while the
    // limit below is 2 * 25 * 25 = 1250.
    const int depth = 24;
    for (auto& shape : shapes) {
        LayoutEngine engine;
        // The measure functions refer to the leaves, so each is allocated on its own: growing the
        // vector then moves only the pointers. The ids are kept in the same order, which the last
        // loop relies on.
        std::vector<std::unique_ptr<CountedLeaf>> leaves;
        std::vector<LayoutId> leaf_ids;
        auto leaf = [&](bool wraps) {
            leaves.push_back(std::make_unique<CountedLeaf>());
            leaf_ids.push_back(engine.request_measured_layout(Style{}, counted_leaf(*leaves.back(), wraps)));
            return leaf_ids.back();
        };
        std::function<LayoutId()> sibling = [&] { return leaf(false); };
        LayoutId node = leaf(true);  // the wrapping text at the bottom
        for (int d = 0; d < depth; ++d) node = shape.level(engine, node, sibling);
        // Only top and left are set, so the width has to come from the content. The plain box
        // around it gives the absolute one a parent to be placed in.
        if (shape.popup) {
            node = engine.request_layout(styled([](Style& s) {
                s.position = Position::absolute;
                s.top = px(10);
                s.left = px(10);
            }), {node});
            node = engine.request_layout(Style{}, {node});
        }
        engine.compute_layout(node, {400, 300}, 16);
        int calls = 0;
        for (auto& l : leaves) calls += l->calls;
        // The count covers the labels too. A shape with one label per level has 25 leaves, which
        // leaves 50 calls for each on average.
        EXPECT_LE(calls, 2 * (depth + 1) * (depth + 1)) << shape.name;
        for (std::size_t i = 0; i < leaves.size(); ++i)
            EXPECT_EQ(engine.layout_bounds(leaf_ids[i]).size, leaves[i]->last) << shape.name << ": leaf " << i;
    }
}

// Items of a single flex line whose cross size is known are stretched to it:
// text in nested columns (and rows of a fixed height) is measured at the width
// it gets, not first for its content width as well, so a deep nest measures it
// a few times rather than a number growing with the depth.
TEST(Layout, StretchedItemsOfAKnownLineAreMeasuredOnlyAtTheirSize) {
    struct Shape {
        const char* name;
        FlexDirection direction;
        Length height;
    };
    for (const Shape& shape : {Shape{"columns", FlexDirection::column, Length{}},
                               Shape{"rows of a fixed height", FlexDirection::row, px(40)}}) {
        LayoutEngine engine;
        CountedLeaf leaf;
        LayoutId leaf_id = engine.request_measured_layout(Style{}, counted_leaf(leaf, true));
        LayoutId node = leaf_id;
        for (int d = 0; d < 12; ++d) {
            Style s;
            s.display = Display::flex;
            s.flex_direction = shape.direction;
            s.height = shape.height;
            // In a row the width is the main axis, where nothing is stretched, so a nested row
            // must grow to fill its parent.
            if (shape.direction == FlexDirection::row) s.flex_grow = 1;
            node = engine.request_layout(s, {node});
        }
        Style root;
        // Narrower than the 400 px given to compute_layout, so a leaf width of 300 shows that the
        // root's width came down through all 12 levels.
        root.width = px(300);
        node = engine.request_layout(root, {node});
        engine.compute_layout(node, {400, 300}, 16);
        // The limit does not depend on the 12 levels; one extra measure per level would exceed it.
        EXPECT_LE(leaf.calls, 3) << shape.name;
        EXPECT_EQ(leaf.last.width, 300) << shape.name;
        EXPECT_EQ(engine.layout_bounds(leaf_id).size.width, 300) << shape.name;
    }
}
