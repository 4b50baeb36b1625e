// The rich text view state: which requests parse where, which results are
// shown, what an update clears, copying by blocks and blocks under a point.
#include "base/text/text_view_state.hpp"

#include <string>

#include <gtest/gtest.h>

#include "text_view_scene.hpp"

namespace text_view_state_test {

namespace {

using base::TextViewState;
using Cx = base::TextViewState::Cx;
using text_view_scene::paragraphs;
using text_view_scene::Scene;

// An HTML text of exactly `size` bytes: one paragraph of letters.
std::string html_of_size(std::size_t size, char letter = 'a') {
    // The tags take 3 + 4 = 7 bytes, so 4096 gives 4089 letters. The size must be at least 7,
    // since the unsigned subtraction would wrap below that.
    return "<p>" + std::string(size - 7, letter) + "</p>";
}

// Reads the source of the document now in place, which can lag behind the text last asked for
// while a parse is pending.
const std::string& source(const TextViewState& s) { return base::text_of(s.parsed().document.source); }

TEST(TextViewRequests, SameTextChangesNothingAndKeepsTheError) {
    Scene scene({"<p>one</p>"});
    const auto generation = scene.view().generation();
    // The error carries the current generation; with an older one it would be dropped as stale and
    // there would be nothing to keep.
    scene.update(0, [&](TextViewState& s, Cx& cx) { s.apply_update({std::string("broken"), generation, false}, cx); });
    int notified = 0;
    // Registered after the error is applied, so that notified counts only what set_text causes.
    auto observer = scene.t.app.observe(scene.views[0].id(), [&](platform::App&) {
        ++notified;
        return true;
    });
    scene.set_text(0, "<p>one</p>");
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(scene.view().generation(), generation);
    EXPECT_EQ(scene.view().error(), std::optional<std::string>("broken"));
}

TEST(TextViewRequests, SmallTextsShowAtOnceLargeOnesWhenTheWorkerAnswers) {
    Scene scene({"<p>old</p>"});
    // 4096 bytes: parsed now; the worker parses it too and its result is dropped.
    const std::string at_limit = html_of_size(4096);
    ASSERT_EQ(at_limit.size(), 4096u);
    // Taken before the request, to show later that the worker did run and that its result was
    // dropped, not just late.
    const auto passes = scene.view().worker().passes();
    scene.set_text(0, at_limit);
    EXPECT_EQ(source(scene.view()), at_limit);
    // The address stands for the parse now shown: if it is the same after the worker has answered,
    // that answer did not replace it.
    const auto* shown = &scene.view().blocks();
    scene.t.run_until_parked();
    EXPECT_GT(scene.view().worker().passes(), passes);
    EXPECT_EQ(&scene.view().blocks(), shown);

    // 4097 bytes: the previous content stays until the worker's result.
    const std::string over = html_of_size(4097, 'b');
    scene.set_text(0, over);
    // Nothing has run since set_text, so the old document must still be in place here.
    EXPECT_EQ(source(scene.view()), at_limit);
    scene.t.run_until_parked();
    EXPECT_EQ(source(scene.view()), over);
    EXPECT_FALSE(scene.view().error());
}

TEST(TextViewRequests, OnlyTheNewestRequestIsShown) {
    Scene scene({""});
    // Both are over 4096 bytes, so neither is parsed inside set_text and the two requests are
    // pending together.
    const std::string first = html_of_size(5000, 'a'), second = html_of_size(5000, 'b');
    scene.set_text(0, first);
    const auto first_generation = scene.view().generation();
    scene.set_text(0, second);
    scene.t.run_until_parked();
    EXPECT_EQ(source(scene.view()), second);
    // The first request's result arriving last is dropped too.
    auto stale = base::parse_content(true, {first, nullptr, first_generation, false});
    ASSERT_TRUE(stale.ok());
    scene.update(0, [&](TextViewState& s, Cx& cx) { s.apply_update({std::move(*stale), first_generation, false}, cx); });
    EXPECT_EQ(source(scene.view()), second);
}

TEST(TextViewRequests, ParseErrorIsShownUntilTheNextValidText) {
    Scene scene({"<p>before</p>"});
    // The failure is reported for the generation now shown, so it counts as the newest answer.
    const auto generation = scene.view().generation();
    scene.update(0, [&](TextViewState& s, Cx& cx) {
        s.apply_update({std::string("unexpected end of input"), generation, false}, cx);
    });
    scene.redraw();
    EXPECT_TRUE(scene.painted("Failed to parse content"));
    EXPECT_TRUE(scene.painted("unexpected end of input"));
    EXPECT_EQ(source(scene.view()), "<p>before</p>");  // the previous document stays

    // Short enough to be parsed at once, so the error is already replaced when the redraw starts.
    scene.set_text(0, "<p>after</p>");
    scene.redraw();
    EXPECT_FALSE(scene.view().error());
    EXPECT_FALSE(scene.painted("Failed to parse content"));
    EXPECT_TRUE(scene.painted("after"));
}

TEST(TextViewRequests, AnUpdateClearsTheViewsSelectionUnlessADragIsSelecting) {
    Scene scene({paragraphs(3)});
    // Sets all three kinds of selection a view can hold here: the multi-click text, the select-all
    // flag and a range inside a block. The checks after the update cover each of them.
    auto select_everything = [&](TextViewState& s, Cx& cx) {
        s.set_multi_click_selection(base::MultiClickKind::Word, "p1", {20, 30}, cx);
        s.select_all_blocks(cx);
        text_view_scene::select_in(*s.blocks()[0], 0, 1);
    };
    scene.update(0, select_everything);
    scene.set_text(0, paragraphs(4));
    EXPECT_FALSE(scene.view().select_all());
    EXPECT_FALSE(scene.view().multi_click_text());
    EXPECT_EQ(scene.view().multi_click_kind(), base::MultiClickKind::None);
    for (const auto* b : scene.view().blocks()) EXPECT_FALSE(base::has_selection(*b));

    scene.update(0, [&](TextViewState& s, Cx& cx) {
        s.set_multi_click_selection(base::MultiClickKind::Word, "p1", {20, 30}, cx);
        text_view_scene::select_in(*s.blocks()[0], 0, 1);
        // Stands in for a drag in progress, without any mouse events. Under this flag the same
        // kind of update must leave the multi-click text alone.
        s.set_selecting(true);
    });
    scene.set_text(0, paragraphs(5));
    EXPECT_EQ(scene.view().multi_click_text(), std::optional<std::string>("p1"));
}

// A long text is parsed piece by piece: the unchanged blocks come back with
// their states, and what was selected in them is cleared all the same.
TEST(TextViewRequests, ReusedBlocksOfALongTextLoseTheirSelection) {
    Scene scene({""});
    // 1000 paragraphs are 10890 bytes, more than the 4096 parsed at once, so this text goes to the
    // worker and has to be waited for.
    scene.set_text(0, paragraphs(1000));
    scene.t.run_until_parked();
    ASSERT_EQ(scene.view().blocks().size(), 1000u);
    // The last block, out of view: no frame paints its selection again.
    const auto* last = scene.view().blocks()[999]->get<base::BlockNode::Paragraph>();
    ASSERT_NE(last, nullptr);
    // Taken out now, because the block that `last` points to belongs to the document the next text
    // replaces.
    const auto state = last->state;
    scene.update(0, [&](TextViewState& s, Cx& cx) {
        s.select_all_blocks(cx);
        text_view_scene::select_in(*s.blocks()[999], 0, 1);
    });
    // The new text differs only by one paragraph at the end, so block 999 itself is unchanged and
    // can be reused.
    scene.set_text(0, paragraphs(1001));
    scene.t.run_until_parked();
    ASSERT_EQ(scene.view().blocks().size(), 1001u);
    const auto* again = scene.view().blocks()[999]->get<base::BlockNode::Paragraph>();
    ASSERT_NE(again, nullptr);
    // The same state object shows that the block was reused. Its selection was therefore cleared
    // on purpose and not lost with an old block.
    EXPECT_EQ(again->state, state);
    EXPECT_FALSE(scene.view().select_all());
    for (const auto* b : scene.view().blocks()) EXPECT_FALSE(base::has_selection(*b));
}

TEST(TextViewRequests, QueuedRequestsAreMergedNewestLast) {
    Scene scene({""});
    const auto before = scene.view().worker().passes();
    std::string last;
    scene.update(0, [&](TextViewState& s, Cx& cx) {
        // All 200 requests are made within one update, so they pile up before the worker can
        // answer the first.
        for (int i = 0; i < 200; ++i) {
            // Over 4096 bytes, so each one needs the worker. The number at the end makes each text
            // differ from the one before, since an equal text would be no request at all.
            last = "<p>" + std::string(4200, 'x') + std::to_string(i) + "</p>";
            s.set_text(last, cx);
        }
    });
    scene.t.run_until_parked();
    // 200 / 64 = 3.125, rounded up to 4 passes; without merging there would be up to 200.
    EXPECT_LE(scene.view().worker().passes() - before, 4u);  // ⌈200 / 64⌉
    EXPECT_EQ(source(scene.view()), last);
}

TEST(TextViewRequests, DroppingTheStateEndsTheWorker) {
    platform::TestApp t;
    // A weak pointer, so that watching the worker does not keep it alive.
    std::weak_ptr<const void> worker;
    {
        auto state = TextViewState::html(html_of_size(8000), t.app);
        worker = state.read(t.app).worker().alive();
        // Leaves a request pending when the state goes out of scope, so the worker has to end even
        // with work waiting.
        state.update(t.app, [](TextViewState& s, Cx& cx) { s.set_text(html_of_size(9000), cx); });
    }
    t.run_until_parked();
    EXPECT_TRUE(worker.expired());
}

// Without a range only the marked parts are copied; with one, each end gives its marked part or,
// if unmarked, its whole text. A range with no mark anywhere gives nothing.
TEST(TextViewCopy, SelectedTextInByBlocks) {
    Scene scene({"<p>alpha</p><p>beta</p><p>gamma</p><p>delta</p>"});
    ASSERT_EQ(scene.view().blocks().size(), 4u);
    using Range = std::optional<std::pair<std::size_t, std::size_t>>;
    struct Case {
        const char* name;
        std::vector<std::pair<std::size_t, std::pair<std::size_t, std::size_t>>> marks;  // block, [start, end)
        Range range;
        std::string expected;
    };
    // Marks are half-open: [1, 4) of "beta" is "eta" and [2, 5) of "alpha" is "pha". The range {2,
    // 40} is cut to {2, 3}, the last of the four blocks.
    const std::vector<Case> cases = {
        {"nothing marked", {}, std::nullopt, ""},
        {"nothing marked, with a range", {}, Range({0, 3}), ""},
        {"marked blocks only", {{1, {1, 4}}, {2, {0, 2}}}, std::nullopt, "eta\nga\n"},
        {"range ends marked", {{0, {2, 5}}, {2, {0, 3}}}, Range({0, 2}), "pha\nbeta\ngam\n"},
        // Inner blocks of a range give their whole text, marked or not.
        {"range ends unmarked take their whole text", {{1, {0, 2}}}, Range({0, 2}), "alpha\nbeta\ngamma\n"},
        {"ends past the last block clamp", {{3, {0, 3}}}, Range({2, 40}), "gamma\ndel\n"},
    };
    for (const auto& c : cases) {
        scene.update(0, [&](TextViewState& s, Cx& cx) {
            // Removes the marks of the case before, which would otherwise add to this one.
            s.clear_local_selection(cx, false);
            for (const auto& [block, r] : c.marks) text_view_scene::select_in(*s.blocks()[block], r.first, r.second);
        });
        EXPECT_EQ(scene.view().selected_text_in(c.range), c.expected) << c.name;
    }
    // Select-all needs neither marks nor a range: every block is copied whole.
    scene.update(0, [](TextViewState& s, Cx& cx) { s.select_all_blocks(cx); });
    EXPECT_EQ(scene.view().selected_text_in(std::nullopt), "alpha\nbeta\ngamma\ndelta\n");
    scene.update(0, [](TextViewState& s, Cx& cx) {
        s.set_multi_click_selection(base::MultiClickKind::Line, "beta", {10, 30}, cx);
    });
    // The multi-click text goes before the range {0, 3} and comes back as it was stored, without
    // the line break that ends a copied block.
    EXPECT_EQ(scene.view().selected_text_in(Range({0, 3})), "beta");
}

TEST(TextViewBlocks, BlockUnderAPoint) {
    // Each paragraph is one 20 px row plus a 1 rem (16 px) gap below, the last without.
    Scene scene({paragraphs(30)}, true, {400, 450}, 200);
    const auto& s = scene.view();
    ASSERT_EQ(s.list_state().item_count(), 30u);
    // A point above the first block counts as block 0, just as one below the content counts as the
    // last.
    EXPECT_EQ(s.block_ix_at(-5), std::optional<std::size_t>(0));
    EXPECT_EQ(s.block_ix_at(10), std::optional<std::size_t>(0));
    // Block 1 covers 36 to 56 px, so 40 falls inside it.
    EXPECT_EQ(s.block_ix_at(40), std::optional<std::size_t>(1));
    // The content ends at 30 * 36 - 16 = 1064 px, far above 5000.
    EXPECT_EQ(s.block_ix_at(5000), std::optional<std::size_t>(29));

    Scene empty({""});
    // With no blocks there is nothing to fall back on, so the answer is empty and not 0.
    EXPECT_EQ(empty.view().block_ix_at(0), std::nullopt);

    // An item not measured yet ends the walk.
    scene.update(0, [](TextViewState& st, Cx&) { st.list_state().remeasure(); });
    // The height 40 gave block 1 before. There is no redraw after remeasure(), so block 0 has no
    // height and the walk stops there.
    EXPECT_EQ(scene.view().block_ix_at(40), std::nullopt);
}

}  // namespace

}  // namespace text_view_state_test
