#pragma once
// The kit's push button: a themed builder over `base::Button`. The component
// computes the colours of its variant in each state (resting, hovered,
// pressed, selected, disabled), the metrics of its size, the rounding, the
// border edges, the icon and label row, loading, the dropdown caret, the
// tooltip and the focus ring; the base primitive does hit testing, clicks,
// focus and the switch to the selected and disabled colour sets.
// A render-once component. The one thing that outlives a frame is the focus
// handle, kept in the window under the button's identifier alone, so two
// buttons with one identifier in a window share it.

#include "component/icon.hpp"
#include "component/progress.hpp"
#include "component/size.hpp"
#include "base/positioner.hpp"
#include "base/styled.hpp"
#include "platform/action.hpp"
#include "platform/color.hpp"
#include "platform/element.hpp"
#include "platform/events.hpp"
#include "platform/style.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {
class App;
class Window;
}  // namespace platform

namespace component {

class Theme;

enum class ButtonState : std::uint8_t { Resting, Hovered, Pressed };

struct ButtonCustomVariant {
    platform::Hsla color;       // resting background and border
    platform::Hsla foreground;  // text
    platform::Hsla hover;       // background under the pointer
    platform::Hsla active;      // background while pressed or selected
    bool shadow = false;        // the extra-small shadow, when the theme has shadows
    bool operator==(const ButtonCustomVariant&) const = default;
};

// One colour set of a button.
struct ButtonVariantStyle {
    platform::Background background;
    platform::Hsla border;
    platform::Hsla foreground;
    bool underline = false;  // only `Link`
    bool shadow = false;     // only a `Custom` variant that asks for it
    bool operator==(const ButtonVariantStyle&) const = default;
};

class ButtonVariant {
public:
    // In index order.
    enum class Kind : std::uint8_t { Default, Primary, Secondary, Danger, Info, Success, Warning, Ghost, Link, Text, Custom };

    ButtonVariant() = default;
    static ButtonVariant Default() { return ButtonVariant(Kind::Default); }
    static ButtonVariant Primary() { return ButtonVariant(Kind::Primary); }
    static ButtonVariant Secondary() { return ButtonVariant(Kind::Secondary); }
    static ButtonVariant Danger() { return ButtonVariant(Kind::Danger); }
    static ButtonVariant Info() { return ButtonVariant(Kind::Info); }
    static ButtonVariant Success() { return ButtonVariant(Kind::Success); }
    static ButtonVariant Warning() { return ButtonVariant(Kind::Warning); }
    static ButtonVariant Ghost() { return ButtonVariant(Kind::Ghost); }
    static ButtonVariant Link() { return ButtonVariant(Kind::Link); }
    static ButtonVariant Text() { return ButtonVariant(Kind::Text); }
    static ButtonVariant Custom(ButtonCustomVariant c) {
        ButtonVariant v(Kind::Custom);
        v.custom_ = c;
        return v;
    }

    Kind kind() const { return kind_; }
    const ButtonCustomVariant& custom() const { return custom_; }
    std::uint8_t index() const { return static_cast<std::uint8_t>(kind_); }
    // The six variants coloured by their own theme keys.
    bool is_coloured() const { return kind_ >= Kind::Primary && kind_ <= Kind::Warning; }
    bool operator==(const ButtonVariant&) const = default;

    // The colour rules read the active theme only; they take it directly so
    // they can be checked without a window.
    platform::Hsla text_color(bool outline, const Theme& theme) const;
    platform::Hsla border_color(bool outline, const Theme& theme) const;
    platform::Background outline_background(ButtonState state, const Theme& theme) const;
    ButtonVariantStyle resting(bool outline, const Theme& theme) const;
    ButtonVariantStyle hovered(bool outline, const Theme& theme) const;
    ButtonVariantStyle active(bool outline, const Theme& theme) const;
    ButtonVariantStyle selected(bool outline, const Theme& theme) const;
    ButtonVariantStyle disabled(bool outline, const Theme& theme) const;

private:
    explicit ButtonVariant(Kind k) : kind_(k) {}
    Kind kind_ = Kind::Default;
    ButtonCustomVariant custom_;
};

struct ButtonRounded {
    enum class Kind : std::uint8_t { None, Small, Medium, Large, Pixels };
    Kind kind = Kind::Medium;
    float pixels = 0;

    static ButtonRounded None() { return {Kind::None, 0}; }
    static ButtonRounded Small() { return {Kind::Small, 0}; }
    static ButtonRounded Medium() { return {Kind::Medium, 0}; }
    static ButtonRounded Large() { return {Kind::Large, 0}; }
    static ButtonRounded Pixels(float px) { return {Kind::Pixels, px}; }
    float radius(float theme_radius) const;
    bool operator==(const ButtonRounded&) const = default;
};

// `Auto`: the link role for `Link`, the button role otherwise; `NoRole`: the
// inner element keeps its own; otherwise the given role.
struct ButtonRole {
    enum class Kind : std::uint8_t { Auto, NoRole, Explicit };
    Kind kind = Kind::Auto;
    base::Role role = base::Role::Button;

    static ButtonRole Auto() { return {}; }
    static ButtonRole NoRole() { return {Kind::NoRole, base::Role::Button}; }
    static ButtonRole Of(base::Role r) { return {Kind::Explicit, r}; }
    base::RoleOverride resolve(const ButtonVariant& variant) const;
};

// What a button shows before its label. The button fills in the loading
// icon, the size and the loading flag when it renders.
class ButtonIcon {
public:
    using Content = std::variant<Icon, Spinner, ProgressCircle>;
    ButtonIcon(Icon icon) : content_(std::move(icon)) {}
    ButtonIcon(Spinner spinner) : content_(std::move(spinner)) {}
    ButtonIcon(ProgressCircle circle) : content_(std::move(circle)) {}

    ButtonIcon loading_icon(std::optional<Icon> icon) && { loading_icon_ = std::move(icon); return std::move(*this); }
    ButtonIcon size(ComponentSize s) && { size_ = s; return std::move(*this); }
    ButtonIcon loading(bool on) && { loading_ = on; return std::move(*this); }

    // Loading with an `Icon`: a spinner of the loading icon ("icons/loader.svg"
    // when none) turning every 0.8 s; otherwise the content, at the size.
    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    Content content_;
    std::optional<Icon> loading_icon_;
    ComponentSize size_ = ComponentSize::Medium();
    bool loading_ = false;
};

// The box a size gives a button, in pixels; unset fields are left to the style.
struct ButtonMetrics {
    std::optional<float> height;
    std::optional<float> width;  // icon-only buttons are square
    std::optional<float> min_width;
    std::optional<float> padding_x;
    float text_size = 16;
    float gap = 8;
    ComponentSize icon_size = ComponentSize::Medium();
};

// `labelled`: the button has a label or children. `Link` and `Text` get no
// box from their size (only the text size, gap and icon size).
ButtonMetrics button_metrics(ComponentSize size, bool labelled, bool compact, ButtonVariant::Kind variant, float rem);

using ButtonClickHandler = std::function<void(const platform::ClickEvent&, platform::Window&, platform::App&)>;
using ButtonHoverHandler = std::function<void(bool, platform::Window&, platform::App&)>;

class Button {
public:
    explicit Button(platform::ElementId id) : id_(std::move(id)) {}

    Button label(std::string text) && { label_ = std::make_shared<const std::string>(std::move(text)); return std::move(*this); }
    Button icon(ButtonIcon i) && { icon_ = std::move(i); return std::move(*this); }
    Button loading_icon(Icon i) && { loading_icon_ = std::move(i); return std::move(*this); }
    Button child(platform::AnyElement c) && { children_.push_back(std::move(c)); return std::move(*this); }
    Button variant(ButtonVariant v) && { variant_ = v; return std::move(*this); }
    Button outline(bool on = true) && { outline_ = on; return std::move(*this); }
    Button size(ComponentSize s) && { size_ = s; return std::move(*this); }
    Button compact(bool on = true) && { compact_ = on; return std::move(*this); }
    Button rounded(ButtonRounded r) && { rounded_ = r; return std::move(*this); }
    // Top-left, top-right, bottom-right, bottom-left.
    Button border_corners(std::array<bool, 4> c) && { corners_ = c; return std::move(*this); }
    // Top, right, bottom, left.
    Button border_edges(std::array<bool, 4> e) && { edges_ = e; return std::move(*this); }
    Button disabled(bool on = true) && { disabled_ = on; return std::move(*this); }
    Button selected(bool on = true) && { selected_ = on; return std::move(*this); }
    Button loading(bool on = true) && { loading_ = on; return std::move(*this); }
    Button dropdown_caret(bool on = true) && { dropdown_caret_ = on; return std::move(*this); }
    Button hover_group(std::string name) && { hover_group_ = std::make_shared<const std::string>(std::move(name)); return std::move(*this); }
    Button group_tint(bool on = true) && { group_tint_ = on; return std::move(*this); }
    Button tooltip(std::string text) && {
        tooltip_ = std::make_shared<const std::string>(std::move(text));
        tooltip_action_.reset();
        tooltip_context_.reset();
        return std::move(*this);
    }
    // The tooltip also shows this action's key binding (in `context`, when given).
    Button tooltip_action(const platform::Action& action, std::optional<std::string> context = std::nullopt) && {
        tooltip_action_ = action.boxed_clone();
        tooltip_context_ = std::move(context);
        return std::move(*this);
    }
    Button tooltip_builder(std::function<platform::AnyElement(platform::Window&, platform::App&)> f) && {
        tooltip_builder_ = std::make_shared<const decltype(f)>(std::move(f));
        return std::move(*this);
    }
    Button tooltip_placement(popup::Side side) && { tooltip_placement_ = side; return std::move(*this); }
    Button on_click(ButtonClickHandler f) && { on_click_ = std::make_shared<const ButtonClickHandler>(std::move(f)); return std::move(*this); }
    Button on_hover(ButtonHoverHandler f) && { on_hover_ = std::make_shared<const ButtonHoverHandler>(std::move(f)); return std::move(*this); }
    Button focus_ring(bool on) && { focus_ring_ = on; return std::move(*this); }
    Button tab_index(int i) && { tab_index_ = i; return std::move(*this); }
    Button tab_stop(bool on) && { tab_stop_ = on; return std::move(*this); }
    Button accessibility_label(std::string l) && { accessibility_label_ = std::make_shared<const std::string>(std::move(l)); return std::move(*this); }
    Button role(ButtonRole r) && { role_ = r; return std::move(*this); }
    Button style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }

    // The handle a button of identifier `id` focuses with in `window`.
    static platform::FocusHandle focus_handle(const platform::ElementId& id, platform::Window& window, platform::App& app);

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::ElementId id_;
    std::shared_ptr<const std::string> label_;
    std::optional<ButtonIcon> icon_;
    std::optional<Icon> loading_icon_;
    std::vector<platform::AnyElement> children_;
    ButtonVariant variant_;
    ComponentSize size_ = ComponentSize::Medium();
    ButtonRounded rounded_;
    std::array<bool, 4> corners_{true, true, true, true};
    std::array<bool, 4> edges_{true, true, true, true};
    std::shared_ptr<const std::string> hover_group_;
    std::shared_ptr<const std::string> tooltip_;
    std::shared_ptr<const platform::Action> tooltip_action_;
    std::optional<std::string> tooltip_context_;
    std::shared_ptr<const std::function<platform::AnyElement(platform::Window&, platform::App&)>> tooltip_builder_;
    std::optional<popup::Side> tooltip_placement_;
    std::shared_ptr<const ButtonClickHandler> on_click_;
    std::shared_ptr<const ButtonHoverHandler> on_hover_;
    std::shared_ptr<const std::string> accessibility_label_;
    ButtonRole role_;
    platform::StyleRefinement style_;
    int tab_index_ = 0;
    bool outline_ = false;
    bool compact_ = false;
    bool disabled_ = false;
    bool selected_ = false;
    bool loading_ = false;
    bool dropdown_caret_ = false;
    bool group_tint_ = false;
    bool focus_ring_ = true;
    bool tab_stop_ = true;
};

}  // namespace component
