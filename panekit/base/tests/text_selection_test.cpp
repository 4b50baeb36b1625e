// The window-wide selection across participants: relations in paint order,
// copy, scopes and the frame cycle.

#include <gtest/gtest.h>

#include "selection_scene.hpp"

namespace text_selection_test {

namespace {

using selection::SelectionRelation;
using selection_scene::Point;
using selection_scene::Scene;

// Checks the window-wide selection over several text pieces: the role each piece plays, what is
// copied, and what makes a selection or a participant go away. The usual path is to build a scene,
// drag between two pieces, change the root so that a new frame is drawn, and compare snapshots,
// copied text and clear counts with values saved beforehand. The helper here returns one entry per
// piece in index order, empty for a piece without a snapshot, so whole rows can be compared at
// once.
std::vector<std::optional<SelectionRelation>> relations(const Scene& s) {
    std::vector<std::optional<SelectionRelation>> out;
    for (std::size_t i = 0; i < s.count(); ++i) {
        auto snap = s.snapshot(i);
        out.push_back(snap ? std::optional(snap->relation) : std::nullopt);
    }
    return out;
}

TEST(WindowSelection, RelationsFollowThePaintOrderInEitherDirection) {
    using R = SelectionRelation;
    struct Row {
        const char* name;
        // Piece indices from 0, while the row names count from 1.
        std::size_t from, to;
        std::vector<std::optional<R>> expected;
    };
    // Dragging down or up over the same pieces expects the same relations: StartsHere goes to the
    // piece painted first, not to the one where the press happened.
    for (const Row& r : std::initializer_list<Row>{
             {"down from 1 to 3", 0, 2, {R::StartsHere, R::Spans, R::EndsHere, std::nullopt}},
             {"up from 3 to 1", 2, 0, {R::StartsHere, R::Spans, R::EndsHere, std::nullopt}},
             {"down from 2 to 3", 1, 2, {std::nullopt, R::StartsHere, R::EndsHere, std::nullopt}},
             {"within 2", 1, 1, {std::nullopt, R::Within, std::nullopt, std::nullopt}},
         }) {
        Scene s({"one", "two", "three", "four"});
        // Within a single piece the drag ends at offset 20 instead of 5, because equal ends would
        // leave a collapsed range and no snapshot.
        Point to = s.in(r.to, r.from == r.to ? 20 : 5);
        s.drag(s.in(r.from), to);
        EXPECT_EQ(relations(s), r.expected) << r.name;
        EXPECT_FALSE(s.read_state().selecting) << r.name;
        // The head is where the drag ended, so for the upward row it belongs to piece 0, the one
        // marked StartsHere.
        auto snap = s.snapshot(r.to);
        ASSERT_TRUE(snap) << r.name;
        // Every participant sees the same ends, with their window positions.
        EXPECT_EQ(snap->head.participant, s.piece(r.to).handle.id()) << r.name;
        ASSERT_TRUE(snap->window_points) << r.name;
        EXPECT_EQ(snap->window_points->second, to) << r.name;
        // The key comes from the position inside the piece: offset 20 gives 2 and offset 5 gives
        // 0.
        EXPECT_EQ(snap->head.content_key, std::optional<std::uint64_t>(r.from == r.to ? 2 : 0)) << r.name;
    }
}

TEST(WindowSelection, CopyJoinsThePiecesInPaintOrder) {
    struct Row {
        std::vector<std::string> texts;
        std::size_t from, to;
        std::string copied;
    };
    // These pieces hand over their whole text however little of it is covered: the drag from
    // offset 5 to 20 within piece 1 copies all of "two". The rows therefore test joining and
    // order, not the clipping of text.
    for (const Row& r : std::initializer_list<Row>{
             {{"one", "two", "three"}, 0, 2, "one\ntwo\nthree"},
             {{"one", "two", "three"}, 2, 0, "one\ntwo\nthree"},
             {{"one", " \n\t", "three"}, 0, 2, "one\nthree"},  // a piece of only white space is left out
             {{"one", "two", "three"}, 1, 1, "two"},
             {{"one", "two", "three"}, 2, 1, "two\nthree"},
         }) {
        Scene s(r.texts);
        s.drag(s.in(r.from), s.in(r.to, r.from == r.to ? 20 : 5));
        EXPECT_EQ(s.copy(), r.copied);
    }
}

TEST(WindowSelection, NothingToCopyWithoutAStateOrASelection) {
    Scene s({"one", "two"});
    EXPECT_EQ(s.copy(), "");  // a state, no selection
    // A participant with a selection of its own is copied without a snapshot.
    s.piece(1).handle.set_has_local_selection(s.t.app, true);
    EXPECT_EQ(s.copy(), "two");

    // Without the layer nothing creates the window's selection state, so every call below has to
    // cope with finding none.
    platform::TestApp bare;  // no layer: no state at all
    auto w = bare.open_window([](platform::Window&, platform::App&) { return platform::AnyElement(platform::Div()); });
    bare.run_until_parked();
    EXPECT_EQ(selection::TextSelection::selected_text(*w), "");
    // Neither call has an expectation; the check is that they return normally with no state to act
    // on.
    selection::TextSelection::clear(*w);
    selection::TextSelection::end(*w);
}

TEST(WindowSelection, AnotherScopeClearsOnceAndTheSameScopeNothing) {
    Scene s({"one", "two", "three"});
    s.drag(s.in(0), s.in(2));
    ASSERT_EQ(s.copy(), "one\ntwo\nthree");
    // Read after the drag, so that clears caused by the drag itself are not counted against the
    // scope change.
    int before = s.piece(0).clears;

    s.update_root([](selection_scene::Root& r) { r.scope = 7; });  // a dialog opens
    EXPECT_EQ(s.read_state().scope, 7u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(s.snapshot(i)) << i;
        EXPECT_EQ(s.piece(i).clears, before + 1) << i;  // each clear handler once
    }
    EXPECT_EQ(s.copy(), "");
    // Participants of another scope can be neither hit nor selected.
    s.drag(s.in(0), s.in(2));
    EXPECT_EQ(s.copy(), "");

    // Rendering again with the same scope changes nothing.
    int clears = s.piece(1).clears;
    // Two cases: an update that leaves the root untouched, and one that assigns the scope it
    // already has.
    s.update_root([](selection_scene::Root&) {});
    s.update_root([](selection_scene::Root& r) { r.scope = 7; });
    EXPECT_EQ(s.piece(1).clears, clears);

    // The dialog's own text is selectable in its scope.
    s.root.read(s.t.app).pieces[1].update(s.t.app, [](selection_scene::Piece& p, auto& cx) {
        p.scope = 7;
        cx.notify();
    });
    s.t.run_until_parked();
    s.drag(s.in(1), s.in(1, 20));
    EXPECT_EQ(s.copy(), "two");
}

// Builds the window by hand to get at the time before its first frame, when a scope can only be
// parked in a global map under the window's id.
TEST(WindowSelection, AScopeSetBeforeTheStateExistsIsTakenUp) {
    platform::TestApp t;
    auto root = t.app.new_entity<selection_scene::Root>([](auto&) { return selection_scene::Root{}; });
    root.update(t.app, [](selection_scene::Root& r, auto&) { r.scope = 5; });
    auto w = std::make_unique<platform::Window>(t.app, platform::WindowOptions{},
                                                [root](platform::Window&, platform::App&) { return platform::view(root); });
    // Before the first frame the window has no state: the scope waits for it.
    selection::TextSelection::activate_scope(9, *w);
    EXPECT_EQ(t.app.global<selection::PendingTextSelectionScopes>().scopes.at(w->id()), 9u);
    t.run_until_parked();  // the root's render activates 5 first, then the layer takes it up
    auto state = selection::WindowSelectionState::existing(*w);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->read(t.app).scope, 5u);
    // The entry is removed once the state has taken it over, so the map does not keep ids of
    // windows that already have a state.
    EXPECT_FALSE(t.app.global<selection::PendingTextSelectionScopes>().scopes.count(w->id()));
}

// Only the middle piece is hidden, so both ends of the range still resolve and the selection
// continues without it. Losing a piece that holds an end is the next test.
TEST(WindowSelection, AParticipantNotPaintedInAFrameDropsOut) {
    Scene s({"one", "two", "three"});
    s.drag(s.in(0), s.in(2));
    int clears = s.piece(1).clears;
    s.update_root([](selection_scene::Root& r) { r.shown[1] = false; });
    EXPECT_EQ(s.piece(1).clears, clears + 1);
    EXPECT_FALSE(s.snapshot(1));
    EXPECT_FALSE(s.read_state().participants.count(s.piece(1).handle.id().value));
    EXPECT_EQ(s.copy(), "one\nthree");
}

TEST(WindowSelection, AReleasedParticipantIsPrunedAndItsEndNoLongerResolves) {
    Scene s({"one", "two", "three"});
    s.drag(s.in(0), s.in(2));
    // Saved first, because piece 2 can no longer be looked up once the root has dropped it.
    auto id = s.piece(2).handle.id().value;
    s.update_root([](selection_scene::Root& r) {
        // pieces and shown are matched by index, so both must shrink together.
        r.pieces.pop_back();
        r.shown.pop_back();
    });
    EXPECT_FALSE(s.read_state().participants.count(id));
    // The head's participant is gone: nobody has a snapshot any more.
    EXPECT_FALSE(s.snapshot(0));
    // Piece 1 lay between the ends and is still painted, but without a resolvable head there is no
    // range for it to be part of.
    EXPECT_FALSE(s.snapshot(1));
    EXPECT_EQ(s.copy(), "");
}

TEST(WindowSelection, IdleFramesEmitNothing) {
    Scene s({"one", "two", "three"});
    s.drag(s.in(0), s.in(2));
    std::vector<int> before;
    // Counted after the drag, whose own snapshot events are expected.
    for (std::size_t i = 0; i < 3; ++i) before.push_back(s.piece(i).snapshot_events);
    for (int frame = 0; frame < 10; ++frame) {
        s.window->refresh();
        s.t.run_until_parked();
    }
    // Makes sure frames were really drawn, as unchanged counts would otherwise prove nothing. It
    // is a lower bound because setup and drag may draw frames as well.
    EXPECT_GE(s.window->frame_count(), 10u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(s.piece(i).snapshot_events, before[i]) << i;
    EXPECT_EQ(s.copy(), "one\ntwo\nthree");
}

// The window's selection state lives only as long as the layer is rendered. The pieces themselves
// stay on screen, so they have to be told: each clear handler runs once and the snapshots vanish.
TEST(WindowSelection, TheLayerGoingAwayClearsTheSelection) {
    Scene s({"one", "two"});
    s.drag(s.in(0), s.in(1));
    int clears = s.piece(0).clears;
    s.update_root([](selection_scene::Root& r) { r.layer = false; });
    EXPECT_FALSE(selection::WindowSelectionState::existing(*s.window));
    EXPECT_EQ(s.piece(0).clears, clears + 1);
    EXPECT_FALSE(s.snapshot(0));
    EXPECT_EQ(s.copy(), "");
}

}  // namespace

}  // namespace text_selection_test
