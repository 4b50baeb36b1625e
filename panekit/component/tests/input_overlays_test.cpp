// The overlay registry of framed inputs and the find-and-replace panel it
// keeps: when hosts and panels come and go, what re-runs the panel's opening
// step, the editor popovers' change detection, and the panel's keys, buttons
// and counter.

#include "component/input/overlay.hpp"

#include <gtest/gtest.h>

#include "base/input/actions.hpp"
#include "component/input/editor.hpp"
#include "component/input/input.hpp"
#include "component/input/popovers/completion_menu.hpp"
#include "component/input/popovers/hover_popover.hpp"
#include "component/input/search_panel.hpp"
#include "input_test_support.hpp"

namespace input_overlays_test {

namespace {

using component::EditorState;
using component::Input;
using component::InputOverlayRegistry;
using component::SingleLineState;
using component::TextareaState;
using platform::App;
using platform::Window;

// Returns the host kept for entity `e` in the registry of mode M, or null when it has none. The
// pointer reaches into the registry's map, so read it before the next update or render and look it
// up again afterwards.
template <class M>
const component::InputOverlayHost<M>* host_of(component_test::RootedWindow& w, const platform::AnyEntity& e) {
    return InputOverlayRegistry<M>::host_of(w.t.app, e.id());
}

// Runs `f` on the state, then notifies and drains the pending work, so the frame that follows the
// change has been drawn when this returns. The notify comes from here, which lets a callback
// change plain fields or do nothing at all and still cause a render pass.
template <class S>
void update(component_test::RootedWindow& w, const platform::Entity<S>& state,
            const std::function<void(S&, typename S::Cx&)>& f) {
    state.update(w.t.app, [&](S& s, typename S::Cx& cx) {
        f(s, cx);
        cx.notify();
    });
    w.t.run_until_parked();
}

lsp::CompletionItem item(std::string label) {
    lsp::CompletionItem i;
    i.label = std::move(label);
    return i;
}

// Turns `searchable` on itself, so the tests need not build their inputs as searchable. Calling it
// while the panel is already open counts as a new open request, which the opening-step test relies
// on.
template <class S>
void open_search(component_test::RootedWindow& w, const platform::Entity<S>& state, bool replace = false) {
    update<S>(w, state, [&](S& s, typename S::Cx& cx) {
        s.searchable = true;
        s.open_search(replace, cx);
    });
}

template <class S>
std::string text_of(component_test::RootedWindow& w, const platform::Entity<S>& state) {
    return state.read(w.t.app).core().text.to_string();
}

TEST(InputOverlays, ASingleLineHostLivesWhileItsPanelIsOpen) {
    component_test::RootedWindow w;
    auto state = w.make_state<SingleLineState>();
    w.show([&](Window&, App&) { return Input(state).into_element(); });
    // Drawing an input with nothing open over it creates no host.
    EXPECT_EQ(host_of<input::InputMode>(w, state), nullptr);

    open_search(w, state);
    const auto* host = host_of<input::InputMode>(w, state);
    ASSERT_NE(host, nullptr);
    // The id is kept by value because the host and its panel are gone by the time it is compared.
    const platform::EntityId first_panel = host->search_panel.id();
    EXPECT_TRUE(host->search_panel.read(w.t.app).session().open);

    // The flag is cleared directly, with no close method involved: the render pass that follows is
    // what notices the closed session and drops the host.
    update<SingleLineState>(w, state, [](SingleLineState& s, SingleLineState::Cx&) { s.search.open = false; });
    EXPECT_EQ(host_of<input::InputMode>(w, state), nullptr);

    open_search(w, state);
    ASSERT_NE(host_of<input::InputMode>(w, state), nullptr);
    // A second opening builds a new panel entity, so nothing held in the old one can carry over.
    EXPECT_NE(host_of<input::InputMode>(w, state)->search_panel.id(), first_panel);
}

TEST(InputOverlays, AnOpenCompletionKeepsAnEditorsHostAndItsClosingDropsIt) {
    component_test::RootedWindow w;
    auto editor = w.make_state<EditorState>();
    w.show([&](Window&, App&) { return component::Editor(editor).height(platform::px(120)).into_element(); });
    // The answer is put straight into the completion menu's state, so no completion provider or
    // typing is needed to open it.
    update<EditorState>(w, editor, [](EditorState& s, EditorState::Cx&) {
        s.extras.context_menu.apply_answer({item("print")});
    });
    const auto* host = host_of<input::EditorMode>(w, editor);
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(host->lsp.has_value());
    EXPECT_TRUE(host->lsp->completion_menu.read(w.t.app).is_open());

    // With the completion dismissed and no search, hover or diagnostic open, nothing is left to
    // keep the host.
    update<EditorState>(w, editor, [](EditorState& s, EditorState::Cx& cx) { input::dismiss_completion_overlay(s, cx); });
    EXPECT_EQ(host_of<input::EditorMode>(w, editor), nullptr);
}

TEST(InputOverlays, OnlyAQueryChangeFromOutsideThePanelReRunsItsOpeningStep) {
    component_test::RootedWindow w;
    auto area = w.make_state<TextareaState>();
    // This text gives the two queries different counts: "one" matches twice and "two" once, so the
    // label tells which query the matcher is using.
    update<TextareaState>(w, area, [](TextareaState& s, TextareaState::Cx& cx) { s.set_value("one two one", cx); });
    w.show([&](Window&, App&) { return component::Textarea(area).height(platform::px(120)).into_element(); });
    open_search(w, area);
    // A copy of the handle: the registry's map may rehash on the next render.
    const auto panel = host_of<input::TextareaMode>(w, area)->search_panel;
    const auto query = panel.read(w.t.app).query_input();
    ASSERT_TRUE(query.read(w.t.app).focus_handle.is_focused(*w.window));

    // Typing in the field: the query moves, the opening step does not run again
    // (it would take the focus back to the field).
    w.window->simulate_input("one");
    w.t.run_until_parked();
    EXPECT_EQ(area.read(w.t.app).search.query, "one");
    EXPECT_EQ(panel.read(w.t.app).session().matcher.label(), "1/2");
    // Focus is moved out by hand so that a second run of the opening step would show, as it would
    // pull the focus back. The empty update supplies a notify and a render without touching the
    // query.
    area.read(w.t.app).focus_handle.focus(*w.window);
    update<TextareaState>(w, area, [](TextareaState&, TextareaState::Cx&) {});
    EXPECT_TRUE(area.read(w.t.app).focus_handle.is_focused(*w.window));

    // Another open request with the same query runs it.
    open_search(w, area);
    EXPECT_TRUE(query.read(w.t.app).focus_handle.is_focused(*w.window));

    // A query set in the state by other means is shown in the field.
    update<TextareaState>(w, area, [](TextareaState& s, TextareaState::Cx& cx) { s.set_search_query("two", true, cx); });
    EXPECT_EQ(text_of(w, query), "two");
    EXPECT_EQ(panel.read(w.t.app).session().matcher.label(), "1/1");
}

// A hover popover is the same one while its range stays the same, whatever its text says. A
// diagnostic popover is the same one while the state holds the same shared entry; an equal entry
// in another allocation does not count.
TEST(InputOverlays, HoverAndDiagnosticPopoversFollowRangeAndIdentity) {
    component_test::RootedWindow w;
    auto editor = w.make_state<EditorState>();
    update<EditorState>(w, editor, [](EditorState& s, EditorState::Cx& cx) { s.set_value("alpha beta", cx); });
    w.show([&](Window&, App&) { return component::Editor(editor).height(platform::px(120)).into_element(); });
    // Installs a hover answer, lets the editor render and returns the id of the popover entity.
    // Equal ids from two calls mean the popover was kept, different ids that it was rebuilt.
    auto hover = [&](std::string text, input::ByteRange range) {
        update<EditorState>(w, editor, [&](EditorState& s, EditorState::Cx&) {
            s.extras.hover_popover = input::HoverPopoverState{lsp::Hover{text, std::nullopt}, range};
        });
        return host_of<input::EditorMode>(w, editor)->lsp->hover_popover.value().id();
    };
    const auto first = hover("alpha", {0, 5});
    // New text over bytes 0 to 5 keeps the popover; the next call moves to bytes 6 to 10, the word
    // "beta", and gets another.
    EXPECT_EQ(hover("alpha, again", {0, 5}), first);
    EXPECT_NE(hover("beta", {6, 10}), first);

    input::DiagnosticEntry entry;
    entry.range = {0, 5};
    entry.message = "unused";
    auto diagnose = [&](std::shared_ptr<const input::DiagnosticEntry> d) {
        update<EditorState>(w, editor, [&](EditorState& s, EditorState::Cx&) { s.hovered_diagnostic = std::move(d); });
        return host_of<input::EditorMode>(w, editor)->lsp->diagnostic_popover.value().id();
    };
    auto shared = std::make_shared<const input::DiagnosticEntry>(entry);
    const auto diagnostic = diagnose(shared);
    EXPECT_EQ(diagnose(shared), diagnostic);
    // Every field equals the shared entry's, but the pointer differs, and that alone replaces the
    // popover.
    EXPECT_NE(diagnose(std::make_shared<const input::DiagnosticEntry>(entry)), diagnostic);
}

TEST(InputOverlays, ThePopoversComeInTheirFixedOrder) {
    component_test::RootedWindow w;
    auto editor = w.make_state<EditorState>();
    update<EditorState>(w, editor, [](EditorState& s, EditorState::Cx& cx) { s.set_value("alpha beta", cx); });
    w.show([&](Window&, App&) { return component::Editor(editor).height(platform::px(120)).into_element(); });
    // The diagnostic first, the completion last.
    update<EditorState>(w, editor, [](EditorState& s, EditorState::Cx&) {
        input::DiagnosticEntry entry;
        entry.range = {0, 5};
        s.hovered_diagnostic = std::make_shared<const input::DiagnosticEntry>(entry);
    });
    update<EditorState>(w, editor, [](EditorState& s, EditorState::Cx&) {
        s.extras.context_menu.apply_answer({item("alphabet")});
    });
    // Each element of the pass drawn alone shows which popover it is.
    std::vector<std::pair<bool, bool>> drawn;  // (completion menu, diagnostic)
    // One round per expected popover. Each round installs a body that draws just the element at
    // index `i`, then looks at which known id was painted.
    for (std::size_t i = 0; i < 2; ++i) {
        std::size_t count = 0;
        w.show([&, i](Window& window, App& app) {
            // The overlay pass is called directly, without an Editor element in the tree, so
            // whatever is painted comes from the chosen popover.
            component::InputOverlays out = component::render_overlays(editor, window, app);
            count = out.popovers.size();
            // An index past the end draws an empty div, so a missing popover is reported by the
            // count check below instead of being read out of range.
            return i < count ? std::move(out.popovers[i]) : platform::AnyElement(platform::div());
        });
        ASSERT_EQ(count, 2u);
        drawn.emplace_back(w.has("completion-menu"), w.has("diagnostic-popover-content"));
    }
    // Index 0 is the completion menu and index 1 the diagnostic, although the diagnostic was
    // opened first: the order does not follow the time of opening.
    EXPECT_EQ(drawn, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}}));
}

TEST(InputOverlays, ModesKeepTheirOwnRegistriesAndANewStateGetsANewHost) {
    component_test::RootedWindow w;
    auto line = w.make_state<SingleLineState>();
    // Held in an optional so that the test can give up its handle; the body below tests it on
    // every frame and leaves the editor out once it is empty.
    std::optional<platform::Entity<EditorState>> editor = w.make_state<EditorState>();
    w.show([&](Window&, App&) {
        platform::Div d = platform::div().child(Input(line).into_element());
        if (editor) d = std::move(d).child(component::Editor(*editor).height(platform::px(80)).into_element());
        return platform::AnyElement(std::move(d));
    });
    open_search(w, line);
    open_search(w, *editor);
    EXPECT_EQ(InputOverlayRegistry<input::InputMode>::find(w.t.app)->entries.count(line.id()), 1u);
    // The editor's search is open too, yet its id is absent here, because the registries are
    // separate per mode.
    EXPECT_EQ(InputOverlayRegistry<input::InputMode>::find(w.t.app)->entries.count(editor->id()), 0u);
    EXPECT_EQ(InputOverlayRegistry<input::EditorMode>::find(w.t.app)->entries.count(editor->id()), 1u);

    // The editor goes without a last render: the next empty pass prunes it.
    const platform::EntityId gone = editor->id();
    editor.reset();
    w.window->refresh();
    w.t.run_until_parked();
    auto other = w.make_state<EditorState>();
    w.show([&](Window&, App&) { return component::Editor(other).height(platform::px(80)).into_element(); });
    EXPECT_EQ(InputOverlayRegistry<input::EditorMode>::find(w.t.app)->entries.count(gone), 0u);
    open_search(w, other);
    // The new state's id differs from the old one, so the entry counted next cannot be the old
    // editor's entry found again.
    EXPECT_NE(other.id(), gone);
    EXPECT_EQ(InputOverlayRegistry<input::EditorMode>::find(w.t.app)->entries.count(other.id()), 1u);
}

// ---------------------------------------------------------------- the find panel

struct FindFixture {
    // Declared first because `area` is made through it in its own initializer.
    component_test::RootedWindow w;
    platform::Entity<TextareaState> area = w.make_state<TextareaState>();
    // The body reads this on each frame, so a change takes effect at the next refresh.
    bool read_only = false;

    // The text is set before the first frame. The body captures `this`, so a fixture has to stay
    // at one address for as long as its window may render.
    explicit FindFixture(std::string_view text) {
        update<TextareaState>(w, area, [&](TextareaState& s, TextareaState::Cx& cx) { s.set_value(text, cx); });
        w.show([this](Window&, App&) {
            return component::Textarea(area).read_only(read_only).height(platform::px(160)).into_element();
        });
    }
    // Looks the panel up anew on each call, so it follows a rebuilt host. Call it only while the
    // search is open: with no host this would dereference null. The reference points into the
    // registry, so copy the handle to keep it across renders.
    const platform::Entity<component::SearchPanel<input::TextareaMode>>& panel() {
        return host_of<input::TextareaMode>(w, area)->search_panel;
    }
    std::string label() { return panel().read(w.t.app).session().matcher.label(); }
    // The text goes to whatever holds the focus, which is the query field right after the search
    // opens.
    void type(std::string_view text) {
        w.window->simulate_input(text);
        w.t.run_until_parked();
    }
    void dispatch(const platform::Action& action) {
        w.window->dispatch_action(action);
        w.t.run_until_parked();
    }
    // Clicks the middle of the bounds painted in the last frame, so the element must have been
    // drawn by then; `at` takes the value of an optional that is empty for an unknown id.
    void click(const char* id) {
        w.window->simulate_click(w.at(id).center());
        w.t.run_until_parked();
    }
    bool focused(const platform::Entity<SingleLineState>& field) {
        return field.read(w.t.app).focus_handle.is_focused(*w.window);
    }
};

TEST(SearchPanel, TheCaseButtonNarrowsTheCount) {
    FindFixture f("hello Hello");
    open_search(f.w, f.area);
    f.type("hello");
    EXPECT_EQ(f.label(), "1/2");
    // The search starts out ignoring case, so both words match. After the click only "hello" does,
    // and the count goes from 1/2 to 1/1.
    f.click("case-insensitive");
    EXPECT_EQ(f.label(), "1/1");
    EXPECT_FALSE(f.panel().read(f.w.t.app).session().case_insensitive);
    f.click("case-insensitive");
    EXPECT_EQ(f.label(), "1/2");
}

TEST(SearchPanel, EnterCyclesThroughTheMatchesBothWays) {
    FindFixture f("ab ab ab");
    open_search(f.w, f.area);
    f.type("ab");
    ASSERT_EQ(f.label(), "1/3");
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        // With the second argument false, Enter goes forward: 1/3, 2/3, 3/3, and from the last
        // match round to 1/3.
        f.dispatch(input::Enter(false, false));
        seen.push_back(f.label());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"2/3", "3/3", "1/3"}));
    // With the second argument true it goes backward, and from the first match that wraps to the
    // last, 3/3.
    f.dispatch(input::Enter(false, true));
    EXPECT_EQ(f.label(), "3/3");
}

TEST(SearchPanel, EscapeFromEitherFieldClosesAndRefocusesTheTarget) {
    // Each round builds its own fixture, since closing the search drops the panel. The streamed
    // flag tells which field a failure came from.
    for (bool from_replace : {false, true}) {
        FindFixture f("some text");
        open_search(f.w, f.area, true);
        const auto& p = f.panel().read(f.w.t.app);
        // The panel opens with the focus in the query field, and this moves it on to the replace
        // field.
        if (from_replace) f.dispatch(input::IndentInline());
        EXPECT_TRUE(f.focused(from_replace ? p.replace_input() : p.query_input())) << from_replace;
        f.dispatch(input::Escape());
        // From here the checks go through the textarea's state: the host is gone, so `panel()` may
        // no longer be called.
        const auto& s = f.area.read(f.w.t.app);
        EXPECT_FALSE(s.search.open) << from_replace;
        EXPECT_TRUE(s.focus_handle.is_focused(*f.w.window)) << from_replace;
        EXPECT_TRUE(s.blink_cursor.read(f.w.t.app).visible()) << from_replace;
        EXPECT_EQ(host_of<input::TextareaMode>(f.w, f.area), nullptr) << from_replace;
    }
}

TEST(SearchPanel, TabMovesBetweenTheFieldsOnlyWithTheReplaceRow) {
    FindFixture f("x");
    open_search(f.w, f.area, false);
    // Copies of both handles, so they stay valid when the registry changes during the renders
    // below.
    const auto query = f.panel().read(f.w.t.app).query_input();
    const auto replace = f.panel().read(f.w.t.app).replace_input();
    // The panel was opened without its replace row, so there is no second field to move to and the
    // focus stays in the query.
    f.dispatch(input::IndentInline());
    EXPECT_TRUE(f.focused(query));
    // Showing the replace row also puts the focus in its field, so the outdent that follows has
    // somewhere to come back from.
    f.click("replace-mode");
    EXPECT_TRUE(f.focused(replace));
    f.dispatch(input::OutdentInline());
    EXPECT_TRUE(f.focused(query));
    f.dispatch(input::IndentInline());
    EXPECT_TRUE(f.focused(replace));
}

TEST(SearchPanel, ReplaceAllIsUndoneInOneStep) {
    FindFixture f("cat, cat and cat");
    open_search(f.w, f.area, true);
    f.type("cat");
    // Moves from the query to the replace field; without it "dog" would be typed into the query.
    f.dispatch(input::IndentInline());
    f.type("dog");
    f.click("replace-all");
    EXPECT_EQ(text_of(f.w, f.area), "dog, dog and dog");
    // A single undo must bring back all three words, so the replacements have to be recorded as
    // one step of history.
    update<TextareaState>(f.w, f.area, [](TextareaState& s, TextareaState::Cx& cx) {
        s.edit(cx, [](input::InputCore& c) { c.undo(); });
    });
    EXPECT_EQ(text_of(f.w, f.area), "cat, cat and cat");
}

TEST(SearchPanel, AReadOnlyTargetShowsNoReplaceControls) {
    FindFixture f("text");
    f.read_only = true;
    // Draws a frame with the flag set before the search opens, so the panel meets a target that is
    // already read-only.
    f.w.window->refresh();
    f.w.t.run_until_parked();
    open_search(f.w, f.area, true);
    EXPECT_TRUE(f.w.has("search-panel"));
    EXPECT_FALSE(f.w.has("replace-mode"));
    EXPECT_FALSE(f.w.has("replace-all"));
    // The button is not drawn, so the toggle is called directly: the panel itself has to refuse
    // replace mode, not just hide the control.
    f.panel().update(f.w.t.app, [&](auto& p, auto& cx) { p.toggle_replace_mode(*f.w.window, cx); });
    EXPECT_FALSE(f.panel().read(f.w.t.app).session().replace_mode);
}

TEST(SearchPanel, TheReplaceFieldTakesTheQueryWidthFromTheSecondFrame) {
    FindFixture f("text");
    open_search(f.w, f.area, true);
    // The replace field is laid out with a width measured from the query field in an earlier
    // frame, so one more frame is forced before the two are compared.
    f.w.window->refresh();
    f.w.t.run_until_parked();
    const float width = f.panel().read(f.w.t.app).query_width();
    EXPECT_GT(width, 0.0f);
    const auto replace = f.panel().read(f.w.t.app).replace_input();
    // An input's element id is made of "input" and its state's entity id, which is how this one
    // field is found among the painted ones.
    const platform::Bounds field =
        f.w.at(platform::ElementId("input", static_cast<std::size_t>(replace.id().value)));
    EXPECT_FLOAT_EQ(field.size.width, width);
}

}  // namespace

}  // namespace input_overlays_test
