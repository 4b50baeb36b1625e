// A note above the size analysed at once: the lists come from the
// background pool, only for the text they were computed for, and until then
// the previous lists move with the edits.

#include "editor_fixture.hpp"

#include "../../../bench/generated_org.hpp"
#include "org_editor/decorations.hpp"

namespace editor_large_text_test {

namespace {

using org_editor::DecorationState;

class EditorLargeText : public EditorTest {
protected:
    // What the input holds, to compare with the lists computed at once.
    struct Stored {
        input::HighlightList highlights;
        std::vector<input::ByteRange> concealed;
        std::vector<std::uint32_t> indents;
        std::vector<input::ByteRange> padding;
        std::optional<std::vector<std::uint8_t>> alignments;
        std::vector<std::size_t> rules;
        std::vector<input::FoldRange> folds;
        std::vector<std::size_t> marker_lines;
        bool operator==(const Stored&) const = default;
    };
    Stored stored() {
        const auto& v = input_state().view;
        Stored s{v.extra_highlights.to_list(), v.concealed, v.map().wrapper().line_indent_chars(),
                 v.map().wrapper().tag_padding_ranges(), v.line_alignments, v.horizontal_rule_lines,
                 v.extra_fold_ranges, {}};
        for (const auto& m : v.gutter_markers) s.marker_lines.push_back(m.line);
        return s;
    }
    // The lists of the same text and cursor from the passes run at once.
    Stored expected() {
        const std::string whole = text();
        auto lists = org_editor::build_decoration_lists(
            org_editor::analyse_org_text(whole, editor->read(t.app).sub_superscript_mode()), {});
        org_editor::set_entity_dimming(lists.highlights, lists.entities_begin, lists.entity_ranges, std::nullopt,
                                       cursor());
        Stored s;
        s.highlights = lists.highlights.to_list();
        s.concealed = org_editor::hidden_ranges_for_input({}, std::nullopt);
        s.indents = lists.line_indents;
        s.padding = lists.tag_padding;
        if (!lists.line_alignments.empty()) s.alignments = lists.line_alignments;
        s.rules = lists.horizontal_rule_lines;
        s.folds = lists.metadata_fold;
        for (auto [offset, line] : lists.formula_groups) s.marker_lines.push_back(line);
        return s;
    }
    void type_at(std::size_t at, std::string_view what) {
        input().update(t.app, [&](Input& s, Input::Cx& cx) {
            s.edit(cx, [&](input::InputCore& c) {
                c.set_selected_range(input::ByteRange{at, at});
                c.replace_text_in_range(std::nullopt, what);
            });
        });
    }
    std::uint64_t analyses() { return editor->read(t.app).decoration_analyses(); }
    // The edits pause: the background pass starts and answers.
    void settle() {
        t.advance_clock(DecorationState::background_settle);
        t.run_until_parked();
    }

    const std::string big = generated_org(1 << 20);
};

TEST_F(EditorLargeText, BackgroundListsEqualTheSynchronousPass) {
    ASSERT_GT(big.size(), DecorationState::synchronous_limit);
    const Path path = note("big.org", big);
    ASSERT_TRUE(open(path).ok());
    EXPECT_FALSE(editor->read(t.app).decorations_pending());
    EXPECT_EQ(stored(), expected());

    // A typed word mid-text: the same lists once the pool has answered.
    const std::size_t at = big.find("Some /italic/", big.size() / 2);
    type_at(at, "*new* ");
    EXPECT_TRUE(editor->read(t.app).decorations_pending());
    settle();
    EXPECT_FALSE(editor->read(t.app).decorations_pending());
    EXPECT_EQ(stored(), expected());
}

// Pause after pause, each pass builds on the one before (only what the edits
// since touched is looked at again): the lists stay those of the whole text,
// also after edits whose meaning reaches far (a block opened, lines split, a
// heading inserted).
TEST_F(EditorLargeText, EveryPauseAnswersWithTheListsOfTheWholeText) {
    ASSERT_TRUE(open(note("big.org", big)).ok());
    const std::vector<std::pair<std::string, std::string>> edits{
        {"Some /italic/", "*new* "}, {"Some /italic/", "x"},         {"| a    |", "b"},
        {"** Lists", "\n* Heading :tag:\n"},  {"A second line", "=code\nsplit= "}, {"** Code", "#+begin_src c\n"},
        {"- [X] second", "\\(x"},          {"[fn:1] The", "_{"},                 {"** Table", "-----\n"},
    };
    for (std::size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(edits[i].second);
        const std::string now = text();
        const std::size_t at = now.find(edits[i].first, now.size() / 3 + i * 997);
        ASSERT_NE(at, std::string::npos);
        type_at(at, edits[i].second);
        if (i % 3 == 2) type_at(at / 2, "y");  // a second place, far above
        settle();
        EXPECT_FALSE(editor->read(t.app).decorations_pending());
        EXPECT_EQ(stored(), expected());
    }
}

// The indents decide the wrap: they are there from the opening on, before the
// background's lists, and those find nothing to change.
TEST_F(EditorLargeText, LineIndentsAreThereBeforeTheBackgroundLists) {
    const Path path = note("big.org", big);
    ASSERT_TRUE(with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { return e.open_file(path, *window, cx); }).ok());
    EXPECT_TRUE(editor->read(t.app).decorations_pending());
    const std::vector<std::uint32_t> at_open = input_state().view.map().wrapper().line_indent_chars();
    EXPECT_TRUE(std::any_of(at_open.begin(), at_open.end(), [](std::uint32_t i) { return i > 0; }));
    t.run_until_parked();
    EXPECT_FALSE(editor->read(t.app).decorations_pending());
    EXPECT_EQ(at_open, expected().indents);
    EXPECT_EQ(stored(), expected());
}

TEST_F(EditorLargeText, AnEditBeforeTheResultDropsIt) {
    ASSERT_TRUE(open(note("big.org", big)).ok());
    const std::size_t at = big.find("** Table", big.size() / 2);
    type_at(at, "x");
    // Until the answer, the earlier lists have moved with the edit: a span after it by one byte.
    const auto& highlights = input_state().view.extra_highlights;
    ASSERT_FALSE(highlights.empty());
    type_at(at, "\n-----\n");  // a second edit before the first pass
    settle();
    EXPECT_EQ(stored(), expected());
    EXPECT_NE(std::find(input_state().view.horizontal_rule_lines.begin(),
                        input_state().view.horizontal_rule_lines.end(),
                        platform::Rope(text()).offset_to_line(at) + 1),
              input_state().view.horizontal_rule_lines.end());
}

TEST_F(EditorLargeText, MovedListsKeepTheirPlaceUntilTheAnswer) {
    ASSERT_TRUE(open(note("big.org", big)).ok());
    const std::size_t at = big.find("Some /italic/", big.size() / 2);
    const std::size_t italic = at + 5;  // "/italic/" starts here
    auto italic_entry = [&](std::size_t start) {
        for (const auto& e : input_state().view.extra_highlights)
            if (e.range.start == start && e.style.font_style == platform::FontStyle::italic) return true;
        return false;
    };
    ASSERT_TRUE(italic_entry(italic));
    type_at(at, "abc");
    // Not yet analysed: the span moved by three bytes.
    EXPECT_TRUE(editor->read(t.app).decorations_pending());
    EXPECT_TRUE(italic_entry(italic + 3));
    settle();
    EXPECT_TRUE(italic_entry(italic + 3));
}

// A burst of keys longer than the highlights keep unapplied: what a frame
// finds on the shown lines after each key is where the keys put it.
TEST_F(EditorLargeText, AFrameFindsTheMovedHighlightsThroughABurstOfKeys) {
    ASSERT_TRUE(open(note("big.org", big)).ok());
    const std::size_t at = big.find("Some /italic/", big.size() / 2);
    const std::size_t italic = at + 5;
    const std::size_t keys = 2 * input::HighlightSet::max_pending_edits + 10;
    for (std::size_t i = 0; i < keys; ++i) {
        type_at(at + i, "x");
        const input::HighlightList shown = input_state().view.extra_highlights.meeting({at, at + 400 + i});
        const bool moved = std::any_of(shown.begin(), shown.end(), [&](const input::HighlightEntry& e) {
            return e.range == input::ByteRange{italic + i + 1, italic + i + 9} &&
                   e.style.font_style == platform::FontStyle::italic;
        });
        ASSERT_TRUE(moved) << "after key " << i;
    }
    EXPECT_TRUE(editor->read(t.app).decorations_pending());
    settle();
    EXPECT_EQ(stored(), expected());
}

// Whoever follows the document (the preview, the dirty dot) hears of each
// edit at once, while the analysis of a large note is still out, and of the
// last one of a burst too.
TEST_F(EditorLargeText, EveryEditIsAnnouncedAtOnce) {
    ASSERT_TRUE(open(note("big.org", big)).ok());
    t.run_until_parked();
    std::vector<std::string> heard;
    auto sub = t.app.observe(editor->id(), [&](platform::App& app) {
        heard.push_back(editor->read(app).current_text(app).substr(0, 16));
        return true;
    });
    for (const char* typed : {"1", "2", "3"}) {
        type_at(0, typed);
        ASSERT_FALSE(heard.empty()) << typed;
        EXPECT_EQ(heard.back().substr(0, 3), std::string(typed) + text().substr(1, 2)) << typed;
    }
    EXPECT_TRUE(editor->read(t.app).document().dirty);
}

TEST_F(EditorLargeText, ARunOfKeystrokesCostsOneAnalysisAfterItsPause) {
    ASSERT_TRUE(open(note("big.org", big)).ok());
    const std::uint64_t before = analyses();
    std::size_t at = big.find("Some /italic/", big.size() / 2);
    // Keys about as fast as a person types: each one puts the pass off again.
    for (char c : std::string("typed *fast*")) {
        type_at(at++, std::string(1, c));
        t.advance_clock(DecorationState::background_settle / 3);
    }
    EXPECT_EQ(analyses(), before);
    EXPECT_TRUE(editor->read(t.app).decorations_pending());
    settle();
    EXPECT_EQ(analyses(), before + 1);
    EXPECT_FALSE(editor->read(t.app).decorations_pending());
    EXPECT_EQ(stored(), expected());
}

TEST_F(EditorLargeText, ScrollsAndCursorMovesRunNoAnalyser) {
    ASSERT_TRUE(open(note("big.org", big)).ok());
    with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { e.set_hide_emphasis_markers(true, cx); });
    t.advance_clock(std::chrono::milliseconds(200));  // the markers' fade runs out
    const std::uint64_t before = analyses();
    int notifications = 0;
    auto sub = t.app.observe(editor->id(), [&](platform::App&) {
        ++notifications;
        return true;
    });
    input().update(t.app, [](Input& s, Input::Cx& cx) {
        s.view.pending_scroll = input::ScrollOffset{0, 4000};
        cx.notify();
    });
    t.run_until_parked();
    EXPECT_EQ(notifications, 0);
    const std::size_t inside = big.find("*alpha*", big.size() / 2) + 3;
    input().update(t.app, [&](Input& s, Input::Cx& cx) {
        s.edit(cx, [&](input::InputCore& c) { c.set_selected_range(input::ByteRange{inside, inside}); });
        cx.notify();
    });
    t.run_until_parked();
    EXPECT_LE(notifications, 2);
    EXPECT_EQ(analyses(), before);
    // The markers of the span under the cursor show; the others stay hidden.
    const auto& hidden = editor->read(t.app).hidden_markers();
    EXPECT_EQ(std::count(hidden.begin(), hidden.end(), input::ByteRange{inside - 3, inside - 2}), 0);
    EXPECT_FALSE(hidden.empty());
}

}  // namespace

}  // namespace editor_large_text_test
