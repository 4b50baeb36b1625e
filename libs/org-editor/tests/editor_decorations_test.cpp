// The decoration passes through the editor: hidden markers follow the cursor
// with their fade (one step per frame, never an analyser), entities brighten
// under the cursor, equal lists store nothing, the formula markers, and links
// drawn as leading nowhere once the notes folder's index knows.

#include "editor_fixture.hpp"

#include "platform/assets.hpp"
#include "platform/services.hpp"

#include "component/theme/theme.hpp"
#include "org_core/graph.hpp"
#include "org_editor/decoration_styles.hpp"
#include "org_editor/note_links.hpp"

namespace editor_decorations_test {

namespace {

using org_editor::ByteRange;
using namespace std::chrono_literals;

class EditorDecorations : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        notifications_ = t.app.observe(editor->id(), [this](platform::App&) {
            ++editor_notifications;
            return true;
        });
    }
    void set_text(const std::string& text, std::size_t at) {
        with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { e.apply_edit(text, at, *window, cx); });
        t.run_until_parked();
    }
    void hide_markers(bool on) {
        with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { e.set_hide_emphasis_markers(on, cx); });
        t.run_until_parked();
    }
    void animations(bool on) {
        with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { e.set_animations_value(on, cx); });
        t.run_until_parked();
    }
    // A cursor move through the input, as the arrow keys make it.
    void move_to(std::size_t offset) {
        input().update(t.app, [&](Input& s, Input::Cx& cx) {
            s.edit(cx, [&](input::InputCore& c) { c.set_selected_range(input::ByteRange{offset, offset}); });
            cx.notify();
        });
        t.run_until_parked();
    }
    const std::vector<input::ByteRange>& concealed() { return input_state().view.concealed; }
    bool hides(ByteRange r) {
        const auto& c = concealed();
        return std::find(c.begin(), c.end(), r) != c.end();
    }
    std::uint64_t analyses() { return editor->read(t.app).decoration_analyses(); }
    // The fade-only entries at the end of the highlights.
    std::vector<std::pair<ByteRange, float>> fading() {
        std::vector<std::pair<ByteRange, float>> out;
        for (const auto& e : input_state().view.extra_highlights)
            if (e.style.fade_out && e.style == org_editor::decoration_style::fade(*e.style.fade_out))
                out.emplace_back(e.range, *e.style.fade_out);
        return out;
    }
    static float eased(double ms) {
        const double t = std::min(ms / 150.0, 1.0);
        return static_cast<float>(1 - (1 - t) * (1 - t));
    }

    int editor_notifications = 0;

private:
    platform::Subscription notifications_;
};

TEST_F(EditorDecorations, MarkersFollowTheCursorAtOnceWithoutAnimations) {
    animations(false);
    hide_markers(true);
    set_text("a *bold* b", 10);
    const ByteRange open{2, 3}, close{7, 8};
    const std::uint64_t before = analyses();
    struct Case {
        std::size_t cursor;
        bool hidden;
    };
    for (const Case c : {Case{3, false}, Case{2, true}, Case{7, false}, Case{8, true}, Case{5, false}}) {
        move_to(c.cursor);
        EXPECT_EQ(hides(open), c.hidden) << "cursor " << c.cursor;
        EXPECT_EQ(hides(close), c.hidden) << "cursor " << c.cursor;
        EXPECT_FALSE(editor->read(t.app).marker_fade().has_value());
    }
    EXPECT_EQ(analyses(), before) << "cursor moves reuse the cached spans";
    hide_markers(false);
    EXPECT_TRUE(concealed().empty());
}

TEST_F(EditorDecorations, AFadeStepsOncePerFrameAndEnds) {
    animations(true);
    hide_markers(true);
    set_text("a *bold* b", 5);  // inside: nothing hidden
    ASSERT_TRUE(concealed().empty());
    const std::uint64_t before = analyses();

    move_to(8);  // just past the closing marker: both fade out, still drawn
    const auto& fade = editor->read(t.app).marker_fade();
    ASSERT_TRUE(fade.has_value());
    EXPECT_TRUE(fade->hiding);
    EXPECT_FALSE(hides({2, 3}));
    EXPECT_EQ(fading(), (std::vector<std::pair<ByteRange, float>>{{{2, 3}, 0.0f}, {{7, 8}, 0.0f}}));

    for (int i = 0; i < 5; ++i) t.advance_clock(16ms);  // five frames: 80 ms
    auto steps = fading();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_NEAR(steps[0].second, eased(80), 1e-4);
    EXPECT_FALSE(hides({2, 3}));

    for (int i = 0; i < 5; ++i) t.advance_clock(16ms);  // past 150 ms
    EXPECT_FALSE(editor->read(t.app).marker_fade().has_value());
    EXPECT_TRUE(fading().empty());
    EXPECT_TRUE(hides({2, 3}));
    EXPECT_TRUE(hides({7, 8}));

    // Back inside: the markers fade in again, from fully faded.
    move_to(5);
    ASSERT_TRUE(editor->read(t.app).marker_fade().has_value());
    EXPECT_FALSE(editor->read(t.app).marker_fade()->hiding);
    EXPECT_FALSE(hides({2, 3}));
    EXPECT_EQ(fading().front().second, 1.0f);
    t.advance_clock(200ms);
    EXPECT_TRUE(fading().empty());
    EXPECT_EQ(analyses(), before) << "fade steps reuse the cached spans";
}

TEST_F(EditorDecorations, ANewFadeReplacesARunningOne) {
    animations(true);
    hide_markers(true);
    // "x *aa* /bb/ y": aa is [2, 6), bb is [7, 11).
    set_text("x *aa* /bb/ y", 3);  // inside aa: bb's markers hidden
    t.advance_clock(200ms);
    ASSERT_TRUE(hides({7, 8}));
    move_to(9);  // inside bb: aa's markers start hiding, bb's show at once
    ASSERT_TRUE(editor->read(t.app).marker_fade().has_value());
    EXPECT_EQ(editor->read(t.app).marker_fade()->ranges, (std::vector<ByteRange>{{2, 3}, {5, 6}}));
    EXPECT_FALSE(hides({7, 8}));
    t.advance_clock(48ms);
    move_to(13);  // past both: at the next frame bb's markers take over the fade, aa's hide at once
    t.advance_clock(16ms);
    const auto& fade = editor->read(t.app).marker_fade();
    ASSERT_TRUE(fade.has_value());
    EXPECT_EQ(fade->ranges, (std::vector<ByteRange>{{7, 8}, {10, 11}}));
    EXPECT_TRUE(hides({2, 3}));
    EXPECT_TRUE(hides({5, 6}));
    EXPECT_FALSE(hides({7, 8}));
    t.advance_clock(200ms);
    EXPECT_TRUE(hides({7, 8}));
}

TEST_F(EditorDecorations, EntitiesBrightenUnderTheCursorOnEdits) {
    set_text("a \\alpha b", 10);
    const auto entity_style = [&]() -> std::optional<platform::HighlightStyle> {
        for (const auto& e : input_state().view.extra_highlights)
            if (e.range == ByteRange{2, 8}) return e.style;
        return std::nullopt;
    };
    EXPECT_EQ(entity_style(), org_editor::decoration_style::entity(true));
    set_text("a \\alpha c", 5);  // an edit with the cursor inside the entity
    EXPECT_EQ(entity_style(), org_editor::decoration_style::entity(false));
}

TEST_F(EditorDecorations, ScrollsAndUnchangedTextsStoreNothing) {
    hide_markers(true);
    set_text("* Heading              :tag:\nSome *bold* text.\n", 0);
    const std::uint64_t before = analyses();
    const auto highlights = input_state().view.extra_highlights;
    editor_notifications = 0;
    // A scroll notifies the input and nothing else.
    input().update(t.app, [](Input& s, Input::Cx& cx) {
        s.view.pending_scroll = input::ScrollOffset{0, 10};
        cx.notify();
    });
    t.run_until_parked();
    EXPECT_EQ(analyses(), before);
    EXPECT_EQ(editor_notifications, 0);
    // The same text again: analysed, but every list is equal, so nothing is stored or told.
    with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { e.update_inline_emphasis(cx); });
    t.run_until_parked();
    EXPECT_EQ(editor_notifications, 0);
    EXPECT_EQ(input_state().view.extra_highlights, highlights);
}

TEST_F(EditorDecorations, ACursorMoveSettlesAfterFewNotifications) {
    animations(false);
    hide_markers(true);
    set_text("a *bold* b and *more* c", 0);
    editor_notifications = 0;
    move_to(4);
    EXPECT_LE(editor_notifications, 2);
    editor_notifications = 0;
    move_to(4);
    EXPECT_EQ(editor_notifications, 0);
}

TEST_F(EditorDecorations, BlocksRulesFoldAndTagPaddingReachTheInput) {
    const std::string text =
        "#+TITLE: t\n#+AUTHOR: a\n#+DATE: d\n"
        "* Heading                  :tag:\n"
        "-----\n"
        "#+BEGIN_CENTER\nmiddle\n#+END_CENTER\n";
    set_text(text, 0);
    const auto& view = input_state().view;
    EXPECT_EQ(view.horizontal_rule_lines, std::vector<std::size_t>{4});
    ASSERT_TRUE(view.line_alignments.has_value());
    EXPECT_EQ((*view.line_alignments)[6], 1u);
    EXPECT_EQ((*view.line_alignments)[5], 0u);
    EXPECT_EQ(view.extra_fold_ranges, (std::vector<input::FoldRange>{{0, 3}}));
    const auto& padding = view.map().wrapper().tag_padding_ranges();
    ASSERT_EQ(padding.size(), 1u);
    EXPECT_FALSE(hides(padding[0])) << "the blanks before the tags keep their caret places";
    EXPECT_EQ(view.tags_column, std::optional<std::size_t>(77)) << "drawn where saving aligns the tags";

    set_text("plain\n", 0);
    EXPECT_FALSE(input_state().view.line_alignments.has_value());
    EXPECT_TRUE(input_state().view.extra_fold_ranges.empty());
    EXPECT_TRUE(input_state().view.horizontal_rule_lines.empty());
}

TEST_F(EditorDecorations, FormulaMarkersAndTheirClick) {
    theme::init(t.app);
    const auto& colors = component::Theme::global(t.app).colors;
    const std::uint32_t muted = colors.muted_foreground.to_rgba().to_u32();
    const std::uint32_t danger = colors.danger_background.to_rgba().to_u32();

    set_text("| 2 | 0 |\n#+TBLFM: $2=$1*2\n#+TBLFM: $1=3\n\n| x |\n\n#+TBLFM: $1=1\n", 0);
    auto markers = input_state().view.gutter_markers;
    ASSERT_EQ(markers.size(), 1u) << "two formula lines, one marker; none after a blank line";
    EXPECT_EQ(markers[0].line, 1u);
    EXPECT_EQ(markers[0].icon, "icons/calculator.svg");
    EXPECT_EQ(markers[0].color, muted);
    const auto& assets = t.app.services().assets;
    ASSERT_TRUE(assets);
    const auto icon = assets->load(markers[0].icon);
    ASSERT_TRUE(icon) << "the marker's icon is among the application's assets";
    EXPECT_NE(icon->find("<svg"), std::string_view::npos);

    set_text("| 2 | 0 |\n#+TBLFM: $2=$1*2\n", 0);
    markers = input_state().view.gutter_markers;
    ASSERT_EQ(markers.size(), 1u);
    (*markers[0].on_click)();
    t.run_until_parked();
    EXPECT_EQ(text().substr(0, 10), "| 2 | 4 |\n");

    set_text("| a |\n#+TBLFM: nonsense\n", 0);
    markers = input_state().view.gutter_markers;
    ASSERT_EQ(markers.size(), 1u);
    (*markers[0].on_click)();
    t.run_until_parked();
    EXPECT_EQ(editor->read(t.app).failed_formula_lines(), std::set<std::size_t>{6});
    EXPECT_EQ(input_state().view.gutter_markers[0].color, danger);
    type(" ");
    EXPECT_TRUE(editor->read(t.app).failed_formula_lines().empty());
    EXPECT_EQ(input_state().view.gutter_markers[0].color, muted);
}

// Links drawn as leading nowhere once the notes folder's index knows: when the
// index arrives (no edit needed), as it changes, in a note too large to be
// analysed at once, and never for a note outside the notes folder.
TEST_F(EditorDecorations, LinksLeadNowhereOnceTheIndexKnows) {
    theme::init(t.app);
    const component::Theme& theme = component::Theme::global(t.app);
    const platform::Hsla error = theme.highlight_theme && theme.highlight_theme->style().status.error
                                     ? *theme.highlight_theme->style().status.error
                                     : theme.colors.danger_background;
    const Path notes = home() / "notes";
    std::filesystem::create_directories(notes / "reading");
    std::filesystem::create_directories(notes / "projects");
    note("notes/projects/alpha.org", ":PROPERTIES:\n:ID: alpha\n:END:\n#+title: Alpha\n");
    const std::string links = "[[id:alpha][Alpha]] [[id:gone][Gone]] [[file:../lost.org][Lost]]\n";
    const Path beta = note("notes/reading/beta.org", links);
    ASSERT_TRUE(open(beta).ok());
    // The style the input got for the description `word`.
    const auto drawn = [&](std::string_view word) -> std::optional<platform::HighlightStyle> {
        const std::string t = text();
        const std::size_t at = t.find(std::string("][") + std::string(word) + "]]");
        if (at == std::string::npos) return std::nullopt;
        for (const auto& e : input_state().view.extra_highlights)
            if (e.range.start == at + 2 && e.range.end == at + 2 + word.size()) return e.style;
        return std::nullopt;
    };
    const auto nowhere = org_editor::decoration_style::unresolved_link(error);
    const auto link = org_editor::decoration_style::link();
    const auto index = [&] {
        graph::FolderScan scan(platform::fs::canonical_or_self(notes));
        EXPECT_TRUE(scan.refresh());
        t.app.update_global<org_editor::NoteLinksGlobal>([&](org_editor::NoteLinksGlobal& g, platform::App&) {
            g.ids = std::make_shared<const link_resolver::OrgIdIndex>(scan.id_index());
            g.note_paths = std::make_shared<const std::unordered_set<std::string>>(scan.note_paths());
        });
        t.run_until_parked();
    };

    // Before the index is built nothing is known.
    t.app.set_global(org_editor::NoteLinksGlobal{platform::fs::canonical_or_self(notes), nullptr, {}});
    t.run_until_parked();
    for (const char* word : {"Alpha", "Gone", "Lost"}) EXPECT_EQ(drawn(word), link) << word;
    const std::uint64_t before = analyses();
    index();
    EXPECT_EQ(analyses(), before + 1) << "one pass when the index arrives";
    EXPECT_EQ(drawn("Alpha"), link);
    EXPECT_EQ(drawn("Gone"), nowhere);
    EXPECT_EQ(drawn("Lost"), nowhere);

    // A note written meanwhile that holds the ID, and the missing file: links again.
    note("notes/projects/gone.org", ":PROPERTIES:\n:ID: gone\n:END:\n");
    note("notes/lost.org", "* Found\n");
    index();
    for (const char* word : {"Alpha", "Gone", "Lost"}) EXPECT_EQ(drawn(word), link) << word;

    // A note too large to be analysed at once gets the same in its background pass.
    std::string large(org_editor::DecorationState::synchronous_limit + 1024, 'x');
    large += "\n[[id:none-such][Far]]\n";
    ASSERT_TRUE(open(note("notes/reading/large.org", large)).ok());
    t.advance_clock(org_editor::DecorationState::background_settle);
    t.run_until_parked();
    EXPECT_EQ(drawn("Far"), nowhere);

    // Outside the notes folder its links are looked for in a folder nobody indexed.
    ASSERT_TRUE(open(note("elsewhere.org", links)).ok());
    for (const char* word : {"Alpha", "Gone", "Lost"}) EXPECT_EQ(drawn(word), link) << word;
}

}  // namespace

}  // namespace editor_decorations_test
