/*
 * Builds the table that ties key texts to input actions and registers it with the application's
 * keymap. Each row pairs a key text with an action object; init turns the rows one by one into
 * bindings for the "Input" context. They are collected first and handed to the keymap in one call
 * at the end, so a key text that cannot be parsed stops the program before any of this table is
 * registered.
 */
#include "base/input/key_bindings.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/actions.hpp"
#include "base/input/actions.hpp"
#include "platform/app.hpp"
#include "platform/keymap.hpp"

namespace input::state {

namespace {

// One table entry. The action sits behind a shared pointer because a vector built from a braced
// list copies its elements, which a unique pointer would not allow. The key text is a bare
// pointer, so it must outlive the table; the string literals used here do.
struct Row {
    const char* keys;
    std::shared_ptr<const platform::Action> action;
};

// Lets rows of different action types share one table: the concrete action is copied to the heap
// and then held through its base type.
template <class A>
Row row(const char* keys, A action) {
    return {keys, std::make_shared<A>(action)};
}

}  // namespace

// Registers the same set on every platform, so cmd and ctrl variants stand side by side. Several
// keys may lead to one action: home, ctrl-a and cmd-left all give MoveHome.
void init(platform::App& app) {
    // A new default key needs just a new row here. Of the two Enter flags, the first is set for
    // secondary-enter and the second for shift-enter.
    const std::vector<Row> table = {
        row("backspace", Backspace{}),
        row("shift-backspace", Backspace{}),
        row("ctrl-backspace", DeleteToPreviousWordStart{}),
        row("delete", Delete{}),
        row("shift-delete", Cut{}),
        row("cmd-backspace", DeleteToBeginningOfLine{}),
        row("cmd-delete", DeleteToEndOfLine{}),
        row("alt-backspace", DeleteToPreviousWordStart{}),
        row("alt-delete", DeleteToNextWordEnd{}),
        row("enter", Enter{false, false}),
        row("shift-enter", Enter{false, true}),
        row("secondary-enter", Enter{true, false}),
        row("escape", Escape{}),
        row("up", MoveUp{}),
        row("down", MoveDown{}),
        row("left", MoveLeft{}),
        row("right", MoveRight{}),
        row("pageup", MovePageUp{}),
        row("pagedown", MovePageDown{}),
        row("tab", IndentInline{}),
        row("shift-tab", OutdentInline{}),
        row("cmd-]", Indent{}),
        row("cmd-[", Outdent{}),
        row("shift-left", ui::SelectLeft{}),
        row("shift-right", ui::SelectRight{}),
        row("shift-up", ui::SelectUp{}),
        row("shift-down", ui::SelectDown{}),
        row("cmd-alt-up", AddCursorAbove{}),
        row("cmd-alt-down", AddCursorBelow{}),
        row("home", MoveHome{}),
        row("end", MoveEnd{}),
        row("shift-home", SelectToStartOfLine{}),
        row("shift-end", SelectToEndOfLine{}),
        row("ctrl-shift-a", SelectToStartOfLine{}),
        row("ctrl-shift-e", SelectToEndOfLine{}),
        row("shift-cmd-left", SelectToStartOfLine{}),
        row("shift-cmd-right", SelectToEndOfLine{}),
        row("alt-shift-left", SelectToPreviousWordStart{}),
        row("alt-shift-right", SelectToNextWordEnd{}),
        row("ctrl-cmd-space", ShowCharacterPalette{}),
        row("cmd-a", SelectAll{}),
        row("cmd-c", Copy{}),
        row("cmd-x", Cut{}),
        row("cmd-v", Paste{}),
        row("ctrl-a", MoveHome{}),
        row("cmd-left", MoveHome{}),
        row("ctrl-e", MoveEnd{}),
        row("cmd-right", MoveEnd{}),
        row("cmd-z", Undo{}),
        row("cmd-shift-z", Redo{}),
        row("cmd-up", MoveToStart{}),
        row("cmd-down", MoveToEnd{}),
        row("alt-left", MoveToPreviousWord{}),
        row("alt-right", MoveToNextWord{}),
        row("cmd-shift-up", SelectToStart{}),
        row("cmd-shift-down", SelectToEnd{}),
        row("cmd-.", ToggleCodeActions{}),
        row("cmd-f", Search{}),
        row("alt-%", Replace{}),
        // The keys every Linux text field has.
        row("ctrl-delete", DeleteToNextWordEnd{}),
        row("ctrl-left", MoveToPreviousWord{}),
        row("ctrl-right", MoveToNextWord{}),
        row("ctrl-shift-left", SelectToPreviousWordStart{}),
        row("ctrl-shift-right", SelectToNextWordEnd{}),
        row("shift-insert", Paste{}),
        row("ctrl-insert", Copy{}),
    };
    std::vector<platform::KeyBinding> bindings;
    bindings.reserve(table.size());
    for (const Row& r : table) {
        // The action is passed by reference to its base type, so the table must stay alive while
        // the bindings are made.
        auto b = platform::KeyBinding::make(r.keys, *r.action, "Input");
        // Fixed texts: a failure is a programming error.
        if (!b) {
            std::fprintf(stderr, "bad built-in key binding %s: %s\n", r.keys, b.error().message().c_str());
            std::abort();
        }
        bindings.push_back(std::move(b).value());
    }
    // Reached only when each row has parsed, so the keymap gets the full table or nothing.
    app.keymap().add(std::move(bindings));
}

}  // namespace input::state
