/*
 * Tests the undo history: which changes merge into one entry, how entries move between the undo
 * and redo stacks, and what is stored beside the changes. Changes are recorded directly or between
 * the begin and commit of a transaction, and tests read the stacks to see what became of them.
 * Merging depends on the kind, the offsets and whether coalescing was broken in between, so the
 * order of calls matters in nearly every test. The last tests cover the helper that builds a
 * change from a rope, and the tracking of automatically closed pairs.
 */
#include "base/input/undo_manager.hpp"

#include <gtest/gtest.h>

namespace input {
namespace undo_manager_test {
namespace {

// The new range is counted in bytes and must span exactly the inserted text, since merging
// compares offsets: "ab" at 3 gives the old range 3 to 3 and the new range 3 to 5.
Change insert_at(std::size_t at, std::string text) {
    return Change::make({at, at}, "", {at, at + text.size()}, text);
}
// `old` must be as long as the removed range; nothing here checks it against a text.
Change remove(std::size_t start, std::size_t end, std::string old) {
    return Change::make({start, end}, old, {start, start}, "");
}

// Each batch is pushed as its own transaction of the given kind.
struct Batch {
    UndoKind kind;
    std::vector<Change> changes;
};

// Changes within a batch share a transaction, so the number of entries shows only whether whole
// batches merged with each other.
std::size_t entries_after(const std::vector<Batch>& batches) {
    UndoManager m;
    for (const auto& b : batches) {
        m.begin_transaction_with(b.kind);
        for (const auto& c : b.changes) m.record_transaction(c, b.kind);
        m.commit_transaction();
    }
    return m.undo_stack().size();
}

// Typing merges when it starts where the last insertion ended, backspace when the removed range
// ends where the last one started (1 to 2 after 2 to 3), and delete when it starts at the same
// offset. With two cursors at 5 and 0, each typing "x", the first cursor ends at 1 and the other
// at 5 + 1 + 1 = 7, which is where the second batch inserts.
TEST(UndoManager, MergeRules) {
    using K = UndoKind;
    struct Case {
        const char* name;
        std::vector<Batch> batches;
        std::size_t entries;
    } cases[] = {
        {"typing continues", {{K::Typing, {insert_at(0, "a")}}, {K::Typing, {insert_at(1, "b")}}}, 1},
        {"typing elsewhere", {{K::Typing, {insert_at(0, "a")}}, {K::Typing, {insert_at(5, "b")}}}, 2},
        {"line break never merges", {{K::Typing, {insert_at(0, "a\n")}}, {K::Typing, {insert_at(2, "b")}}}, 2},
        {"no-merge kind", {{K::NoMerge, {insert_at(0, "a")}}, {K::NoMerge, {insert_at(1, "b")}}}, 2},
        {"kinds differ", {{K::Backspace, {remove(2, 3, "c")}}, {K::Delete, {remove(2, 3, "d")}}}, 2},
        {"backspace run", {{K::Backspace, {remove(2, 3, "c")}}, {K::Backspace, {remove(1, 2, "b")}}}, 1},
        {"delete run", {{K::Delete, {remove(2, 3, "c")}}, {K::Delete, {remove(2, 3, "d")}}}, 1},
        {"batch sizes differ",
         {{K::Typing, {insert_at(0, "a")}}, {K::Typing, {insert_at(1, "b"), insert_at(3, "c")}}},
         2},
        // Two cursors typing: the later batch's offsets follow the earlier batch's growth.
        {"two cursors",
         {{K::Typing, {insert_at(5, "x"), insert_at(0, "x")}}, {K::Typing, {insert_at(7, "y"), insert_at(1, "y")}}},
         1},
    };
    for (const auto& c : cases) EXPECT_EQ(entries_after(c.batches), c.entries) << c.name;
}

TEST(UndoManager, BrokenCoalescingStartsNewEntry) {
    UndoManager m;
    m.record_transaction(insert_at(0, "a"), UndoKind::Typing);
    // The break holds for the next change only: "b" starts an entry, and "c" then merges into it.
    m.break_transaction_coalescing();
    m.record_transaction(insert_at(1, "b"), UndoKind::Typing);
    EXPECT_EQ(m.undo_stack().size(), 2u);
    m.record_transaction(insert_at(2, "c"), UndoKind::Typing);
    EXPECT_EQ(m.undo_stack().size(), 2u);
    // A change that changes nothing is dropped and ends the merging.
    EXPECT_FALSE(m.record_transaction(Change::make({3, 4}, "d", {3, 4}, "d"), UndoKind::Typing));
    // Offset 3 directly follows the "c" at 2, so this would merge if the dropped change had not
    // ended the run.
    m.record_transaction(insert_at(3, "e"), UndoKind::Typing);
    EXPECT_EQ(m.undo_stack().size(), 3u);
}

// The kind that never merges gives each change its own entry. The 1001st pushes out the oldest, so
// the front entry is the insertion at 1.
TEST(UndoManager, HistoryIsBounded) {
    UndoManager m;
    for (std::size_t i = 0; i < 1001; ++i) m.record_transaction(insert_at(i, "a"), UndoKind::NoMerge);
    EXPECT_EQ(m.undo_stack().size(), 1000u);
    EXPECT_EQ(m.undo_stack().front().changes[0].old_range.start, 1u);
    std::size_t undone = 0;
    while (m.undo()) ++undone;
    EXPECT_EQ(undone, 1000u);
}

// These insertions would all merge by kind and position; an entry that holds 1000 changes takes no
// more, and the last one starts a second entry.
TEST(UndoManager, EntryIsBoundedByChangeCount) {
    UndoManager m;
    for (std::size_t i = 0; i < 1001; ++i) m.record_transaction(insert_at(i, "a"), UndoKind::Typing);
    ASSERT_EQ(m.undo_stack().size(), 2u);
    EXPECT_EQ(m.undo_stack().front().changes.size(), 1000u);
}

// Undo hands the changes back newest first but not inverted: the first one still has "b" as its
// new text, so the caller has to swap old and new when applying it. Redo gives them in the
// recorded order. Undo returns the selections from before the entry, redo those from after it.
TEST(UndoManager, UndoRedoMoveEntriesAndReverseChanges) {
    UndoManager m;
    m.begin_transaction();
    m.record_transaction(insert_at(0, "a"), UndoKind::Typing);
    m.record_transaction(insert_at(1, "b"), UndoKind::Typing);
    m.record_selections({Selection::cursor(0, 0)}, {Selection::cursor(0, 2)});
    m.commit_transaction();
    auto r = m.undo();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->changes.front().new_text, "b");
    EXPECT_EQ(r->selections->front().start, 0u);
    EXPECT_FALSE(m.undo());
    auto again = m.redo();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->changes.front().new_text, "a");
    EXPECT_EQ(again->selections->front().start, 2u);
    EXPECT_TRUE(m.coalescing_broken());
}

TEST(UndoManager, NewEditClearsRedoButNoOpDoesNot) {
    UndoManager m;
    m.record_transaction(insert_at(0, "a"), UndoKind::Typing);
    m.undo();
    // Recording normally clears the redo stack, but a change with equal old and new text is
    // dropped before it can do so.
    m.record_transaction(Change::make({0, 0}, "", {0, 0}, ""), UndoKind::NoMerge);
    EXPECT_EQ(m.redo_stack().size(), 1u);
    m.record_transaction(insert_at(0, "b"), UndoKind::Typing);
    EXPECT_TRUE(m.redo_stack().empty());
}

// Only the outermost commit pushes an entry, and the entry takes the kind of the outermost begin,
// not the kind passed when recording.
TEST(UndoManager, TransactionsNestAndSelfCancellingOnesVanish) {
    UndoManager m;
    m.begin_transaction_with(UndoKind::Typing);
    m.begin_transaction();  // nested: kind unchanged
    m.record_transaction(insert_at(0, "a"), UndoKind::NoMerge);
    m.commit_transaction();
    EXPECT_TRUE(m.undo_stack().empty());
    m.commit_transaction();
    ASSERT_EQ(m.undo_stack().size(), 1u);
    EXPECT_EQ(m.undo_stack().back().kind, UndoKind::Typing);

    // A composition that ends where it began leaves nothing.
    m.begin_transaction();
    m.record_transaction(insert_at(5, "k"), UndoKind::NoMerge);
    m.record_transaction(Change::make({5, 6}, "k", {5, 5}, ""), UndoKind::NoMerge);
    m.commit_transaction();
    EXPECT_EQ(m.undo_stack().size(), 1u);
    m.commit_transaction();  // without an open transaction: nothing
}

TEST(UndoManager, UndoCommitsAnOpenTransactionFirst) {
    UndoManager m;
    m.begin_transaction();
    m.record_transaction(insert_at(0, "ka"), UndoKind::NoMerge);
    // Without the implied commit there would be no entry to undo, and the transaction would stay
    // open; the depth of 0 shows that it is closed.
    auto r = m.undo();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->changes.size(), 1u);
    EXPECT_EQ(m.depth(), 0u);
}

// Changes recorded while ignoring are not kept for later: switching it off brings none of them
// back.
TEST(UndoManager, IgnoringDiscardsEverything) {
    UndoManager m;
    m.set_ignoring(true);
    EXPECT_FALSE(m.record_transaction(insert_at(0, "a"), UndoKind::Typing));
    m.set_ignoring(false);
    EXPECT_TRUE(m.undo_stack().empty());
}

// Of several calls for one entry, the first supplies the state before and the last the state
// after. The pair in `one` lies between the two calls, so it appears in neither.
TEST(UndoManager, ViewsAndPairsFollowFirstBeforeLastAfter) {
    UndoManager m;
    m.update_view_after(UndoView{});  // nothing to attach to
    m.record_transaction(insert_at(0, "("), UndoKind::NoMerge);
    AutoClosedPairs one(std::vector<AutoClosedPair>{{{0, 1}, {1, 2}}});
    m.record_auto_closed_pairs({}, one);
    m.record_auto_closed_pairs(one, {});
    EXPECT_TRUE(m.undo_stack().back().auto_closed_before->empty());
    EXPECT_TRUE(m.undo_stack().back().auto_closed_after->empty());
    m.update_view_after(UndoView{{}, {1, 2}});
    EXPECT_FALSE(m.undo_stack().back().view_after);  // no before-view yet
    m.record_view(UndoView{{}, {0, 0}}, UndoView{{}, {0, 5}});
    m.update_view_after(UndoView{{}, {0, 9}});
    EXPECT_EQ(m.undo_stack().back().view_after->scroll_offset, (ScrollOffset{0, 9}));
}

// "é" takes bytes 1 to 3, so the text is 6 bytes long and typing at 5 leaves the cursor at 6.
// Without a given kind, a pure insertion counts as typing and a replacement as not mergeable. In
// the second call the recorded cursor is at 3, the end of the widened range, not at the 9 passed
// in.
TEST(PushHistory, InfersKindsAndSelections) {
    UndoManager m;
    Rope t("h\xC3\xA9llo");
    EXPECT_TRUE(push_history(m, t, {5, 5}, "!", std::nullopt, Selection::cursor(3, 5), std::nullopt));
    ASSERT_EQ(m.undo_stack().size(), 1u);
    EXPECT_EQ(m.undo_stack().back().kind, UndoKind::Typing);
    EXPECT_EQ(m.undo_stack().back().selections_after->front(), Selection::cursor(0, 6));
    // A range inside the two-byte character is widened before the old text is read.
    EXPECT_TRUE(push_history(m, t, {2, 2}, "", UndoKind::Backspace, Selection::cursor(3, 9), std::nullopt));
    const auto& e = m.undo_stack().back();
    EXPECT_EQ(e.kind, UndoKind::Backspace);
    EXPECT_EQ(e.changes.front().old_range, (ByteRange{1, 3}));
    EXPECT_EQ(e.changes.front().old_text, "\xC3\xA9");
    EXPECT_EQ(e.selections_before->front(), Selection::cursor(3, 3));
    EXPECT_TRUE(push_history(m, t, {0, 1}, "x", std::nullopt, Selection::cursor(0, 0), std::nullopt));
    EXPECT_EQ(m.undo_stack().back().kind, UndoKind::NoMerge);
}

// `adjust` takes the replaced range and the length of the new text. The calls build on one
// another, so each expected pair starts from the result of the call before.
TEST(AutoClosedPairs, MoveWithEdits) {
    AutoClosedPairs p(std::vector<AutoClosedPair>{{{2, 3}, {5, 6}}});
    p.adjust({5, 5}, 1);  // insertion at the closer's start: inside the content
    EXPECT_EQ(p.all().front().close, (ByteRange{6, 7}));
    p.adjust({2, 2}, 2);  // at the opener's start: the whole pair moves
    EXPECT_EQ(p.all().front(), (AutoClosedPair{{4, 5}, {8, 9}}));
    p.adjust({9, 9}, 4);  // after the pair
    EXPECT_EQ(p.all().front(), (AutoClosedPair{{4, 5}, {8, 9}}));
    EXPECT_TRUE(p.contains_closer(9, 1, 1));
    p.adjust({4, 5}, 0);  // the opener deleted
    EXPECT_TRUE(p.empty());
}

}  // namespace
}  // namespace undo_manager_test
}  // namespace input
