#pragma once
// The keyboard commands of every text input, as the key map names them
// ("input::MoveLeft"). Each registers itself at program start so a keymap file
// may bind it. Only `Enter` carries data, and it cannot be built from JSON:
// enter actions come from the built-in bindings alone.

#include "platform/action.hpp"

namespace input {

#define QUORVEL_INPUT_ACTION(Name)                                 \
    struct Name : platform::UnitAction<Name> {                     \
        static constexpr auto action_name = "input::" #Name;       \
    };                                                             \
    PLATFORM_REGISTER_ACTION(Name)

QUORVEL_INPUT_ACTION(Backspace);
QUORVEL_INPUT_ACTION(Delete);
QUORVEL_INPUT_ACTION(DeleteToBeginningOfLine);
QUORVEL_INPUT_ACTION(DeleteToEndOfLine);
QUORVEL_INPUT_ACTION(DeleteToPreviousWordStart);
QUORVEL_INPUT_ACTION(DeleteToNextWordEnd);
QUORVEL_INPUT_ACTION(Escape);
QUORVEL_INPUT_ACTION(Paste);
QUORVEL_INPUT_ACTION(Cut);
QUORVEL_INPUT_ACTION(Copy);
QUORVEL_INPUT_ACTION(Undo);
QUORVEL_INPUT_ACTION(Redo);
QUORVEL_INPUT_ACTION(IndentInline);
QUORVEL_INPUT_ACTION(OutdentInline);
QUORVEL_INPUT_ACTION(Indent);
QUORVEL_INPUT_ACTION(Outdent);
QUORVEL_INPUT_ACTION(MoveLeft);
QUORVEL_INPUT_ACTION(MoveRight);
QUORVEL_INPUT_ACTION(MoveUp);
QUORVEL_INPUT_ACTION(MoveDown);
QUORVEL_INPUT_ACTION(MovePageUp);
QUORVEL_INPUT_ACTION(MovePageDown);
QUORVEL_INPUT_ACTION(AddCursorAbove);
QUORVEL_INPUT_ACTION(AddCursorBelow);
QUORVEL_INPUT_ACTION(SelectAll);
QUORVEL_INPUT_ACTION(SelectToStartOfLine);
QUORVEL_INPUT_ACTION(SelectToEndOfLine);
QUORVEL_INPUT_ACTION(SelectToPreviousWordStart);
QUORVEL_INPUT_ACTION(SelectToNextWordEnd);
QUORVEL_INPUT_ACTION(MoveHome);
QUORVEL_INPUT_ACTION(MoveEnd);
QUORVEL_INPUT_ACTION(MoveToStart);
QUORVEL_INPUT_ACTION(MoveToEnd);
QUORVEL_INPUT_ACTION(MoveToPreviousWord);
QUORVEL_INPUT_ACTION(MoveToNextWord);
QUORVEL_INPUT_ACTION(SelectToStart);
QUORVEL_INPUT_ACTION(SelectToEnd);
QUORVEL_INPUT_ACTION(ShowCharacterPalette);
QUORVEL_INPUT_ACTION(Search);
QUORVEL_INPUT_ACTION(Replace);
// Registered for keymaps; no input listens for them (MoveHome and MoveEnd are the bound ones).
QUORVEL_INPUT_ACTION(MoveToStartOfLine);
QUORVEL_INPUT_ACTION(MoveToEndOfLine);
// Code editor only.
QUORVEL_INPUT_ACTION(GoToDefinition);
QUORVEL_INPUT_ACTION(ToggleCodeActions);

#undef QUORVEL_INPUT_ACTION

struct Enter : platform::DataAction<Enter> {
    static constexpr auto action_name = "input::Enter";
    bool secondary = false;  // the secondary-enter binding
    bool shift = false;      // shift-enter
    Enter() = default;
    Enter(bool secondary_, bool shift_) : secondary(secondary_), shift(shift_) {}
    bool operator==(const Enter& o) const { return secondary == o.secondary && shift == o.shift; }

    // Plain enter and shift-enter, never secondary-enter: what menus open over
    // an editor take as "accept the highlighted item".
    static bool is_primary(const platform::Action& action) {
        auto* e = dynamic_cast<const Enter*>(&action);
        return e && !e->secondary;
    }
};
PLATFORM_REGISTER_ACTION(Enter);

}  // namespace input
