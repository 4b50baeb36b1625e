/*
 * Defines one small type per command, so a handler can be chosen by type while a keymap refers to
 * the same command by its string. A type passes itself to its platform base as template argument
 * and holds its public name as a constant; a registration line in the same namespace then makes it
 * known. None of them contains behaviour.
 */
#pragma once
// The shared confirm, cancel and selection commands of the kit, and the
// number input's step commands. Each registers itself at program start so a
// keymap file may bind it by name.

#include "platform/action.hpp"

namespace ui {

struct Cancel : platform::UnitAction<Cancel> {
    // The name is written out by hand, namespace included, so renaming the struct leaves it
    // unchanged; changing the string breaks keymaps that use it.
    static constexpr auto action_name = "ui::Cancel";
};
// Carries data, so a keymap entry cannot build it.
struct Confirm : platform::DataAction<Confirm> {
    static constexpr auto action_name = "ui::Confirm";
    bool secondary = false;
    // Declared because the constructor below would otherwise suppress the default one; it leaves
    // secondary false.
    Confirm() = default;
    explicit Confirm(bool s) : secondary(s) {}
    // Compares the payload, so Confirm() equals Confirm(false) but differs from Confirm(true).
    bool operator==(const Confirm& o) const { return secondary == o.secondary; }
};
struct SelectUp : platform::UnitAction<SelectUp> {
    static constexpr auto action_name = "ui::SelectUp";
};
struct SelectDown : platform::UnitAction<SelectDown> {
    static constexpr auto action_name = "ui::SelectDown";
};
struct SelectLeft : platform::UnitAction<SelectLeft> {
    static constexpr auto action_name = "ui::SelectLeft";
};
struct SelectRight : platform::UnitAction<SelectRight> {
    static constexpr auto action_name = "ui::SelectRight";
};
struct SelectFirst : platform::UnitAction<SelectFirst> {
    static constexpr auto action_name = "ui::SelectFirst";
};
struct SelectLast : platform::UnitAction<SelectLast> {
    static constexpr auto action_name = "ui::SelectLast";
};
struct SelectPageUp : platform::UnitAction<SelectPageUp> {
    static constexpr auto action_name = "ui::SelectPageUp";
};
struct SelectPageDown : platform::UnitAction<SelectPageDown> {
    static constexpr auto action_name = "ui::SelectPageDown";
};
struct SelectNextColumn : platform::UnitAction<SelectNextColumn> {
    static constexpr auto action_name = "ui::SelectNextColumn";
};
struct SelectPrevColumn : platform::UnitAction<SelectPrevColumn> {
    static constexpr auto action_name = "ui::SelectPrevColumn";
};

// Takes the unqualified type name, so it must stay inside the namespace and after the struct. A
// new command needs both.
PLATFORM_REGISTER_ACTION(Cancel);
PLATFORM_REGISTER_ACTION(Confirm);
PLATFORM_REGISTER_ACTION(SelectUp);
PLATFORM_REGISTER_ACTION(SelectDown);
PLATFORM_REGISTER_ACTION(SelectLeft);
PLATFORM_REGISTER_ACTION(SelectRight);
PLATFORM_REGISTER_ACTION(SelectFirst);
PLATFORM_REGISTER_ACTION(SelectLast);
PLATFORM_REGISTER_ACTION(SelectPageUp);
PLATFORM_REGISTER_ACTION(SelectPageDown);
PLATFORM_REGISTER_ACTION(SelectNextColumn);
PLATFORM_REGISTER_ACTION(SelectPrevColumn);

}  // namespace ui

namespace number_input {

struct Increment : platform::UnitAction<Increment> {
    static constexpr auto action_name = "number_input::Increment";
};
struct Decrement : platform::UnitAction<Decrement> {
    static constexpr auto action_name = "number_input::Decrement";
};
PLATFORM_REGISTER_ACTION(Increment);
PLATFORM_REGISTER_ACTION(Decrement);

}  // namespace number_input
