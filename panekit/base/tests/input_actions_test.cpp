/*
 * Checks that the input actions can be built by name from JSON, compared and cloned, and that the
 * default key bindings lead to the right ones. The registry tests go through the process-wide
 * ActionRegistry, while the keymap test fills the keymap of a fresh TestApp with state::init and
 * then looks keys up through resolve. Expected actions are compared by value with equals, so a
 * failure names the action that the keys really gave.
 */
#include <gtest/gtest.h>

#include "base/actions.hpp"
#include "base/input/actions.hpp"
#include "base/input/key_bindings.hpp"
#include "platform/keymap.hpp"
#include "platform/test_app.hpp"
#include "platform/json.hpp"

namespace input {
namespace input_actions_test {
namespace {

TEST(InputActions, BuildFromAnyJsonExceptEnter) {
    auto& registry = platform::ActionRegistry::instance();
    // Null, an empty object, an object with an unknown key and a bare number must all build the
    // same action, since MoveLeft carries no data to read.
    for (const platform::json::Value& data :
         {platform::json::Value(nullptr), platform::json::Value::object(),
          platform::json::Value({{"anything", 1}}), platform::json::Value(3)}) {
        auto built = registry.build("input::MoveLeft", data);
        ASSERT_TRUE(built) << data.dump();
        EXPECT_TRUE((*built)->equals(MoveLeft{}));
    }
    auto enter = registry.build("input::Enter", platform::json::Value::object());
    // Enter has state that JSON is not allowed to supply, so even an empty object must give an
    // error instead of a default Enter.
    ASSERT_FALSE(enter);
    EXPECT_EQ(enter.error().message(), "input::Enter cannot be built from JSON");

    std::size_t registered = 0;
    // rfind with position 0 can match only at the start of the name, so this is a prefix test; the
    // bool adds 0 or 1 to the count. Registering or removing an input action means changing the 45
    // below.
    for (const std::string& name : registry.names()) registered += name.rfind("input::", 0) == 0;
    EXPECT_EQ(registered, 45u);
}

TEST(InputActions, EnterEqualityAndPrimary) {
    EXPECT_TRUE(Enter(false, true).equals(Enter(false, true)));
    EXPECT_FALSE(Enter(false, true).equals(Enter(false, false)));
    EXPECT_FALSE(Enter(false, false).equals(ui::Confirm(false)));
    EXPECT_FALSE(MoveLeft{}.equals(MoveRight{}));
    EXPECT_TRUE(Enter::is_primary(Enter(false, false)));
    EXPECT_TRUE(Enter::is_primary(Enter(false, true)));
    EXPECT_FALSE(Enter::is_primary(Enter(true, false)));
    EXPECT_FALSE(Enter::is_primary(ui::Confirm(false)));
    auto clone = Enter(true, false).boxed_clone();
    EXPECT_TRUE(clone->equals(Enter(true, false)));
    EXPECT_EQ(clone->name(), "input::Enter");
}

// Gives the action of the first binding that matches the keys in an "Input" context. Null stands
// for both unparsable text and no match. The caller does not own the returned action and must not
// delete it.
const platform::Action* resolve(platform::App& app, const char* keys) {
    auto strokes = platform::parse_keystrokes(keys);
    auto ctx = platform::KeyContext::parse("Input");
    if (!strokes || !ctx) return nullptr;
    platform::KeyMatch m = app.keymap().match(*strokes, {*ctx});
    return m.bindings.empty() ? nullptr : m.bindings.front()->action.get();
}

TEST(InputKeyBindings, ResolveInTheInputContext) {
    platform::TestApp t;
    state::init(t.app);
    const auto& all = t.app.keymap().bindings();
    ASSERT_EQ(all.size(), 66u);  // the table and the Linux editing keys
    // Every binding must be limited to the input: its context holds for "Input" and fails for an
    // empty context stack.
    for (const auto& b : all) {
        ASSERT_TRUE(b.context);
        EXPECT_TRUE(b.context->eval({*platform::KeyContext::parse("Input")}));
        EXPECT_FALSE(b.context->eval({}));
    }
    struct Row {
        const char* keys;
        const platform::Action& expected;
    };
    // The arguments are (secondary, shift). Row keeps only references, so the expected actions are
    // named locals that outlive the loop.
    const Enter plain(false, false), shifted(false, true), secondary(true, false);
    const MoveHome home;
    const MoveEnd end;
    const SelectToStartOfLine select_start;
    const SelectToEndOfLine select_end;
    const MoveToStart to_start;
    const SelectToEnd select_to_end;
    const MoveToPreviousWord word_back;
    const SelectToNextWordEnd select_word_forward;
    const DeleteToPreviousWordStart delete_word_back;
    const DeleteToNextWordEnd delete_word_forward;
    const Paste paste;
    const Copy copy;
    const Cut cut;
    const AddCursorAbove cursor_above;
    const Replace replace;
    for (const Row& r : std::initializer_list<Row>{
             {"enter", plain},
             {"shift-enter", shifted},
             {"secondary-enter", secondary},
             {"cmd-enter", secondary},  // "secondary" is the command key
             {"home", home},
             {"ctrl-a", home},
             {"cmd-left", home},
             {"end", end},
             {"ctrl-e", end},
             {"cmd-right", end},
             {"shift-home", select_start},
             {"ctrl-shift-a", select_start},
             {"shift-cmd-left", select_start},
             {"shift-end", select_end},
             {"ctrl-shift-e", select_end},
             {"cmd-shift-right", select_end},
             // The keys every Linux text field has.
             {"ctrl-home", to_start},
             {"ctrl-shift-end", select_to_end},
             {"ctrl-left", word_back},
             {"ctrl-shift-right", select_word_forward},
             {"ctrl-backspace", delete_word_back},
             {"ctrl-delete", delete_word_forward},
             {"shift-insert", paste},
             {"ctrl-insert", copy},
             {"shift-delete", cut},
             {"ctrl-shift-up", cursor_above},
             {"alt-%", replace},
         }) {
        const platform::Action* got = resolve(t.app, r.keys);
        // Stops before the dereference below when the keys match nothing.
        ASSERT_TRUE(got) << r.keys;
        EXPECT_TRUE(got->equals(r.expected)) << r.keys << " gave " << got->name();
    }
    // No binding builds the (secondary, shift) enter.
    for (const auto& b : all) {
        // The cast picks out the Enter bindings and gives null for other action types.
        if (auto* e = dynamic_cast<const Enter*>(b.action.get())) {
            EXPECT_FALSE(e->secondary && e->shift);
        }
    }
    // The shared selection commands, not input ones.
    EXPECT_TRUE(resolve(t.app, "shift-left")->equals(ui::SelectLeft{}));
    EXPECT_TRUE(resolve(t.app, "shift-down")->equals(ui::SelectDown{}));
    // Actions no default key reaches.
    const GoToDefinition go;
    const MoveToStartOfLine line_start;
    const MoveToEndOfLine line_end;
    // The casts give the list one element type; three different pointer types could not be deduced
    // together.
    for (const platform::Action* a : {static_cast<const platform::Action*>(&go), static_cast<const platform::Action*>(&line_start),
                                      static_cast<const platform::Action*>(&line_end)}) {
        EXPECT_TRUE(t.app.keymap().bindings_for_action(*a).empty()) << a->name();
    }
}

}  // namespace
}  // namespace input_actions_test
}  // namespace input
