/*
 * Checks how an editor state builds and drops its highlighter, moves decorations along with edits,
 * and runs search and replace. Tests drive a StateScenario: with runs a callback on the state and
 * its context, type and edit change the text, and read and core give the result to assert on. The
 * highlighter tests install fake_factory, whose closure and highlighters write to one shared Log,
 * so counts stay readable after the state has dropped a highlighter. Creation is lazy: setting a
 * language or a factory builds nothing until an edit or a render step follows.
 */
#include <gtest/gtest.h>

#include "editor_scenario.hpp"

namespace input {
namespace state_editor_test {
namespace {

using testing::StateScenario;

// Records what the editor asks of it; fold ranges are fixed.
struct FakeHighlighter final : InputHighlighter {
    // Held by shared_ptr on both sides, so it outlives the highlighters that write to it. The
    // factory raises created, the highlighter raises updates; comparing the two tells reuse from
    // rebuilding.
    struct Log {
        int created = 0;
        int updates = 0;
        std::vector<std::string> languages;
        std::optional<std::vector<std::string>> fold_node_types;
        // Kept so that a test can call it later and play the part of a parse that finishes in the
        // background.
        std::function<void(std::vector<FoldRange>)> sink;
    };
    std::shared_ptr<Log> log;
    std::string name;
    FakeHighlighter(std::shared_ptr<Log> l, std::string n) : log(std::move(l)), name(std::move(n)) {}
    std::string language() const override { return name; }
    void set_fold_node_types(std::optional<std::vector<std::string>> kinds) override { log->fold_node_types = kinds; }
    void update(const std::optional<InputEdit>&, const Rope&, bool, platform::Window&, platform::App&) override {
        ++log->updates;
    }
    std::vector<std::pair<ByteRange, HighlightStyle>> styles(ByteRange, const HighlightStyleResolver&) const override {
        return {};
    }
    std::vector<FoldRange> fold_ranges(const Rope&) const override { return {FoldRange::make(0, 3)}; }
    std::vector<FoldRange> fold_ranges_for_edit(std::size_t, std::size_t, const Rope&) const override { return {}; }
    void set_input_fold_candidates_sink(std::function<void(std::vector<FoldRange>)> sink) override {
        log->sink = std::move(sink);
    }
};

std::shared_ptr<const HighlighterFactory> fake_factory(std::shared_ptr<FakeHighlighter::Log> log) {
    // The closure holds its own shared_ptr to the log, so the log lives as long as the factory.
    // The language arrives as a view and is copied into strings, since a view owns nothing.
    return std::make_shared<const HighlighterFactory>([log](std::string_view language) {
        ++log->created;
        log->languages.emplace_back(language);
        return std::make_unique<FakeHighlighter>(log, std::string(language));
    });
}

// Dereferences code_editor() without a check, so it takes an EditorMode state and must not be
// widened to text areas, which are not code editors.
bool has_highlighter(const InputBaseState<EditorMode>& s) { return s.view.mode.code_editor()->highlighter->has_value(); }

TEST(EditorHighlighter, CreatedOnTheFirstEditAndKeptForTheSameLanguage) {
    StateScenario<EditorMode> s;
    auto log = std::make_shared<FakeHighlighter::Log>();
    auto ignored = std::make_shared<FakeHighlighter::Log>();
    s.with([&](auto& st, auto& cx) {
        st.set_language("Rust", cx);
        st.ensure_highlighter_factory(fake_factory(log));
        st.ensure_highlighter_factory(fake_factory(ignored));  // the first factory stays
        // Set before the first edit, because the highlighter built there is expected to have
        // received it.
        st.fold_node_types = std::vector<std::string>{"block"};
    });
    EXPECT_FALSE(has_highlighter(s.read()));
    s.type("a");
    s.type("b");
    // Two edits, one creation, two updates: the second edit reuses the highlighter that the first
    // one built.
    EXPECT_EQ(log->created, 1);
    EXPECT_EQ(log->languages, std::vector<std::string>{"Rust"});
    EXPECT_EQ(log->updates, 2);
    EXPECT_EQ(log->fold_node_types, std::vector<std::string>{"block"});
    EXPECT_EQ(ignored->created, 0);

    s.with([](auto& st, auto& cx) { st.set_language("rust", cx); });  // the same language
    s.type("c");
    // The names "Rust" and "rust" differ in case alone and count as the same language, so the
    // highlighter is kept. The factory was still given the spelling that was set first.
    EXPECT_EQ(log->created, 1);

    s.with([](auto& st, auto& cx) { st.set_language("python", cx); });
    // A different language drops the highlighter at once, without waiting for the next edit.
    EXPECT_FALSE(has_highlighter(s.read()));
    // No text changes here: a render step builds a missing highlighter just as an edit does.
    s.with([](auto& st, auto& cx) { st.render_step(cx); });
    EXPECT_EQ(log->created, 2);
    EXPECT_EQ(log->languages.back(), "python");
    // The render rebuilt the fold candidates from the fresh highlighter.
    EXPECT_TRUE(s.read().view.map().fold_map().is_fold_candidate(0));
    EXPECT_FALSE(s.read().refresh_fold_candidates);
}

TEST(EditorHighlighter, SetValueDropsItAndBackgroundFoldsLandWithTheExtraRanges) {
    StateScenario<EditorMode> s;
    auto log = std::make_shared<FakeHighlighter::Log>();
    s.with([&](auto& st, auto&) { st.ensure_highlighter_factory(fake_factory(log)); });
    // Seven lines, 0 to 6, so that both {1, 3} and {4, 6} used below lie inside the text.
    s.type("a\nb\nc\nd\ne\nf\ng");
    ASSERT_TRUE(has_highlighter(s.read()));
    ASSERT_TRUE(log->sink);
    // Has to be in place before the sink fires, since the candidates are expected to hold these
    // ranges next to the parsed ones.
    s.with([](auto& st, auto&) { st.view.extra_fold_ranges = {FoldRange::make(4, 6)}; });
    log->sink({FoldRange::make(1, 3)});  // a background parse finished
    s.t.run_until_parked();
    const auto& candidates = s.read().view.map().fold_map().candidates();
    EXPECT_EQ(candidates, (std::vector<FoldRange>{FoldRange::make(1, 3), FoldRange::make(4, 6)}));

    s.with([](auto& st, auto& cx) { st.set_value("x\ny", cx); });
    EXPECT_FALSE(has_highlighter(s.read()));
    // Replacing the value leaves the fold candidates marked stale; the render step below then
    // creates the second highlighter.
    EXPECT_TRUE(s.read().refresh_fold_candidates);
    s.with([](auto& st, auto& cx) { st.render_step(cx); });
    EXPECT_EQ(log->created, 2);
}

TEST(EditorHighlighter, TextAreasHaveNone) {
    StateScenario<TextareaMode> s;
    EXPECT_FALSE(s.read().view.mode.is_code_editor());
    s.type("a");
    // Checked after an edit, the moment at which a code editor would have built its highlighter.
    EXPECT_EQ(s.read().view.mode.language_config(), nullptr);
}

// Answers to one name and sets a colour but no underline. The underline asserted in the next test
// must therefore come from the hook, not from this resolver.
struct LinkStyle final : HighlightStyleResolver {
    std::optional<HighlightStyle> style(std::string_view name) const override {
        if (name != "link_text") return std::nullopt;
        HighlightStyle s;
        s.color = 0x0000ffff;
        return s;
    }
};

TEST(EditorPaintHooks, DecorationsFollowEditsAndTheLinkIsUnderlined) {
    StateScenario<EditorMode> s;
    s.type("0123456789abc");
    s.with([](auto& st, auto&) { st.extras.decorations.layers = {{Decoration{{5, 10}, {}}}}; });
    // Typing has to happen before the decoration: two bytes inserted at 0 shift {5, 10} to {7,
    // 12}.
    s.edit([](InputCore& c) { c.move_to_with_affinity(0, false); });
    s.type("ab");
    s.with([](auto& st, auto&) { st.sync_view(); });
    const TextViewState& view = s.read().view;
    ASSERT_TRUE(view.hooks);
    auto layers = view.hooks->decoration_layers();
    ASSERT_EQ(layers.size(), 1u);
    ASSERT_EQ(layers[0].size(), 1u);
    EXPECT_EQ(layers[0][0].range, (ByteRange{7, 12}));
    // Compared by address: the view points into the state's own search and diagnostics, so it sees
    // their changes without a copy.
    EXPECT_EQ(view.search, &s.read().search);
    EXPECT_EQ(view.diagnostics, &s.read().view.mode.code_editor()->diagnostics);

    InputEditorStyle style;
    style.highlight_styles = std::make_shared<LinkStyle>();
    // A link style alone is not enough; without a hover definition there is no range to draw.
    EXPECT_FALSE(view.hooks->hover_definition_style(style));
    s.with([](auto& st, auto&) { st.extras.hover_definition.update({0, 2}, {lsp::LocationLink{}}); });
    auto link = s.read().view.hooks->hover_definition_style(style);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->range, (ByteRange{0, 2}));
    EXPECT_TRUE(link->style.underline.has_value());
    EXPECT_TRUE(link->style.color.has_value());
}

TEST(InputSearch, OpensOnlyWhereSearchableWithTheSelectedText) {
    StateScenario<TextareaMode> area;
    area.with([](auto& st, auto& cx) { st.open_search(false, cx); });
    // A text area ignores the call entirely: the search stays closed and the request counter stays
    // at 0.
    EXPECT_FALSE(area.read().search.open);
    EXPECT_EQ(area.read().search_requests, 0u);

    StateScenario<EditorMode> s;
    s.type("foo bar\nfoo");
    // Bytes 4 to 7 are "bar", which opening the search takes over as the query.
    s.edit([](InputCore& c) { c.set_selected_range({4, 7}); });
    s.with([](auto& st, auto& cx) {
        st.configure().read_only = true;
        st.open_search(true, cx);
    });
    const auto& search = s.read().search;
    EXPECT_TRUE(search.open);
    EXPECT_FALSE(search.replace_mode);  // read-only: no replace row
    EXPECT_EQ(search.query, "bar");
    EXPECT_EQ(search.matcher.matches()->size(), 1u);
    EXPECT_EQ(s.read().search_requests, 1u);
    // Nothing selected: the last query stays.
    s.with([](auto& st, auto& cx) {
        st.configure().read_only = false;
        st.edit(cx, [](InputCore& c) { c.move_to_with_affinity(0, false); });
        st.open_search(true, cx);
    });
    EXPECT_EQ(s.read().search.query, "bar");
    EXPECT_TRUE(s.read().search.replace_mode);
    // The counter goes up on each call, even though the search was already open.
    EXPECT_EQ(s.read().search_requests, 2u);
}

TEST(InputSearch, NextWrapsAndReplaceAllIsOneUndoableEdit) {
    StateScenario<EditorMode> s;
    s.type("Foo bar foo");
    s.with([](auto& st, auto& cx) {
        st.open_search(true, cx);
        st.set_search_query("foo", true, cx);
    });
    // The match ignores case here: "Foo" at {0, 3} counts along with "foo" at {8, 11}.
    ASSERT_EQ(s.read().search.matcher.matches()->size(), 2u);
    EXPECT_EQ(s.read().search.matcher.current_match(), (ByteRange{0, 3}));
    auto next = [&](bool back) { return s.with([&](auto& st, auto& cx) { return st.search_next(back, cx); }); };
    EXPECT_EQ(next(false), (ByteRange{8, 11}));
    EXPECT_EQ(next(false), (ByteRange{0, 3}));  // wraps around
    EXPECT_EQ(next(true), (ByteRange{8, 11}));
    EXPECT_EQ(s.core().cursor(), 11u);  // stepping leaves the selections alone

    // The edit path keeps the matches in step with the text.
    s.edit([](InputCore& c) { c.move_to_with_affinity(11, false); });  // a separate undo step
    s.type(" foo");
    EXPECT_EQ(s.read().search.matcher.matches()->size(), 3u);
    s.edit([](InputCore& c) { c.undo(); });

    // Read after the undo, so that the difference of one below measures the replacement and
    // nothing before it.
    std::size_t history = s.core().undo_manager.undo_stack().size();
    s.events.clear();
    EXPECT_EQ(s.with([](auto& st, auto& cx) { return st.replace_all_search_matches("qux", cx); }), 2u);
    EXPECT_EQ(s.text(), "qux bar qux");
    EXPECT_EQ(s.count(InputEvent::change()), 1u);
    EXPECT_EQ(s.core().undo_manager.undo_stack().size(), history + 1);
    // The matches are searched again after the edit, and "qux bar qux" holds no "foo".
    EXPECT_TRUE(s.read().search.matcher.matches()->empty());
    s.edit([](InputCore& c) { c.undo(); });
    EXPECT_EQ(s.text(), "Foo bar foo");

    // With replacing switched off both calls report that nothing was done, 0 and false, and leave
    // the text alone.
    s.with([](auto& st, auto&) { st.replace_enabled = false; });
    EXPECT_EQ(s.with([](auto& st, auto& cx) { return st.replace_all_search_matches("qux", cx); }), 0u);
    EXPECT_FALSE(s.with([](auto& st, auto& cx) { return st.replace_current_search_match("qux", cx); }));
    EXPECT_EQ(s.text(), "Foo bar foo");
}

TEST(InputSearch, ReplaceAllOfTheTextWorksOnAReadOnlyEditor) {
    StateScenario<EditorMode> s;
    s.type("old text");
    s.with([](auto& st, auto& cx) {
        // read_only does not stop replace_all, and the flag is still set afterwards.
        st.configure().read_only = true;
        st.replace_all("new", cx);
    });
    EXPECT_EQ(s.text(), "new");
    EXPECT_EQ(s.core().cursor(), 0u);
    EXPECT_TRUE(s.core().read_only);
    EXPECT_TRUE(s.read().refresh_fold_candidates);
    s.with([](auto& st, auto&) { st.configure().read_only = false; });
    s.edit([](InputCore& c) { c.undo(); });
    // replace_all leaves a step that undo can take back, unlike set_value, which leaves no
    // history.
    EXPECT_EQ(s.text(), "old text");
}

}  // namespace
}  // namespace state_editor_test
}  // namespace input
