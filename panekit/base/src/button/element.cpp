/*
 * Turns button, checkbox, switch and progress builders into platform elements. The three clickable
 * widgets share one path: render composes a style from the current state, gathers state names for
 * accessibility, attaches focus and click handling while enabled, then adds children and the
 * composed style last. The indicator and the switch part only compose and finish, so they carry no
 * listeners or role of their own. Render consumes its widget, and a click changes no state here:
 * it only calls the callback.
 */
#include "base/button_elements.hpp"
#include "base/theme.hpp"
#include "platform/canvas.hpp"

#include <fmt/format.h>

namespace base {

using platform::AnyElement;
using platform::App;
using platform::Div;
using platform::Window;

const char* role_name(Role role) {
    switch (role) {
    case Role::Button: return "button";
    case Role::Checkbox: return "checkbox";
    case Role::Switch: return "switch";
    case Role::ProgressIndicator: return "progress-indicator";
    case Role::Dialog: return "dialog";
    case Role::SpinButton: return "spin-button";
    case Role::ComboBox: return "combo-box";
    case Role::Link: return "link";
    }
    // Reached only by a value outside the listed roles. The switch has no default label, so
    // compilers that check enum switches can point out a role added without a name.
    return "";
}

namespace {

// A handle kept in the window under the widget's id, so focus survives re-rendering.
platform::FocusHandle keyed_focus_handle(Window& window, const platform::ElementId& id) {
    // The key joins the element path, the id and a fixed suffix: path "a/b" with id key "ok" gives
    // "a/b/ok/focus-handle". Two widgets with the same id under the same path would therefore
    // share one handle.
    return window.element_state_at<platform::FocusHandle>(window.element_path() + "/" + id.key() + "/focus-handle",
                                                          [&] { return window.focus_handle(); });
}

// A press on a disabled widget reaches nothing behind it.
void swallow_presses(Div& d) {
    d = std::move(d).on_mouse_down(platform::MouseButton::left,
                                   [](const platform::MouseDownEvent&, Window& w, App&) { w.stop_propagation(); });
}

// Records the role (unless the override keeps the container's own) with the
// label and the states.
void set_accessibility(Div& d, const RoleOverride& role, Role widget_default, const std::optional<std::string>& label,
                       std::vector<std::string> states, std::string value = {}) {
    auto resolved = role.resolve(widget_default, std::nullopt);
    // With neither a role nor a label nothing is recorded, so the states and the value are dropped
    // as well.
    if (!resolved && !label) return;
    platform::AccessibilityInfo info;
    if (resolved) info.role = role_name(*resolved);
    if (label) info.label = *label;
    info.states = std::move(states);
    info.value = std::move(value);
    d = std::move(d).accessibility(std::move(info));
}

void finish(Div& d, std::vector<AnyElement>& children, const platform::StyleRefinement& composed) {
    d = std::move(d).children(std::move(children));
    // Refining comes last so that fields set in the composed style win over those already on the
    // container. The children are moved out, leaving the widget's list spent.
    d.style().refine(composed);
}

// The container carries the widget's id even when the caller replaced it.
void finish(Div& d, const platform::ElementId& id, std::vector<AnyElement>& children,
            const platform::StyleRefinement& composed) {
    d = std::move(d).id(id).children(std::move(children));
    d.style().refine(composed);
}

}  // namespace

// Members initialise in declaration order, not in the order written here, so container_ must stay
// declared before id_: it copies the id that id_ then moves from.
Button::Button(platform::ElementId id) : container_(platform::div().id(id)), id_(std::move(id)) {}

AnyElement Button::render(Window& window, App&) && {
    // A handle supplied by the caller wins, and the keyed one is then neither looked up nor
    // created.
    platform::FocusHandle handle = focus_handle_ ? *focus_handle_ : keyed_focus_handle(window, id_);
    auto composed = button_style(style_, styles_, selected_, disabled_);
    std::vector<std::string> states;
    if (selected_) states.push_back("selected");
    if (disabled_) states.push_back("disabled");
    set_accessibility(container_, role_, Role::Button, label_, std::move(states));
    // Without track_focus the container is not tied to the handle, so a disabled or non-focusable
    // button ignores its tab index and tab stop.
    if (!disabled_ && focusable_) {
        handle.tab_index(tab_index_).tab_stop(tab_stop_);
        container_ = std::move(container_).track_focus(handle);
    }
    // Disabled is tested first, so a disabled button never gets its click listener even when a
    // callback is set. The listener holds its own copy of on_click_ because the widget is used up
    // by the time a click arrives.
    if (disabled_) swallow_presses(container_);
    else if (on_click_)
        container_ = std::move(container_).on_click(
            [f = on_click_](const platform::ClickEvent& e, Window& w, App& a) { (*f)(e, w, a); });
    finish(container_, id_, children_, composed);
    return AnyElement(std::move(container_));
}

Checkbox::Checkbox(platform::ElementId id) : container_(platform::div().id(id)), id_(std::move(id)) {}

AnyElement Checkbox::render(Window& window, App&) && {
    platform::FocusHandle handle = focus_handle_ ? *focus_handle_ : keyed_focus_handle(window, id_);
    auto composed = checkbox_style(style_, styles_, state_, disabled_);
    std::vector<std::string> states;
    // The unchecked state adds no name; its absence from the list is what tells it apart from
    // "checked" and "mixed".
    if (state_ == CheckboxState::Checked) states.push_back("checked");
    if (state_ == CheckboxState::Indeterminate) states.push_back("mixed");
    if (disabled_) states.push_back("disabled");
    set_accessibility(container_, role_, Role::Checkbox, label_, std::move(states));
    if (!disabled_) {
        handle.tab_index(tab_index_).tab_stop(tab_stop_);
        container_ = std::move(container_).track_focus(handle);
        // The value to report is worked out now and stored in the listener, so repeated clicks
        // before the next render all report the same value.
        if (on_change_)
            container_ = std::move(container_).on_click(
                [f = on_change_, value = checkbox_click_value(state_)](const platform::ClickEvent&, Window& w, App& a) {
                    (*f)(value, w, a);
                });
    }
    finish(container_, id_, children_, composed);
    return AnyElement(std::move(container_));
}

CheckboxIndicator CheckboxIndicator::styles(platform::Hsla border, const App& app, platform::Hsla disabled_color,
                                              bool fill) && {
    // The primary colour is read from the theme at this call; a later theme change shows only once
    // the indicator is built again.
    styles_.apply_indicator(border, Theme::global(app).tokens.colors.primary, disabled_color, fill);
    return std::move(*this);
}

AnyElement CheckboxIndicator::render(Window&, App&) && {
    finish(container_, children_, checkbox_style(style_, styles_, state_, disabled_));
    return AnyElement(std::move(container_));
}

Switch::Switch(platform::ElementId id) : container_(platform::div().id(id)), id_(std::move(id)) {}

AnyElement Switch::render(Window& window, App&) && {
    platform::FocusHandle handle = keyed_focus_handle(window, id_);
    auto composed = switch_style(style_, styles_, checked_, disabled_);
    std::vector<std::string> states;
    if (checked_) states.push_back("checked");
    if (disabled_) states.push_back("disabled");
    // A default RoleOverride is passed because the switch takes its role from the widget default.
    set_accessibility(container_, RoleOverride(), Role::Switch, label_, std::move(states));
    if (!disabled_) {
        handle.tab_index(tab_index_).tab_stop(tab_stop_);
        container_ = std::move(container_).track_focus(handle);
        // The callback receives the opposite of the rendered state: a switch drawn with checked_
        // true reports false.
        if (on_change_)
            container_ = std::move(container_).on_click(
                [f = on_change_, value = !checked_](const platform::ClickEvent&, Window& w, App& a) { (*f)(value, w, a); });
    } else {
        swallow_presses(container_);
    }
    finish(container_, id_, children_, composed);
    return AnyElement(std::move(container_));
}

AnyElement SwitchPart::render(Window&, App&) && {
    finish(container_, children_, switch_style(style_, styles_, checked_, disabled_));
    return AnyElement(std::move(container_));
}

Progress Progress::sweep(float phase, SweepPainter paint) && {
    // The arc is computed here from the phase and captured by value, so the canvas paints this
    // phase whenever it is drawn; moving the sweep takes a new call with another phase.
    Sweep arc = indeterminate_sweep(phase);
    auto c = platform::canvas(nullptr, [arc, paint = std::move(paint)](platform::Bounds b, Window& w, App& a) {
                 if (paint) paint(b, arc, w, a);
             }).style([](platform::StyleRefinement& s) {
        s.position = platform::Position::absolute;
        s.width = platform::percent(100);
        s.height = platform::percent(100);
    });
    // The canvas joins the children in call order, after those added before it. Being absolute at
    // full width and height, it takes no layout space from them. An empty painter still adds the
    // canvas but draws nothing.
    children_.push_back(AnyElement(std::move(c)));
    return std::move(*this);
}

AnyElement Progress::render(Window&, App&) && {
    platform::AccessibilityInfo info;
    info.role = role_name(Role::ProgressIndicator);
    if (label_) info.label = *label_;
    // The range is always 0 to 100; an indeterminate bar has no current value.
    if (!indeterminate_) info.value = fmt::format("{}", static_cast<double>(value_));
    // The bounds travel as state strings beside the value, which is plain number text such as
    // "42.5". Whether a value is given depends on indeterminate_ alone; calling sweep does not set
    // that flag.
    info.states = {"min=0", "max=100"};
    container_ = std::move(container_).accessibility(std::move(info)).children(std::move(children_));
    container_.style().refine(style_);
    return AnyElement(std::move(container_));
}

}  // namespace base
