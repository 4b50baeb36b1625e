// The code editor's provider requests under the fake clock: debounces,
// cancellation by newer requests and movements, answers that arrive late or fail.

#include <gtest/gtest.h>

#include "editor_scenario.hpp"

namespace input {
namespace editor_requests_test {
namespace {

using std::chrono::milliseconds;
using testing::StateScenario;
template <class T>
using R = platform::Result<T>;

// Answers after `delay` (at once when zero), or with an error.
template <class T>
ProviderTask<T> answer(platform::App& app, T value, milliseconds delay = milliseconds(0), bool fail = false) {
    // The value moves into shared storage because the closure may run long after the provider
    // method has returned; copying the closure then copies a pointer, not the value.
    auto kept = std::make_shared<const T>(std::move(value));
    auto make = [kept, fail]() { return fail ? R<T>(platform::Error("provider failed")) : R<T>(*kept); };
    // A zero delay gives a task that is already complete, so a test sees the answer once the
    // executor settles, without moving the clock.
    if (delay.count() == 0) return ready_task(make());
    return app.spawn_after(delay, [make](platform::App&) { return make(); });
}

lsp::CompletionItem item(std::string label) {
    lsp::CompletionItem i;
    i.label = std::move(label);
    return i;
}

lsp::CodeAction action(std::string title) {
    lsp::CodeAction a;
    a.title = std::move(title);
    return a;
}

// Logs the requests and answers from fields that a test may change between keystrokes. The delay
// and items are read when a request is made, so a later change affects later requests and not one
// already on its way.
struct FakeCompletions final : CompletionProvider {
    std::vector<std::pair<std::size_t, std::string>> asked;  // cursor, query
    int inline_asked = 0;
    std::vector<lsp::CompletionItem> items{item("#+begin_src")};
    std::optional<std::string> inline_text;
    milliseconds delay{0};

    ProviderTask<lsp::CompletionResponse> completions(const Rope&, std::size_t offset, const lsp::CompletionContext& c,
                                                      platform::Window&, platform::App& app) override {
        // The trigger character carries the whole query typed so far, such as "#+", and not just
        // the last key. A missing one is logged as an empty string.
        asked.emplace_back(offset, c.trigger_character.value_or(""));
        return answer<lsp::CompletionResponse>(app, items, delay);
    }
    ProviderTask<lsp::InlineCompletionResponse> inline_completion(const Rope&, std::size_t,
                                                                  const lsp::InlineCompletionContext&,
                                                                  platform::Window&, platform::App& app) override {
        // Counted before the answer is built, so a request shows up even when there is no text to
        // offer and the response is empty.
        ++inline_asked;
        std::vector<lsp::InlineCompletionItem> out;
        if (inline_text) out.push_back({*inline_text, std::nullopt, std::nullopt});
        return answer<lsp::InlineCompletionResponse>(app, out);
    }
    bool is_completion_trigger(std::size_t, std::string_view typed, platform::App&) override {
        // The length check keeps typed[0] from being read on empty text, and the cast is needed
        // because std::isalnum is undefined for negative char values. "-" and "=" fall through to
        // false, which the inline completion tests rely on.
        return typed == "#" || typed == "+" || (typed.size() == 1 && std::isalnum(static_cast<unsigned char>(typed[0])));
    }
};

// Starts focused, since completion answers that reach an unfocused editor are dropped and the menu
// would stay shut.
struct Editor : StateScenario<EditorMode> {
    Editor() { focus(); }
    // The slot is a pointer to a member of Lsp, so one helper serves the different provider kinds.
    // The concrete pointer is returned and shared with the editor, which lets a test alter the
    // fake and read its counters afterwards.
    template <class P, class Slot>
    std::shared_ptr<P> install(std::shared_ptr<P> p, std::shared_ptr<Slot> Lsp::*slot) {
        with([&](State& s, Cx&) { s.extras.lsp.*slot = p; });
        return p;
    }
    const EditorExtras& extras() { return read().extras; }
};

// ---------------------------------------------------------------- completion

TEST(EditorCompletion, TheQueryGrowsFromItsStartUntilTheMenuCloses) {
    // Typing "#" leaves the cursor at 1 with the query "#"; "+" moves it to 2 and the query, still
    // measured from offset 0, becomes "#+".
    Editor e;
    auto p = e.install(std::make_shared<FakeCompletions>(), &Lsp::completion_provider);
    e.type("#");
    e.type("+");
    ASSERT_EQ(p->asked.size(), 2u);
    EXPECT_EQ(p->asked[0], (std::pair<std::size_t, std::string>{1, "#"}));
    EXPECT_EQ(p->asked[1], (std::pair<std::size_t, std::string>{2, "#+"}));
    EXPECT_TRUE(e.extras().context_menu.completion_open);
    // Two requests give revision 2, while the item count stays at 1 because the second answer
    // replaces the first instead of adding to it.
    EXPECT_EQ(e.extras().context_menu.completion_revision, 2u);
    EXPECT_EQ(e.extras().context_menu.completion_items.size(), 1u);

    // A movement closes the menu; the next trigger starts a fresh query.
    e.edit([](InputCore& c) { c.move_to_with_affinity(0, false); });
    EXPECT_FALSE(e.extras().context_menu.completion_open);
    // The cursor is at 0, so the text becomes "b#+". The query is just "b" from the new start,
    // which shows that the old start was forgotten with the menu.
    e.type("b");
    EXPECT_EQ(p->asked.back(), (std::pair<std::size_t, std::string>{1, "b"}));
}

TEST(EditorCompletion, AnAnswerForAnUnfocusedEditorIsDropped) {
    Editor e;
    auto p = e.install(std::make_shared<FakeCompletions>(), &Lsp::completion_provider);
    // Must be set before typing, because the fake reads the delay at the moment it is asked.
    p->delay = milliseconds(50);
    e.type("#");
    e.blur();
    // The answer arrives exactly here, after the focus has moved away. Focus is therefore judged
    // on arrival and not just at the time of the request.
    e.t.advance_clock(milliseconds(50));
    EXPECT_FALSE(e.extras().context_menu.completion_open);
    EXPECT_TRUE(e.extras().context_menu.completion_items.empty());
}

TEST(EditorCompletion, AnEmptyAnswerClosesTheMenuAndForgetsTheStart) {
    Editor e;
    auto p = e.install(std::make_shared<FakeCompletions>(), &Lsp::completion_provider);
    e.type("#");
    ASSERT_TRUE(e.extras().context_menu.completion_open);
    // The request for "#" was already answered with one item, so only the one made by "+" comes
    // back empty.
    p->items.clear();
    e.type("+");
    EXPECT_FALSE(e.extras().context_menu.completion_open);
    EXPECT_FALSE(e.extras().context_menu.completion_start.has_value());
}

TEST(EditorCompletion, InsertingAnItemReplacesTheQueryWithoutANewRequest) {
    Editor e;
    auto p = e.install(std::make_shared<FakeCompletions>(), &Lsp::completion_provider);
    e.type("#");
    e.type("+");
    // The range 0 to 2 covers the typed "#+", so the item's label takes its place instead of
    // following it. The inserted text contains trigger characters, yet it must not count as
    // typing, or the log would grow to three.
    e.with([](auto& s, auto& cx) { insert_completion(s, cx, item("#+title"), 0, 2); });
    EXPECT_EQ(e.text(), "#+title");
    EXPECT_EQ(p->asked.size(), 2u);
    EXPECT_FALSE(e.extras().context_menu.completion_start.has_value());
}

TEST(EditorInlineCompletion, AskedOnceAfterTheDebounceOfTheLastTyping) {
    Editor e;
    auto p = e.install(std::make_shared<FakeCompletions>(), &Lsp::completion_provider);
    p->inline_text = "ghost";
    // Not completion triggers: a completion menu would hold the inline completion back.
    e.type("-");
    // The first wait has 100 ms left when "=" is typed. Had it kept running, it would end inside
    // the next step of 299 ms and the count would already be 1 there.
    e.t.advance_clock(milliseconds(200));
    e.type("=");  // restarts the wait
    e.t.advance_clock(milliseconds(299));
    EXPECT_EQ(p->inline_asked, 0);
    // This is 300 ms after "=" and 500 ms after "-", so the debounce counts from the later key.
    e.t.advance_clock(milliseconds(1));
    EXPECT_EQ(p->inline_asked, 1);
    ASSERT_TRUE(e.extras().inline_completion.item);
    EXPECT_EQ(e.extras().inline_completion.item->insert_text, "ghost");

    EXPECT_TRUE(e.with([](auto& s, auto& cx) { return accept_inline_completion(s, cx); }));
    EXPECT_EQ(e.text(), "-=ghost");
    // Accepting uses the suggestion up: a second call finds nothing, returns false and leaves the
    // text alone.
    EXPECT_FALSE(e.with([](auto& s, auto& cx) { return accept_inline_completion(s, cx); }));
}

TEST(EditorInlineCompletion, AMovementDuringTheDebounceCancelsTheRequest) {
    Editor e;
    auto p = e.install(std::make_shared<FakeCompletions>(), &Lsp::completion_provider);
    p->inline_text = "ghost";
    e.type("x");
    e.edit([](InputCore& c) { c.left(); });
    // Well past the 300 ms debounce, so a request that was merely postponed by the movement would
    // have shown up too.
    e.t.advance_clock(milliseconds(500));
    EXPECT_EQ(p->inline_asked, 0);
    EXPECT_FALSE(e.extras().inline_completion.item);
}

TEST(EditorInlineCompletion, AnOpenCompletionMenuHoldsItBack) {
    Editor e;
    auto p = e.install(std::make_shared<FakeCompletions>(), &Lsp::completion_provider);
    p->inline_text = "ghost";
    e.type("x");  // a trigger: the menu opens with an item
    ASSERT_TRUE(e.extras().context_menu.completion_open);
    // The full debounce passes with the menu still open, so the missing request is due to the menu
    // and not to a short wait.
    e.t.advance_clock(milliseconds(300));
    EXPECT_EQ(p->inline_asked, 0);
}

TEST(EditorInlineCompletion, ProgramEditsNeverAsk) {
    Editor e;
    auto p = e.install(std::make_shared<FakeCompletions>(), &Lsp::completion_provider);
    // Goes through the state's edit and not the input method. The same "#" would ask for
    // completions at once if it were typed.
    e.edit([](InputCore& c) { c.insert("#"); });
    e.t.advance_clock(milliseconds(500));
    EXPECT_EQ(p->inline_asked, 0);
    EXPECT_TRUE(p->asked.empty());
}

// ---------------------------------------------------------------- semantic tokens and colours

struct FakeTokens final : SemanticTokenProvider {
    int asked = 0;
    bool fail = false;
    // Tokens refer to these type names by index: 0 is "keyword" and 1 is "type".
    lsp::SemanticTokensLegend legend() const override { return {{"keyword", "type"}, {}}; }
    ProviderTask<lsp::SemanticTokens> semantic_tokens(const Rope&, ByteRange, platform::Window&,
                                                      platform::App& app) override {
        ++asked;
        return answer(app, lsp::SemanticTokens{std::nullopt, {0, 0, 1, 0, 0, 0, 2, 1, 1, 0}}, milliseconds(0), fail);
    }
};

struct FakeColors final : DocumentColorProvider {
    int asked = 0;
    std::size_t count = 1;
    ProviderTask<std::vector<lsp::ColorInformation>> document_colors(const Rope&, platform::Window&,
                                                                     platform::App& app) override {
        ++asked;
        // Repeats one single-character red entry, so the length of the answer can be set freely
        // whatever the text holds.
        std::vector<lsp::ColorInformation> colors(count, lsp::ColorInformation{{{0, 0}, {0, 1}}, {1, 0, 0, 1}});
        return answer(app, colors);
    }
};

TEST(EditorLanguageFeatures, OneRequestAHundredMillisecondsAfterTheLastEdit) {
    Editor e;
    auto tokens = e.install(std::make_shared<FakeTokens>(), &Lsp::semantic_token_provider);
    // Keys land at 0, 50, up to 450 ms, and the loop ends at 500 ms. Each key comes before the 100
    // ms of the previous one are over, so the wait keeps restarting.
    for (int i = 0; i < 10; ++i) {
        e.type("a");
        e.t.advance_clock(milliseconds(50));
    }
    EXPECT_EQ(tokens->asked, 0);
    // Reaches 550 ms, exactly 100 ms after the last key, and the ten edits yield a single request.
    e.t.advance_clock(milliseconds(50));
    EXPECT_EQ(tokens->asked, 1);
    ASSERT_EQ(e.extras().lsp.semantic_tokens.size(), 2u);
    EXPECT_EQ(e.extras().lsp.semantic_tokens[1].type, "type");

    // A failed answer keeps the tokens there are.
    tokens->fail = true;
    e.type("b");
    e.t.advance_clock(milliseconds(100));
    // The count proves that the failing request was really made, so the two tokens checked next
    // have survived an error and not just a missing answer.
    EXPECT_EQ(tokens->asked, 2);
    EXPECT_EQ(e.extras().lsp.semantic_tokens.size(), 2u);

    // A whole-text replacement drops them and cancels the pending request.
    tokens->fail = false;
    e.type("c");
    e.with([](auto& s, auto& cx) { s.set_value("fresh", cx); });
    // Lets the wait begun by "c" run out. The count staying at 2 also shows that the replacement
    // did not schedule a request of its own within that time.
    e.t.advance_clock(milliseconds(100));
    EXPECT_EQ(tokens->asked, 2);
    EXPECT_TRUE(e.extras().lsp.semantic_tokens.empty());
}

TEST(EditorLanguageFeatures, AnInputMethodCompositionRefreshesThemLikeTyping) {
    Editor e;
    auto tokens = e.install(std::make_shared<FakeTokens>(), &Lsp::semantic_token_provider);
    // The scenario's type() delivers committed text only, so marked text needs the handler
    // directly, and the executor must be settled by hand after each call.
    InputStateHandler<EditorMode> ime(e.t.app, *e.state);
    ime.replace_and_mark_text_in_range(std::nullopt, "k", std::nullopt);
    e.t.run_until_parked();
    ime.replace_and_mark_text_in_range(std::nullopt, "ka", std::nullopt);
    e.t.run_until_parked();
    e.t.advance_clock(milliseconds(100));
    // Without a range the second call replaces the marked "k", which gives "ka" and not "kka".
    // Both calls fall within one debounce, hence a single request.
    EXPECT_EQ(e.text(), "ka");
    EXPECT_EQ(tokens->asked, 1);
    ASSERT_EQ(e.extras().lsp.semantic_tokens.size(), 2u);
    // A composition that clears itself is an edit too.
    ime.replace_and_mark_text_in_range(std::nullopt, "", std::nullopt);
    e.t.run_until_parked();
    e.t.advance_clock(milliseconds(100));
    EXPECT_EQ(e.text(), "");
    EXPECT_EQ(tokens->asked, 2);
}

TEST(EditorLanguageFeatures, TooManyColoursAreNotApplied) {
    Editor e;
    auto colors = e.install(std::make_shared<FakeColors>(), &Lsp::document_color_provider);
    // The limit itself is allowed. One colour more discards the whole answer instead of cutting it
    // down to the limit.
    colors->count = max_document_colors + 1;
    e.type("a");
    e.t.advance_clock(milliseconds(100));
    // Shows that the provider was asked, so the empty list below comes from the limit and not from
    // a request that was never sent.
    EXPECT_EQ(colors->asked, 1);
    EXPECT_TRUE(e.extras().lsp.document_colors.empty());
    colors->count = max_document_colors;
    e.type("b");
    e.t.advance_clock(milliseconds(100));
    EXPECT_EQ(e.extras().lsp.document_colors.size(), max_document_colors);
}

// ---------------------------------------------------------------- hover and definitions

struct FakeHover final : HoverProvider {
    int asked = 0;
    ProviderTask<std::optional<lsp::Hover>> hover(const Rope&, std::size_t, platform::Window&,
                                                  platform::App& app) override {
        ++asked;
        // The hover carries no range of its own, so the symbol range seen in the test is that of
        // the word under the pointer.
        return answer(app, std::optional<lsp::Hover>(lsp::Hover{"docs", std::nullopt}));
    }
};

struct FakeDefinitions final : DefinitionProvider {
    std::string uri;
    ProviderTask<std::vector<lsp::LocationLink>> definitions(const Rope&, std::size_t, platform::Window&,
                                                             platform::App& app) override {
        lsp::LocationLink link{std::nullopt, uri, {{0, 6}, {0, 10}}, {{0, 6}, {0, 10}}};
        return answer(app, std::vector<lsp::LocationLink>{link});
    }
};

// The flags are positional: the second is alt and the fourth is command.
const platform::Modifiers none{};
const platform::Modifiers command{false, false, false, true, false};
const platform::Modifiers alt{false, true, false, false, false};

TEST(EditorHover, WaitsOnceThenFollowsThePointerAtOnce) {
    Editor e;
    auto p = e.install(std::make_shared<FakeHover>(), &Lsp::hover_provider);
    e.type("alpha beta");
    e.with([](auto& s, auto& cx) { handle_mouse_move(s, cx, 1, none); });
    // One millisecond short of the 150 ms that the first hover waits.
    e.t.advance_clock(milliseconds(149));
    EXPECT_FALSE(e.extras().hover_popover);
    e.t.advance_clock(milliseconds(1));
    ASSERT_TRUE(e.extras().hover_popover);
    EXPECT_EQ(e.extras().hover_popover->symbol_range, (ByteRange{0, 5}));

    e.with([](auto& s, auto& cx) { handle_mouse_move(s, cx, 3, none); });  // same word: no request
    EXPECT_EQ(p->asked, 1);
    // Offset 7 lies in "beta", bytes 6 to 10. With a popover already showing, the request goes out
    // without the clock moving at all.
    e.with([](auto& s, auto& cx) { handle_mouse_move(s, cx, 7, none); });  // next word: no wait
    EXPECT_EQ(p->asked, 2);
    ASSERT_TRUE(e.extras().hover_popover);
    EXPECT_EQ(e.extras().hover_popover->symbol_range, (ByteRange{6, 10}));

    // The pointer stays on the same word, so it is the alt key alone that closes the popover.
    e.with([](auto& s, auto& cx) { handle_mouse_move(s, cx, 7, alt); });
    EXPECT_FALSE(e.extras().hover_popover);
}

TEST(EditorDefinitions, ALinkFollowedByClickAndByTheAction) {
    Editor e;
    auto p = e.install(std::make_shared<FakeDefinitions>(), &Lsp::definition_provider);
    e.type("alpha beta");
    // No clock step follows: with command held, the link is looked up at once, unlike a hover.
    e.with([](auto& s, auto& cx) { handle_mouse_move(s, cx, 1, command); });
    ASSERT_TRUE(e.extras().hover_definition.shown());
    EXPECT_EQ(e.extras().hover_definition.range, (ByteRange{0, 5}));

    // The click's end is exclusive; alt or no command is no link click.
    EXPECT_FALSE(e.with([](auto& s, auto& cx) { return handle_click_hover_definition(s, cx, 5, command); }));
    EXPECT_FALSE(e.with([](auto& s, auto& cx) { return handle_click_hover_definition(s, cx, 2, none); }));
    EXPECT_FALSE(e.with([](auto& s, auto& cx) {
        return handle_click_hover_definition(s, cx, 2, platform::Modifiers{false, true, false, true, false});
    }));
    // Offset 2 is inside the link's 0 to 5, so the click is consumed and the target "beta" becomes
    // the selection.
    EXPECT_TRUE(e.with([](auto& s, auto& cx) { return handle_click_hover_definition(s, cx, 2, command); }));
    EXPECT_EQ(e.core().selections.active().range(), (ByteRange{6, 10}));

    // A plain move hides the link; the action follows the last one, end included.
    e.with([](auto& s, auto& cx) { handle_mouse_move(s, cx, 1, none); });
    EXPECT_FALSE(e.extras().hover_definition.shown());
    // Besides placing the cursor at the end of "alpha", this drops the selection left by the
    // click. Otherwise the final check could pass without the action doing anything.
    e.edit([](InputCore& c) { c.move_to_with_affinity(5, false); });
    e.with([](auto& s, auto& cx) { go_to_definition_action(s, cx); });
    EXPECT_EQ(e.core().selections.active().range(), (ByteRange{6, 10}));
    (void)p;
}

// Keeps a copy of each target it is offered and answers with `take`, which tells the caller
// whether the opener has dealt with the target itself.
struct RecordingOpener final : DefinitionOpener {
    std::vector<DefinitionTarget> seen;
    bool take = false;
    bool open_definition(const DefinitionTarget& t, platform::Window&, platform::App&) override {
        seen.push_back(t);
        return take;
    }
};

TEST(EditorDefinitions, TargetsOutsideTheBufferNeverMoveTheCursor) {
    Editor e;
    e.type("alpha beta");
    // Typing left the cursor at 10. From 0, a jump to the link's target at 6 would be noticed.
    e.edit([](InputCore& c) { c.move_to_with_affinity(0, false); });
    // The target range is a valid place in this buffer, so only the address decides whether the
    // cursor may move.
    auto go = [&](std::string uri) {
        e.with([&](auto& s, auto& cx) {
            go_to_definition(s, cx, lsp::LocationLink{std::nullopt, uri, {{0, 6}, {0, 10}}, {{0, 6}, {0, 10}}});
        });
    };
    // The scheme is matched without regard to case, and the address is handed on exactly as
    // written.
    go("HTTPS://example.org/doc");
    EXPECT_EQ(e.t.url_opener().opened, std::vector<std::string>{"HTTPS://example.org/doc"});
    // A file address with no opener installed does nothing: it is not sent to the browser and does
    // not move the cursor.
    go("file:///elsewhere.rs");
    EXPECT_EQ(e.t.url_opener().opened.size(), 1u);
    EXPECT_EQ(e.core().cursor(), 0u);

    auto opener = e.install(std::make_shared<RecordingOpener>(), &Lsp::definition_opener);
    opener->take = true;
    go("https://example.org/other");
    ASSERT_EQ(opener->seen.size(), 1u);
    EXPECT_TRUE(opener->seen[0].is_web);
    EXPECT_EQ(e.t.url_opener().opened.size(), 1u);  // the opener took it
}

// ---------------------------------------------------------------- code actions

struct FakeActions final : CodeActionProvider {
    std::string name;
    bool fail = false;
    std::vector<std::string> performed;
    FakeActions(std::string n, bool f) : name(std::move(n)), fail(f) {}
    std::string id() const override { return name; }
    ProviderTask<std::vector<lsp::CodeAction>> code_actions(const platform::AnyEntity&, ByteRange, platform::Window&,
                                                            platform::App& app) override {
        // The 10 ms delay keeps a request in flight until the clock moves, which the cancellation
        // step at the end of the test needs.
        return answer(app, std::vector<lsp::CodeAction>{action("Fix " + name)}, milliseconds(10), fail);
    }
    ProviderTask<void> perform_code_action(const platform::AnyEntity&, const lsp::CodeAction& action, bool,
                                           platform::Window&, platform::App& app) override {
        // Logged during the call itself and not in the returned task, so the order of the log is
        // the order of the calls.
        performed.push_back(action.title);
        return app.spawn([](platform::App&) { return platform::Result<void>(); });
    }
};

TEST(EditorCodeActions, AFailingProviderIsSkippedAndTheChoiceGoesToItsProvider) {
    Editor e;
    auto broken = std::make_shared<FakeActions>("broken", true);
    auto fixer = std::make_shared<FakeActions>("fixer", false);
    // The failing provider comes first, so its error would hide the second one's action if it
    // ended the collection early.
    e.with([&](auto& s, auto&) { s.extras.lsp.code_action_providers = {broken, fixer}; });
    e.type("ab");
    e.with([](auto& s, auto& cx) { toggle_code_actions(s, cx); });
    e.t.advance_clock(milliseconds(20));
    const auto& menu = e.extras().context_menu.code_action_menu;
    ASSERT_TRUE(menu.open);
    ASSERT_EQ(menu.items.size(), 1u);
    EXPECT_EQ(menu.items[0].provider_id, "fixer");
    // Copied because `menu` refers into the live state, and performing the action may change the
    // list that the item sits in.
    CodeActionItem chosen = menu.items[0];
    e.with([&](auto& s, auto& cx) { perform_code_action(s, cx, chosen); });
    EXPECT_EQ(fixer->performed, std::vector<std::string>{"Fix fixer"});
    EXPECT_TRUE(broken->performed.empty());

    // A movement closes the menu and cancels a request still running.
    e.with([](auto& s, auto& cx) { toggle_code_actions(s, cx); });
    e.edit([](InputCore& c) { c.left(); });
    // The 10 ms answers would have arrived by now, so a request that outlived the movement would
    // have opened the menu again.
    e.t.advance_clock(milliseconds(20));
    EXPECT_FALSE(e.extras().context_menu.code_action_menu.open);
}

}  // namespace
}  // namespace editor_requests_test
}  // namespace input
