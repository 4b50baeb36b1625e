#pragma once
// A titled column that groups related controls (the settings groups use it).
// Normal draws no frame; Fill a filled, padded box; Outline a bordered,
// padded box. A render-once component; each of the three style refinements
// (outer column, title row, content column) is applied last to its part.

#include "platform/element.hpp"
#include "platform/style.hpp"

#include <optional>
#include <vector>

namespace platform {
class Window;
}

namespace component {

enum class GroupBoxVariant { Normal = 0, Fill = 1, Outline = 2 };

class GroupBox {
public:
    GroupBox() = default;

    GroupBox id(platform::ElementId id) && { id_ = std::move(id); return std::move(*this); }
    GroupBox variant(GroupBoxVariant v) && { variant_ = v; return std::move(*this); }
    GroupBox title(platform::AnyElement t) && { title_ = std::move(t); return std::move(*this); }
    GroupBox style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }
    GroupBox title_style(platform::StyleRefinement s) && { title_style_ = std::move(s); return std::move(*this); }
    GroupBox content_style(platform::StyleRefinement s) && { content_style_ = std::move(s); return std::move(*this); }
    GroupBox child(platform::AnyElement c) && { children_.push_back(std::move(c)); return std::move(*this); }

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    std::optional<platform::ElementId> id_;
    GroupBoxVariant variant_ = GroupBoxVariant::Normal;
    platform::AnyElement title_;
    platform::StyleRefinement style_, title_style_, content_style_;
    std::vector<platform::AnyElement> children_;
};

}  // namespace component
