/*
 * Declares one type per keyboard command, so that a key binding and the input handling it share a
 * C++ type and a text name. The commands without data come from a single list macro, expanded
 * below with a helper that writes a struct and its registration for each entry. The list macro
 * stays defined after the header so that it can be expanded again with another helper, while the
 * helper is undefined at once. Enter is written by hand because it carries two flags, and code
 * that receives an action of unknown type can ask it whether that action is a primary enter.
 */
#pragma once
// The keyboard commands of every text input, as the key map names them
// ("input::MoveLeft"). Each registers itself at program start so a keymap file
// may bind it. Only `Enter` carries data, and it cannot be built from JSON:
// enter actions come from the built-in bindings alone.

#include "platform/action.hpp"

namespace input {

// The unit actions, in one list: declared and registered here, their
// registration defined once in src/input/base/actions.cpp.
#define QUORVEL_INPUT_UNIT_ACTIONS(X)                                                                  \
    X(Backspace)                                                                                       \
    X(Delete)                                                                                          \
    X(DeleteToBeginningOfLine)                                                                         \
    X(DeleteToEndOfLine)                                                                               \
    X(DeleteToPreviousWordStart)                                                                       \
    X(DeleteToNextWordEnd)                                                                             \
    X(Escape)                                                                                          \
    X(Paste)                                                                                           \
    X(Cut)                                                                                             \
    X(Copy)                                                                                            \
    X(Undo)                                                                                            \
    X(Redo)                                                                                            \
    X(IndentInline)                                                                                    \
    X(OutdentInline)                                                                                   \
    X(Indent)                                                                                          \
    X(Outdent)                                                                                         \
    X(MoveLeft)                                                                                        \
    X(MoveRight)                                                                                       \
    X(MoveUp)                                                                                          \
    X(MoveDown)                                                                                        \
    X(MovePageUp)                                                                                      \
    X(MovePageDown)                                                                                    \
    X(AddCursorAbove)                                                                                  \
    X(AddCursorBelow)                                                                                  \
    X(SelectAll)                                                                                       \
    X(SelectToStartOfLine)                                                                             \
    X(SelectToEndOfLine)                                                                               \
    X(SelectToPreviousWordStart)                                                                       \
    X(SelectToNextWordEnd)                                                                             \
    X(MoveHome)                                                                                        \
    X(MoveEnd)                                                                                         \
    X(MoveToStart)                                                                                     \
    X(MoveToEnd)                                                                                       \
    X(MoveToPreviousWord)                                                                              \
    X(MoveToNextWord)                                                                                  \
    X(SelectToStart)                                                                                   \
    X(SelectToEnd)                                                                                     \
    X(ShowCharacterPalette)                                                                            \
    X(Search)                                                                                          \
    X(Replace)                                                                                         \
    /* Registered for keymaps; no input listens for them (MoveHome and MoveEnd are the bound ones). */ \
    X(MoveToStartOfLine)                                                                               \
    X(MoveToEndOfLine)                                                                                 \
    /* Code editor only. */                                                                            \
    X(GoToDefinition)                                                                                  \
    X(ToggleCodeActions)

// The entry's name serves as both the type and, through `#Name`, the end of the text name:
// X(MoveLeft) gives struct MoveLeft with action_name "input::MoveLeft". Renaming an entry
// therefore also changes the name that keymaps have to use.
#define QUORVEL_INPUT_ACTION(Name)                                 \
    struct Name : platform::UnitAction<Name> {                     \
        static constexpr auto action_name = "input::" #Name;       \
    };                                                             \
    PLATFORM_REGISTER_ACTION(Name);
// Expanded inside `input` so that the types' namespace agrees with the "input::" prefix in their
// names. No semicolon follows because each expansion ends with its own. Notes within the list must
// be block comments: a `//` there would run on through the continued lines and swallow the entries
// after it.
QUORVEL_INPUT_UNIT_ACTIONS(QUORVEL_INPUT_ACTION)
#undef QUORVEL_INPUT_ACTION

struct Enter : platform::DataAction<Enter> {
    // Spelled out by hand, so the prefix must be kept in step with the macro above. The flags are
    // not part of the name: every variant of enter shares it.
    static constexpr auto action_name = "input::Enter";
    bool secondary = false;  // the secondary-enter binding
    bool shift = false;      // shift-enter
    // Needed because the constructor below suppresses the implicit one; it gives plain enter, with
    // both flags false.
    Enter() = default;
    // Both parameters are bool, so swapped arguments still compile: Enter(false, true) is
    // shift-enter, Enter(true, false) is secondary-enter.
    Enter(bool secondary_, bool shift_) : secondary(secondary_), shift(shift_) {}
    // Plain enter and shift-enter compare unequal although both are primary. A new field has to be
    // added here by hand to count.
    bool operator==(const Enter& o) const { return secondary == o.secondary && shift == o.shift; }

    // Plain enter and shift-enter, never secondary-enter: what menus open over
    // an editor take as "accept the highlighted item".
    static bool is_primary(const platform::Action& action) {
        // The pointer form of the cast yields null for an action of another type instead of
        // throwing, so callers can pass any action.
        auto* e = dynamic_cast<const Enter*>(&action);
        // The null test must come first. Shift is not looked at, so Enter(false, true) is
        // accepted, while Enter(true, true) is refused because of its secondary flag.
        return e && !e->secondary;
    }
};
// Enter is not in the list, so it needs its own registration.
PLATFORM_REGISTER_ACTION(Enter);

}  // namespace input
