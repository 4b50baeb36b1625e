#pragma once
// The kit's size scale, shared by inputs, buttons, icons, checkboxes,
// switches, tags, progress circles, spinners and lists; each maps it to its
// own measures. `Custom` carries an explicit pixel value.

namespace component {

struct ComponentSize {
    enum class Kind { Custom, XSmall, Small, Medium, Large };
    Kind kind = Kind::Medium;
    float pixels = 0;  // for Custom

    static ComponentSize Custom(float px) { return {Kind::Custom, px}; }
    static ComponentSize XSmall() { return {Kind::XSmall, 0}; }
    static ComponentSize Small() { return {Kind::Small, 0}; }
    static ComponentSize Medium() { return {Kind::Medium, 0}; }
    static ComponentSize Large() { return {Kind::Large, 0}; }
    bool operator==(const ComponentSize&) const = default;
};

}  // namespace component
