#pragma once

namespace input {

// What an input tells its subscribers.
struct InputEvent {
    enum class Kind { PressEnter, Change, Focus, Blur };
    Kind kind = Kind::Change;
    bool secondary = false;  // PressEnter only: the two flags of the enter action
    bool shift = false;

    static InputEvent press_enter(bool secondary, bool shift) { return {Kind::PressEnter, secondary, shift}; }
    static InputEvent change() { return {Kind::Change}; }
    static InputEvent focus() { return {Kind::Focus}; }
    static InputEvent blur() { return {Kind::Blur}; }
    bool operator==(const InputEvent&) const = default;
};

}  // namespace input
