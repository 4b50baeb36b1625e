/*
 * Small helpers for building elements: flex rows and columns, callbacks attached to a div, styles
 * merged in layers, and the choice between a widget's default role, an element's own and an
 * override.
 */
#include "base/styled.hpp"

#include "platform/canvas.hpp"

#include <fmt/format.h>

namespace styled {

platform::Div h_flex() { return platform::div().flex_row().items(platform::Align::center); }
platform::Div v_flex() { return platform::div().flex_col(); }

// An absolute canvas child filling the element carries the handler, so it takes no room in the
// flow and reports a box that covers its parent.
platform::Div on_prepaint(platform::Div element, std::function<void(platform::Bounds, platform::Window&, platform::App&)> handler) {
    auto hook = platform::canvas(std::move(handler), nullptr).style([](platform::StyleRefinement& s) {
        s.position = platform::Position::absolute;
        s.width = platform::percent(100);
        s.height = platform::percent(100);
    });
    return std::move(element).child(std::move(hook));
}

platform::Div on_double_click(platform::Div element,
                              std::function<void(const platform::ClickEvent&, platform::Window&, platform::App&)> handler) {
    return std::move(element).on_click([f = std::move(handler)](const platform::ClickEvent& e, platform::Window& w, platform::App& a) {
        // Exactly 2, so the third click of a triple click does not fire again.
        if (e.up.click_count == 2) f(e, w, a);
    });
}

platform::StyleRefinement compose_style(const platform::StyleRefinement& style,
                                        const platform::StyleRefinement* value_layer,
                                        const platform::StyleRefinement* disabled_layer) {
    platform::StyleRefinement out;
    // Later layers win where they set a value: disabled over value over the base style. A null
    // layer is skipped.
    out.refine(style);
    if (value_layer) out.refine(*value_layer);
    if (disabled_layer) out.refine(*disabled_layer);
    return out;
}

}  // namespace styled

namespace base {

RoleOverride RoleOverride::from(std::optional<Role> role) {
    RoleOverride r;
    r.set_ = true;
    r.role_ = role;
    return r;
}

// An override that was not set gives the widget default, one set without a role gives the
// element's own, which may be empty, and one set with a role wins.
std::optional<Role> RoleOverride::resolve(Role widget_default, std::optional<Role> element_own) const {
    if (!set_) return widget_default;
    if (!role_) return element_own;
    return role_;
}

std::string IndexPath::to_string() const {
    return fmt::format("IndexPath(section: {}, row: {}, column: {})", section, row, column);
}

}  // namespace base
