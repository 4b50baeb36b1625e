/*
 * Exercises the way from a key press to an action handler: building actions by name, parsing
 * keystrokes and context predicates, then resolving bindings in a live window. The keyboard tests
 * share a fixture whose handlers write to a log, and they compare that log after simulated keys.
 * Bindings have to be in the keymap before the keys are pressed. A chord's pending keys live in
 * the window, so they carry over from one simulated press to the next.
 */
#include <gtest/gtest.h>

#include "platform/action_registration.hpp"
#include "platform/div.hpp"
#include "platform/front_interceptor.hpp"
#include "platform/keymap.hpp"
#include "platform/test_app.hpp"
#include "platform/json.hpp"

using namespace platform;
using namespace std::chrono_literals;

namespace test_actions {
struct MoveLeft : UnitAction<MoveLeft> {
    static constexpr const char* action_name = "test::MoveLeft";
};
struct Undo : UnitAction<Undo> {
    static constexpr const char* action_name = "test::Undo";
};
struct Export : UnitAction<Export> {
    static constexpr const char* action_name = "test::Export";
};
// Has a field but no from_json, which is why the registry refuses to build it from data. The
// defaulted comparison makes `secondary` part of equality.
struct Confirm : DataAction<Confirm> {
    static constexpr const char* action_name = "test::Confirm";
    bool secondary = false;
    bool operator==(const Confirm&) const = default;
};
struct Insert : DataAction<Insert> {
    static constexpr const char* action_name = "test::Insert";
    std::string text;
    bool operator==(const Insert&) const = default;
    static Result<Insert> from_json(const json::Value& v) {
        // The order matters: the key is looked up only in an object, and its type is read only
        // once the key is known to exist. A bare number such as 1 fails at the first check.
        if (!v.is_object() || !v.contains("text") || !v["text"].is_string()) return Error("expected {\"text\": string}");
        Insert i;
        i.text = v["text"].get<std::string>();
        return i;
    }
};
// Registration ties each type to its action_name, which is how ActionRegistry::build finds it from
// a string.
PLATFORM_REGISTER_ACTION(MoveLeft);
PLATFORM_REGISTER_ACTION(Undo);
PLATFORM_REGISTER_ACTION(Export);
PLATFORM_REGISTER_ACTION(Confirm);
PLATFORM_REGISTER_ACTION(Insert);
}  // namespace test_actions

using namespace test_actions;

TEST(Actions, BuildFromJson) {
    auto& reg = ActionRegistry::instance();
    // An action without data accepts whatever JSON comes with its name, be it null, a number or an
    // object, and the result is equal each time.
    for (auto data : {json::Value(nullptr), json::Value(3), json::Value::parse(R"({"any": 1})")}) {
        auto a = reg.build("test::MoveLeft", data);
        ASSERT_TRUE(a.ok());
        EXPECT_TRUE((*a)->equals(MoveLeft{}));
    }
    auto refused = reg.build("test::Confirm", nullptr);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "test::Confirm cannot be built from JSON");
    auto ins = reg.build("test::Insert", json::Value::parse(R"({"text": "x"})"));
    ASSERT_TRUE(ins.ok());
    Insert expected;
    expected.text = "x";
    EXPECT_TRUE((*ins)->equals(expected));
    EXPECT_FALSE(reg.build("test::Insert", json::Value(1)).ok());
    EXPECT_FALSE(reg.build("test::Nothing").ok());
    // The clone is compared by value through the base interface, so `text` has to survive the
    // copy.
    auto clone = (*ins)->boxed_clone();
    EXPECT_TRUE(clone->equals(**ins));
    Confirm c1, c2;
    c2.secondary = true;
    EXPECT_FALSE(c1.equals(c2));
    // Comparing with another action type is allowed and gives false.
    EXPECT_FALSE(c1.equals(MoveLeft{}));
}

TEST(Keystrokes, Parse) {
    struct Case {
        // Input as a person may write it. The canonical text puts modifiers in one fixed order, so
        // "shift-cmd-right" and "cmd-shift-down" come out as "shift-end" and "ctrl-shift-end".
        const char* text;
        const char* canonical;
        // The character the key types, or nullopt for keys that type none. Space types " " alone
        // but nothing together with ctrl and alt.
        std::optional<std::string> key_char;
    };
    // "cmd" usually becomes ctrl-alt, but with arrows, backspace and delete it turns into the
    // matching editing key: "cmd-left" is "home" and "cmd-up" is "ctrl-home". In "ctrl--" the last
    // dash is the key itself.
    for (auto c : std::vector<Case>{{"ctrl-c", "ctrl-c", "c"},
                                    {"D", "shift-d", "D"},
                                    {"shift-d", "shift-d", "D"},
                                    {"^", "^", "^"},
                                    // The command modifier as Linux reads it.
                                    {"cmd-s", "ctrl-alt-s", "s"},
                                    {"cmd-shift-s", "ctrl-alt-shift-s", "S"},
                                    {"ctrl-cmd-space", "ctrl-alt-space", std::nullopt},
                                    {"secondary-enter", "ctrl-alt-enter", std::nullopt},
                                    {"platform-shift-z", "ctrl-alt-shift-z", "Z"},
                                    {"cmd-left", "home", std::nullopt},
                                    {"shift-cmd-right", "shift-end", std::nullopt},
                                    {"cmd-up", "ctrl-home", std::nullopt},
                                    {"cmd-shift-down", "ctrl-shift-end", std::nullopt},
                                    {"cmd-alt-up", "ctrl-shift-up", std::nullopt},
                                    {"cmd-backspace", "ctrl-shift-backspace", std::nullopt},
                                    {"cmd-delete", "ctrl-shift-delete", std::nullopt},
                                    {"super-s", "super-s", "s"},
                                    {"win-1", "super-1", "1"},
                                    {"alt-shift-,", "alt-shift-,", ","},
                                    {"ctrl--", "ctrl--", "-"},
                                    {"fn-f5", "fn-f5", std::nullopt},
                                    {"space", "space", " "}}) {
        auto k = Keystroke::parse(c.text);
        ASSERT_TRUE(k.ok()) << c.text;
        EXPECT_EQ(k->to_string(), c.canonical) << c.text;
        EXPECT_EQ(k->key_char, c.key_char) << c.text;
    }
    // In turn: no text, a modifier without a key, an unknown modifier and an unknown key name.
    for (auto bad : {"", "ctrl-", "hyper-a", "ctrl-foo"}) EXPECT_FALSE(Keystroke::parse(bad).ok()) << bad;
    auto chord = parse_keystrokes("ctrl-c ctrl-x D");
    ASSERT_TRUE(chord.ok());
    EXPECT_EQ(keystrokes_to_string(*chord), "ctrl-c ctrl-x shift-d");
}

TEST(KeyContexts, Predicates) {
    // Contexts are listed from the outermost to the innermost. The result of parse is dereferenced
    // unchecked, so each part has to be valid.
    auto path = [](std::vector<const char*> parts) {
        std::vector<KeyContext> out;
        for (auto p : parts) out.push_back(*KeyContext::parse(p));
        return out;
    };
    struct Case {
        const char* predicate;
        std::vector<const char*> path;
        // Counts contexts from the outside up to the deepest one where the predicate holds, with 0
        // for no match. On Workspace, Input the predicate "Workspace" gives 1, and so does
        // "!Input", because it holds at Workspace and fails one level further in.
        std::size_t depth;
    };
    for (auto c : std::vector<Case>{{"Input", {"Workspace", "Input"}, 2},
                                    {"Workspace", {"Workspace", "Input"}, 1},
                                    {"Workspace > Input", {"Workspace", "Input"}, 2},
                                    {"Editor > Input", {"Workspace", "Input"}, 0},
                                    {"Input && mode == full", {"Input mode=full"}, 1},
                                    {"Input && mode != full", {"Input mode=full"}, 0},
                                    {"!Input", {"Workspace", "Input"}, 1},
                                    {"(Menu || Input) && !Editor", {"Workspace", "Input"}, 2}}) {
        auto p = ContextPredicate::parse(c.predicate);
        ASSERT_TRUE(p.ok()) << c.predicate;
        EXPECT_EQ(p->match_depth(path(c.path)), c.depth) << c.predicate;
    }
    // A dangling operator and an unclosed parenthesis are errors, not partial predicates.
    EXPECT_FALSE(ContextPredicate::parse("Input &&").ok());
    EXPECT_FALSE(ContextPredicate::parse("(Input").ok());
}

namespace {

// A window of nested key contexts "Workspace" > "Pane" > "Input" (focused),
// each recording the actions it handles.
struct Fixture {
    // Member order counts: `input` is made from t.app, so `t` comes first, and `window` comes last
    // so that it is destroyed before both.
    TestApp t;
    std::vector<std::string> log;
    FocusHandle input{t.app};
    bool input_propagates = false;
    std::unique_ptr<Window> window;

    Fixture() {
        // The render closure and the handlers hold `this`, so a Fixture must stay where it was
        // built. Undo and MoveLeft have handlers at Input and Workspace, Export only at Workspace
        // and Insert nowhere; the log prefix thus shows which level took an action.
        window = t.open_window([this](Window&, App&) -> AnyElement {
            return div()
                .key_context("Workspace")
                .on_action<MoveLeft>([this](const MoveLeft&, Window&, App&) { log.push_back("workspace:MoveLeft"); })
                .on_action<Export>([this](const Export&, Window&, App&) { log.push_back("workspace:Export"); })
                .on_action<Undo>([this](const Undo&, Window&, App&) { log.push_back("workspace:Undo"); })
                .child(div()
                           .key_context("Pane")
                           .child(div()
                                      .key_context("Input")
                                      .track_focus(input)
                                      .on_action<MoveLeft>([this](const MoveLeft&, Window&, App& app) {
                                          log.push_back("input:MoveLeft");
                                          // A handler that has run ends the dispatch unless it
                                          // asks for it to go on. The flag is read at that moment,
                                          // so a test may set it after the window is built.
                                          if (input_propagates) app.propagate();
                                      })
                                      .on_action<Undo>([this](const Undo&, Window&, App&) { log.push_back("input:Undo"); })));
        });
        // Focus puts the Input element at the end of the dispatch path. Without it the bindings
        // for "Input" would have no such context to match.
        input.focus(*window);
        t.run_until_parked();
    }
    // Without a context the binding applies wherever the focus is. The result of make is
    // dereferenced unchecked, so `keys` and `ctx` must parse. The order of calls matters, since a
    // later binding wins a tie.
    void bind(const char* keys, const Action& a, std::optional<std::string_view> ctx) {
        t.app.keymap().add(*KeyBinding::make(keys, a, ctx));
    }
    std::vector<std::string> press(const char* keys) {
        // Clears the log but not the window's pending keys, so a chord can be spread over two
        // calls while the result covers only the latest one.
        log.clear();
        window->simulate_keystrokes(keys);
        return log;
    }
};

}  // namespace

TEST(KeyBindings, ResolutionTable) {
    struct Case {
        const char* name;
        std::function<void(Fixture&)> setup;
        const char* keys;
        std::vector<std::string> expected;
    };
    std::vector<Case> cases{
        {"global binding reaches the focused handler first",
         [](Fixture& f) { f.bind("left", MoveLeft{}, std::nullopt); }, "left", {"input:MoveLeft"}},
        {"propagate passes on to the next handler",
         [](Fixture& f) {
             f.bind("left", MoveLeft{}, std::nullopt);
             f.input_propagates = true;
         },
         "left", {"input:MoveLeft", "workspace:MoveLeft"}},
        {"the deeper context wins",
         [](Fixture& f) {
             // On the path Workspace, Pane, Input the first binding matches at depth 3 and the
             // second at depth 1, so Export wins although it was added earlier. Its handler sits
             // at Workspace, which shows that a binding's context and its handler's place are
             // independent.
             f.bind("ctrl-z", Export{}, "Input");
             f.bind("ctrl-z", Undo{}, "Workspace");
         },
         "ctrl-z", {"workspace:Export"}},
        {"at equal depth the later binding wins",
         [](Fixture& f) {
             // Both match at depth 3, so the order of adding decides and Export, added last, wins.
             f.bind("ctrl-z", Undo{}, "Input");
             f.bind("ctrl-z", Export{}, "Input");
         },
         "ctrl-z", {"workspace:Export"}},
        {"a context not on the path does not match",
         [](Fixture& f) { f.bind("ctrl-z", Undo{}, "Editor"); }, "ctrl-z", {}},
        {"a chord dispatches after its last keystroke",
         [](Fixture& f) { f.bind("ctrl-c ctrl-x D", Export{}, std::nullopt); }, "ctrl-c ctrl-x D", {"workspace:Export"}},
        {"shifted symbols in a chord",
         [](Fixture& f) { f.bind("ctrl-c ^", Undo{}, std::nullopt); }, "ctrl-c ^", {"input:Undo"}},
        {"a broken chord runs nothing of the chord",
         [](Fixture& f) {
             // ctrl-c has no binding of its own, so when left fails to continue the chord it is
             // dropped, and left is then looked up afresh.
             f.bind("ctrl-c ctrl-x", Export{}, std::nullopt);
             f.bind("left", MoveLeft{}, std::nullopt);
         },
         "ctrl-c left", {"input:MoveLeft"}},
        {"a key that does not continue a chord runs the shorter chord, then itself",
         [](Fixture& f) {
             // After "ctrl-c /" the window still waits, as p could follow. Left settles it: the
             // two-key binding runs first, then left's own, and the log keeps that order.
             f.bind("ctrl-c /", Undo{}, std::nullopt);
             f.bind("ctrl-c / p", Export{}, std::nullopt);
             f.bind("left", MoveLeft{}, std::nullopt);
         },
         "ctrl-c / left", {"input:Undo", "input:MoveLeft"}},
        {"a disabling binding ends the search",
         [](Fixture& f) {
             // The disabling entry matches at Input and is met before the global Undo, and the
             // search does not go on past it.
             f.bind("ctrl-z", Undo{}, std::nullopt);
             f.t.app.keymap().add(*KeyBinding::disabled("ctrl-z", "Input"));
         },
         "ctrl-z", {}},
        {"a disabling binding in a shallower context does not hide a deeper one",
         [](Fixture& f) {
             // The same pair turned round: Undo is found first at Input, so the shallower
             // disabling entry is not reached, though it was added later.
             f.bind("ctrl-z", Undo{}, "Input");
             f.t.app.keymap().add(*KeyBinding::disabled("ctrl-z", "Workspace"));
         },
         "ctrl-z", {"input:Undo"}},
        {"an unhandled action falls through to the next binding",
         [](Fixture& f) {
             // Insert is tried first because it matches deeper, but it finds no handler. Undo is
             // next, and its action still starts at the focused element, hence "input:Undo" from a
             // binding made for Workspace.
             f.bind("ctrl-e", Undo{}, "Workspace");
             f.bind("ctrl-e", Insert{}, "Input");  // nobody handles Insert
         },
         "ctrl-e", {"input:Undo"}},
        {"a letter without shift never takes the shifted binding",
         [](Fixture& f) {
             // The two read as ctrl-alt-z and ctrl-alt-shift-z. Were shift ignored, Export would
             // win as the later binding at equal depth, so this order of adding is what gives the
             // case its force.
             f.bind("cmd-z", Undo{}, "Input");
             f.bind("cmd-shift-z", Export{}, "Input");
         },
         "cmd-z", {"input:Undo"}},
        {"removing all bindings",
         [](Fixture& f) {
             f.bind("left", MoveLeft{}, std::nullopt);
             f.t.app.keymap().clear();
         },
         "left", {}},
    };
    for (auto& c : cases) {
        // A new fixture for each case keeps bindings and pending keys from leaking into the next
        // one.
        Fixture f;
        c.setup(f);
        EXPECT_EQ(f.press(c.keys), c.expected) << c.name;
    }
}

TEST(KeyBindings, PendingChordIsObservable) {
    Fixture f;
    f.bind("ctrl-c ctrl-x", Export{}, std::nullopt);
    int changes = 0;
    // The observer lasts as long as `sub`, so the subscription has to be kept in a variable.
    auto sub = f.window->observe_pending_input([&](Window&, App&) { ++changes; });
    f.press("ctrl-c");
    EXPECT_EQ(keystrokes_to_string(f.window->pending_keystrokes()), "ctrl-c");
    EXPECT_EQ(changes, 1);
    // Completes the chord begun by the earlier press. Emptying the pending keys is the second
    // change the observer counts.
    EXPECT_EQ(f.press("ctrl-x"), std::vector<std::string>{"workspace:Export"});
    EXPECT_TRUE(f.window->pending_keystrokes().empty());
    EXPECT_EQ(changes, 2);
}

TEST(KeyBindings, ShorterBindingRunsWhenTheChordBreaksOff) {
    Fixture f;
    f.bind("ctrl-c", Undo{}, std::nullopt);
    f.bind("ctrl-c ctrl-x", Export{}, std::nullopt);
    // The binding of ctrl-c alone is held back because ctrl-x could still follow.
    EXPECT_EQ(f.press("ctrl-c"), std::vector<std::string>{});
    // Left is unbound here, so only the delayed Undo shows in the log.
    EXPECT_EQ(f.press("left"), std::vector<std::string>{"input:Undo"});
}

// Keys bound on their own and as the start of a chord: a pause or Return runs
// their own binding (Return is taken by it), a chord without its own binding
// waits, and the key that completes the chord in time runs the chord.
TEST(KeyBindings, ABoundChordStartEndsByAPauseOrReturn) {
    struct Case {
        const char* name;
        // Whether ctrl-c also has a binding of its own, which decides if a pause can end the wait.
        bool prefix_bound;
        const char* keys;
        Duration pause;
        std::vector<std::string> expected;
        bool still_pending;
    };
    // The pauses lie one millisecond either side of Window::chord_timeout and are derived from it,
    // so the table still holds if that constant changes.
    const std::vector<Case> cases = {
        {"a pause runs the start's own binding", true, "ctrl-c", Window::chord_timeout + 1ms, {"input:Undo"}, false},
        {"before the pause it still waits", true, "ctrl-c", Window::chord_timeout - 1ms, {}, true},
        {"Return confirms the start and is taken", true, "ctrl-c enter", 0ms, {"input:Undo"}, false},
        {"the completed chord runs the chord only", true, "ctrl-c ctrl-x", Window::chord_timeout + 1ms,
         {"workspace:Export"}, false},
        {"an unbound start waits for ever", false, "ctrl-c", Window::chord_timeout * 5, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        if (c.prefix_bound) f.bind("ctrl-c", Undo{}, std::nullopt);
        f.bind("ctrl-c ctrl-x", Export{}, std::nullopt);
        // Return has a binding of its own so that a leak would show: if it were not taken by the
        // pending start, "input:MoveLeft" would follow "input:Undo" in the log.
        f.bind("enter", MoveLeft{}, std::nullopt);
        f.log.clear();
        f.window->simulate_keystrokes(c.keys);
        // The clock has to move before the queued work runs, or the timeout would not yet be due.
        // The log is read after both, which press() could not do as it returns at once.
        f.t.advance_clock(c.pause);
        f.t.run_until_parked();
        EXPECT_EQ(f.log, c.expected);
        EXPECT_EQ(f.window->pending_keystrokes().empty(), !c.still_pending);
    }
}

TEST(KeyBindings, InterceptorRunsFirstAndCanStop) {
    Fixture f;
    f.bind("left", MoveLeft{}, std::nullopt);
    std::vector<std::string> seen;
    auto sub = f.t.app.intercept_keystrokes([&](const Keystroke& k, Window&) {
        seen.push_back(k.to_string());
        // Returning true takes the key, so its binding does not run; false would pass it on.
        return k.key == "left";
    });
    EXPECT_EQ(f.press("left"), std::vector<std::string>{});
    EXPECT_EQ(seen, std::vector<std::string>{"left"});
    // Ends the interception, after which the same key reaches its binding again.
    sub.reset();
    EXPECT_EQ(f.press("left"), std::vector<std::string>{"input:MoveLeft"});
}

TEST(KeyBindings, FrontInterceptorRunsBeforeInterceptorsAndPendingChords) {
    Fixture f;
    f.bind("ctrl-x ctrl-c", Export{}, std::nullopt);
    f.bind("left", MoveLeft{}, std::nullopt);
    std::vector<std::string> seen;
    auto ordinary = f.t.app.intercept_keystrokes([&](const Keystroke& k, Window&) {
        seen.push_back("ordinary:" + k.to_string());
        return false;
    });
    // Captured by reference, so one front interceptor can switch from taking keys to passing them
    // on without being registered again.
    bool taking = true;
    auto front = intercept_keystrokes_in_front(f.t.app, [&](const Keystroke& k, Window&) {
        seen.push_back("front:" + k.to_string());
        return taking;
    });
    // Taken in front: no interceptor, chord or binding sees the keys.
    EXPECT_EQ(f.press("ctrl-x ctrl-c left"), std::vector<std::string>{});
    EXPECT_EQ(seen, (std::vector<std::string>{"front:ctrl-x", "front:ctrl-c", "front:left"}));
    EXPECT_TRUE(f.window->pending_keystrokes().empty());

    // Passed on: the ordinary path runs as before.
    seen.clear();
    taking = false;
    EXPECT_EQ(f.press("ctrl-x ctrl-c"), std::vector<std::string>{"workspace:Export"});
    // The order holds key by key, and the key that completes the chord passes through both
    // interceptors as well.
    EXPECT_EQ(seen, (std::vector<std::string>{"front:ctrl-x", "ordinary:ctrl-x", "front:ctrl-c", "ordinary:ctrl-c"}));

    // The newest front interceptor goes first; a dropped one sees nothing.
    seen.clear();
    auto newer = intercept_keystrokes_in_front(f.t.app, [&](const Keystroke&, Window&) {
        seen.push_back("newer");
        // Takes the key, so neither the older front interceptor nor the ordinary one records
        // anything.
        return true;
    });
    f.press("left");
    EXPECT_EQ(seen, std::vector<std::string>{"newer"});
    seen.clear();
    // With both front subscriptions dropped, left goes to the ordinary interceptor, which returns
    // false, and then to its binding.
    newer.reset();
    front.reset();
    EXPECT_EQ(f.press("left"), std::vector<std::string>{"input:MoveLeft"});
    EXPECT_EQ(seen, std::vector<std::string>{"ordinary:left"});
}

TEST(KeyBindings, FrontInterceptorSubscriptionOutlivesTheApp) {
    // Declared outside the inner scope so that it is still held when the TestApp is destroyed.
    Subscription sub;
    {
        TestApp t;
        sub = intercept_keystrokes_in_front(t.app, [](const Keystroke&, Window&) { return true; });
    }
    sub.reset();  // must not touch the gone application
}

TEST(KeyBindings, BindingsOfAnActionAndAppHandlers) {
    Fixture f;
    f.bind("ctrl-z", Undo{}, std::nullopt);
    f.bind("cmd-z", Undo{}, "Input");
    auto bs = f.t.app.keymap().bindings_for_action(Undo{});
    ASSERT_EQ(bs.size(), 2u);
    // The first entry is the binding added last, for Input, with its "cmd-" written out as
    // "ctrl-alt-".
    EXPECT_EQ(keystrokes_to_string(bs[0]->keystrokes), "ctrl-alt-z");

    int app_level = 0;
    auto sub = f.t.app.on_action<Insert>([&](const Insert&, App&) { ++app_level; });
    // No element handles Insert, so the handler registered on the application is what makes this
    // return true.
    EXPECT_TRUE(f.t.app.dispatch_action(Insert{}));
    EXPECT_EQ(app_level, 1);
    f.input.focus(*f.window);
    // Dispatches without a key or binding: the action starts at the focused element, and Input's
    // handler stops it before Workspace.
    EXPECT_TRUE(f.window->dispatch_action(MoveLeft{}));
    EXPECT_EQ(f.log, std::vector<std::string>{"input:MoveLeft"});
}
