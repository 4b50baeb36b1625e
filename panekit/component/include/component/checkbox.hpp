#pragma once
// The kit's checkbox and switch: themed wrappers over the base primitives
// with a label, sizes, the theme's colours, spring-animated marks and
// tooltips. The checked value belongs to the caller: a click reports the
// wanted value (the checkbox the opposite of what it was drawn with, the
// switch what the base switch reports) and the caller draws it again. What
// lasts between frames (the checkbox's focus handle, the springs) lives in
// element state under the element id. Render-once components.

#include "component/size.hpp"
#include "component/text/text.hpp"
#include "component/tooltip.hpp"
#include "base/styled.hpp"
#include "platform/color.hpp"
#include "platform/element.hpp"
#include "platform/style.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Window;
}

namespace component {

using ChangeHandler = std::function<void(bool, platform::Window&, platform::App&)>;

// The builders the checkbox and the switch share; each keeps only its own.
template <class D>
class ToggleBuilders {
public:
    D label(Text l) && { label_ = std::move(l); return done(); }
    D checked(bool on) && { checked_ = on; return done(); }
    D disabled(bool on) && { disabled_ = on; return done(); }
    D size(ComponentSize s) && { size_ = s; return done(); }
    D accessible_label(std::string l) && { accessible_label_ = std::move(l); return done(); }
    D tooltip(ComponentTooltip t) && { tooltip_ = std::move(t); return done(); }
    D style(platform::StyleRefinement s) && { style_ = std::move(s); return done(); }
    D on_change(ChangeHandler f) && { on_change_ = std::make_shared<const ChangeHandler>(std::move(f)); return done(); }

protected:
    D done() { return std::move(static_cast<D&>(*this)); }
    // The accessible name: the accessible label, else the label's plain text.
    std::optional<std::string> accessible_name(const platform::App& app) const {
        if (accessible_label_) return accessible_label_;
        if (label_) return label_->get_text(app);
        return std::nullopt;
    }

    platform::StyleRefinement style_;
    ComponentSize size_ = ComponentSize::Medium();
    std::optional<std::string> accessible_label_;
    ComponentTooltip tooltip_;
    std::optional<Text> label_;
    std::shared_ptr<const ChangeHandler> on_change_;
    bool checked_ = false;
    bool disabled_ = false;
};

class Checkbox : public ToggleBuilders<Checkbox> {
public:
    explicit Checkbox(std::string id) : id_(platform::ElementId(id)) {}

    Checkbox show_focus_ring(bool on) && { show_focus_ring_ = on; return done(); }
    Checkbox role(base::RoleOverride r) && { role_ = r; return done(); }
    Checkbox child(platform::AnyElement c) && { children_.push_back(std::move(c)); return done(); }

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    std::vector<platform::AnyElement> children_;
    platform::ElementId id_;
    bool show_focus_ring_ = true;
    base::RoleOverride role_;
};

// The check mark inside a checkbox's box: the "check" icon faded in and out
// by a spring under (id, "mark"); nothing while the spring rests at 0.
platform::AnyElement checkbox_check_icon(const platform::ElementId& id, ComponentSize size, bool checked, bool disabled,
                                         platform::Window& window, platform::App& app);

enum class LabelSide { Left = 0, Right = 1 };

class Switch : public ToggleBuilders<Switch> {
public:
    explicit Switch(platform::ElementId id) : id_(std::move(id)) {}

    Switch color(platform::Hsla c) && { color_ = c; return done(); }
    Switch label_side(LabelSide s) && { label_side_ = s; return done(); }

    // Track and thumb sizes for `size`, and their corner radius for a theme radius.
    struct Metrics {
        float thumb, track_width, track_height, radius;
    };
    static Metrics metrics(ComponentSize size, float theme_radius);

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::ElementId id_;
    std::optional<platform::Hsla> color_;
    LabelSide label_side_ = LabelSide::Right;
};

}  // namespace component
