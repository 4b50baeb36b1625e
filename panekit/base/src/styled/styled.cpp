#include "base/styled.hpp"

#include <fmt/format.h>

namespace styled {

platform::Div h_flex() { return platform::div().flex_row().items(platform::Align::center); }
platform::Div v_flex() { return platform::div().flex_col(); }

platform::StyleRefinement compose_style(const platform::StyleRefinement& style,
                                        const platform::StyleRefinement* value_layer,
                                        const platform::StyleRefinement* disabled_layer) {
    platform::StyleRefinement out;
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

std::optional<Role> RoleOverride::resolve(Role widget_default, std::optional<Role> element_own) const {
    if (!set_) return widget_default;
    if (!role_) return element_own;
    return role_;
}

std::string IndexPath::to_string() const {
    return fmt::format("IndexPath(section: {}, row: {}, column: {})", section, row, column);
}

}  // namespace base
