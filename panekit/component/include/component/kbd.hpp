#pragma once
// A key-binding hint such as Ctrl+Shift+P, drawn as a small key cap (or as
// plain text), in a Linux desktop's words (platform/key_labels.hpp); the
// binding lookups show only the first keystroke of a chord.
// A render-once component; the caller's style is applied last.

#include "platform/action.hpp"
#include "platform/element.hpp"
#include "platform/focus.hpp"
#include "platform/keystroke.hpp"
#include "platform/style.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace platform {
class Window;
}

namespace component {

class Kbd {
public:
    explicit Kbd(platform::Keystroke stroke) : stroke_(std::move(stroke)) {}

    // The highest-precedence binding of `action` in `context` (when it is
    // given and parses), else the most recent binding of it anywhere.
    static std::optional<Kbd> binding_for_action(const platform::Action& action, std::optional<std::string_view> context,
                                                 platform::Window& window);
    // The highest-precedence binding of `action` along the dispatch path of `focus`.
    static std::optional<Kbd> binding_for_action_in(const platform::Action& action, const platform::FocusHandle& focus,
                                                    platform::Window& window);
    // The modifiers in words, then the key: "Shift+Super+P", "Ctrl+Alt+Delete",
    // "Shift+Page Down", "F12".
    static std::string format(const platform::Keystroke& stroke);

    Kbd style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }
    Kbd styled(bool on) && { styled_ = on; return std::move(*this); }
    Kbd outline(bool on) && { outline_ = on; return std::move(*this); }
    const platform::Keystroke& stroke() const { return stroke_; }

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::StyleRefinement style_;
    platform::Keystroke stroke_;
    bool styled_ = true;
    bool outline_ = false;
};

}  // namespace component
