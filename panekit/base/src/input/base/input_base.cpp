/*
 * Builds a div from what an InputBase has gathered: styles, focus handle, accessibility data, an
 * action handler and children. Building consumes the object, since most of these are moved out of
 * it. Styles are refined in a fixed order, the base style first, then styles_.first and
 * styles_.second if their flags are set.
 */
#include "base/input/input_base.hpp"

#include "base/input/text_view.hpp"

namespace input {

InputBase&& InputBase::styles(bool c1, bool c2, bool c3, const platform::App& app) && {
    // The border goes into styles_.first, so it shows only if first_ is set when into_div runs.
    if (c1 && c2 && c3) {
        auto& s = styles_.first;
        s.border_top = s.border_right = s.border_bottom = s.border_left = 1.0f;
        s.border_color = focus_ring_color(app);
    }
    return std::move(*this);
}

platform::AnyElement InputBase::render() && { return platform::AnyElement(std::move(*this).into_div()); }

platform::Div InputBase::into_div() && {
    platform::StyleRefinement style;
    style.refine(style_);
    if (first_) style.refine(styles_.first);
    if (second_) style.refine(styles_.second);
    platform::Div base = platform::div().id(id_);
    if (focus_) base = std::move(base).track_focus(*focus_);
    base = std::move(base).style([&](platform::StyleRefinement& s) { s.refine(style); });
    // NoRole leaves out the disabled and focused states too, not just the role.
    if (role_.kind != RoleOverride::Kind::NoRole) {
        platform::AccessibilityInfo info = std::move(a11y_);
        info.role = role_.kind == RoleOverride::Kind::Role ? role_.role : "text-input";
        if (disabled_) info.states.push_back("disabled");
        if (first_) info.states.push_back("focused");
        base = std::move(base).accessibility(std::move(info));
    }
    if (set_value_) {
        base = std::move(base).on_action<platform::SetAccessibilityValue>(
            [f = std::move(set_value_)](const platform::SetAccessibilityValue& a, platform::Window& w, platform::App& app) {
                f(a.value, w, app);
            });
    }
    for (auto& c : children_) base = std::move(base).child(std::move(c));
    return base;
}

}  // namespace input
