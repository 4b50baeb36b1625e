#pragma once
// A small coloured label: a variant's background, text and border colours
// (with `outline` a transparent background and the variant's outline text
// colour), padding and radius by size, a little faded while hovered.
// A render-once component; the caller's style is applied last.

#include "component/size.hpp"
#include "component/theme/color.hpp"
#include "platform/color.hpp"
#include "platform/element.hpp"
#include "platform/style.hpp"

#include <optional>
#include <vector>

namespace platform {
class Window;
}

namespace component {

class Theme;

struct TagVariant {
    enum class Kind { Primary, Secondary, Danger, Success, Warning, Info, Color, Custom };
    Kind kind = Kind::Secondary;
    theme::ColorName color = theme::ColorName::gray;  // for Color
    platform::Hsla background, foreground, border;     // for Custom

    static TagVariant of(Kind k) { return {k, theme::ColorName::gray, {}, {}, {}}; }
    static TagVariant Color(theme::ColorName name) { return {Kind::Color, name, {}, {}, {}}; }
    static TagVariant Custom(platform::Hsla background, platform::Hsla foreground, platform::Hsla border) {
        return {Kind::Custom, theme::ColorName::gray, background, foreground, border};
    }
};

struct TagColors {
    platform::Hsla background, foreground, border;
    bool operator==(const TagColors&) const = default;
};

class Tag {
public:
    explicit Tag(TagVariant variant) : variant_(variant) {}
    static Tag secondary() { return Tag(TagVariant::of(TagVariant::Kind::Secondary)); }

    Tag outline(bool on = true) && { outline_ = on; return std::move(*this); }
    Tag rounded(float radius) && { rounded_ = radius; return std::move(*this); }
    Tag size(ComponentSize s) && { size_ = s; return std::move(*this); }
    Tag style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }
    Tag child(platform::AnyElement c) && { children_.push_back(std::move(c)); return std::move(*this); }

    // The colours of `variant` in `theme`.
    static TagColors colors(const TagVariant& variant, bool outline, const Theme& theme);

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::StyleRefinement style_;
    std::vector<platform::AnyElement> children_;
    std::optional<float> rounded_;
    ComponentSize size_ = ComponentSize::Medium();
    TagVariant variant_;
    bool outline_ = false;
};

}  // namespace component
