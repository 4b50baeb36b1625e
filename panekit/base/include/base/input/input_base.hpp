#pragma once
// The element wrapper that the framed input and the number input draw around
// an input: a container with a base style, two state styles the caller
// switches on with two flags (the first is the focused look), children, and
// the text-input accessibility role unless told otherwise, with the input's
// accessibility strings and set-value action.

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/accessibility.hpp"
#include "platform/div.hpp"
#include "platform/window.hpp"

namespace input {

struct InputStyles {
    platform::StyleRefinement first;   // while the first state flag is set
    platform::StyleRefinement second;  // while the second is set; wins over the first
};

// The accessibility role of the wrapper: unset (a text input), none (the
// element keeps its own), or a role of the caller's choice.
struct RoleOverride {
    enum class Kind { NotSet, NoRole, Role } kind = Kind::NotSet;
    std::string role;
    static RoleOverride none() { return {Kind::NoRole, {}}; }
    static RoleOverride set(std::string role) { return {Kind::Role, std::move(role)}; }
};

class InputBase {
public:
    explicit InputBase(platform::ElementId id) : id_(std::move(id)) {}
    InputBase(InputBase&&) noexcept = default;
    // Safe for `b = std::move(b).child(...)`, where the builder returns `b` itself.
    InputBase& operator=(InputBase&& o) noexcept {
        if (this != &o) {
            this->~InputBase();
            new (this) InputBase(std::move(o));
        }
        return *this;
    }

    InputBase&& style(const std::function<void(platform::StyleRefinement&)>& f) && {
        f(style_);
        return std::move(*this);
    }
    // With all three conditions the first state style gets a 1 px border in
    // the theme's focus-ring colour.
    InputBase&& styles(bool c1, bool c2, bool c3, const platform::App& app) &&;
    InputBase&& state_styles(InputStyles styles) && {
        styles_ = std::move(styles);
        return std::move(*this);
    }
    InputBase&& first_state(bool on) && {
        first_ = on;
        return std::move(*this);
    }
    InputBase&& second_state(bool on) && {
        second_ = on;
        return std::move(*this);
    }
    InputBase&& role(RoleOverride role) && {
        role_ = std::move(role);
        return std::move(*this);
    }
    // The focused look (the first state style).
    InputBase&& focused(bool on) && {
        first_ = on;
        return std::move(*this);
    }
    InputBase&& disabled(bool on) && {
        disabled_ = on;
        return std::move(*this);
    }
    InputBase&& accessibility_label(std::string text) && {
        a11y_.label = std::move(text);
        return std::move(*this);
    }
    InputBase&& accessibility_placeholder(std::string text) && {
        a11y_.placeholder = std::move(text);
        return std::move(*this);
    }
    InputBase&& accessibility_value(std::string text) && {
        a11y_.value = std::move(text);
        return std::move(*this);
    }
    // Takes `platform::SetAccessibilityValue` dispatched along the focus path.
    InputBase&& on_accessibility_set_value(
        std::function<void(const platform::AccessibilityValue&, platform::Window&, platform::App&)> f) && {
        set_value_ = std::move(f);
        return std::move(*this);
    }
    InputBase&& track_focus(platform::FocusHandle handle) && {
        focus_ = std::move(handle);
        return std::move(*this);
    }
    InputBase&& child(platform::AnyElement c) && {
        children_.push_back(std::move(c));
        return std::move(*this);
    }

    const InputStyles& input_styles() const { return styles_; }
    platform::AnyElement render() &&;
    // The rendered container, for a wrapper that adds its own listeners.
    platform::Div into_div() &&;

private:
    platform::ElementId id_;
    platform::StyleRefinement style_;
    InputStyles styles_;
    std::vector<platform::AnyElement> children_;
    std::optional<platform::FocusHandle> focus_;
    bool first_ = false;
    bool second_ = false;
    bool disabled_ = false;
    RoleOverride role_;
    platform::AccessibilityInfo a11y_;
    std::function<void(const platform::AccessibilityValue&, platform::Window&, platform::App&)> set_value_;
};

}  // namespace input
