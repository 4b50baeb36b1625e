#pragma once
// Element extensions shared by the kit's widgets: state-layered style
// composition, the accessibility role override and the index of an item in
// a sectioned list.

#include "platform/div.hpp"
#include "platform/style.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {
class Window;
}

namespace styled {

// A flex row whose items are centred on the cross axis.
platform::Div h_flex();
// A flex column; no alignment set.
platform::Div v_flex();

// `element` with one more child, last: a full-size absolutely positioned
// canvas whose prepaint reports its own bounds to `handler`; it draws nothing.
platform::Div on_prepaint(platform::Div element, std::function<void(platform::Bounds, platform::Window&, platform::App&)> handler);
// `element` with one more click listener that runs only for a mouse click
// whose click count is exactly 2.
platform::Div on_double_click(platform::Div element,
                              std::function<void(const platform::ClickEvent&, platform::Window&, platform::App&)> handler);

// The caller's style, then the value state's layer, then the disabled layer,
// which wins over everything.
platform::StyleRefinement compose_style(const platform::StyleRefinement& style,
                                        const platform::StyleRefinement* value_layer,
                                        const platform::StyleRefinement* disabled_layer);

}  // namespace styled

namespace base {

// Accessibility roles the kit's widgets announce.
enum class Role : std::uint8_t { Button, Checkbox, Switch, ProgressIndicator, Dialog, SpinButton, ComboBox, Link };

// Not set: the widget's own default role; none: the element keeps its role;
// otherwise the given role.
class RoleOverride {
public:
    RoleOverride() = default;
    // A given role becomes that role; no role becomes the no-role case.
    static RoleOverride from(std::optional<Role> role);
    bool is_set() const { return set_; }
    // The role to report, given the widget's default and the element's own.
    std::optional<Role> resolve(Role widget_default, std::optional<Role> element_own) const;

private:
    bool set_ = false;
    std::optional<Role> role_;
};

struct IndexPath {
    std::uint64_t section = 0;
    std::uint64_t row = 0;
    std::uint64_t column = 0;
    bool operator==(const IndexPath&) const = default;
    // "IndexPath(section: 0, row: 12, column: 3)"
    std::string to_string() const;
};

}  // namespace base

namespace macos_accessibility {
// Makes accessibility hit tests on a window reach its content view. Linux's
// accessibility bridge needs no such forwarder, so this does nothing here.
inline void install_window_hit_test_forwarder(platform::Window&) {}
}  // namespace macos_accessibility
