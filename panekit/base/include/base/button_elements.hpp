/*
 * Collects the looks, children, callbacks and value flags of a control in a builder and hands the
 * result to the platform as an element. Setters run on an rvalue and return the builder by move,
 * so a chain passes one set of contents from object to object. container() and, where present,
 * style_layers() instead give references into the current object, for changes the setters do not
 * cover. into_element() ends the chain by moving the builder into platform::component, and
 * render() likewise consumes it.
 */
#pragma once
// The drawn base buttons, check boxes, switches and progress bars. Each is a
// one-shot component: built, rendered once, dropped. The value states belong
// to the caller; a click reports the wanted value and the caller re-renders.
// Colours and sizes come from the component layer through the style layers.

#include "base/button.hpp"
#include "base/styled.hpp"
#include "platform/div.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace base {

// The role name recorded for assistive technology.
const char* role_name(Role role);

using ClickCallback = std::shared_ptr<const std::function<void(const platform::ClickEvent&, platform::Window&, platform::App&)>>;
using ChangeCallback = std::shared_ptr<const std::function<void(bool, platform::Window&, platform::App&)>>;

// The id is required: there is no default constructor. A named button must be moved into each
// setter and assigned back, as in b = std::move(b).selected(true), because the setters refuse an
// lvalue.
class Button {
public:
    explicit Button(platform::ElementId id);

    // The rendered container: the caller may set its hover, active and other looks.
    platform::Div& container() { return container_; }
    // Replaces the whole base style given earlier rather than merging with it; the selected and
    // disabled layers in styles_ are kept apart from it.
    Button style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }
    Button styles(const ButtonStyles::Look& selected, const ButtonStyles::Look& disabled,
                    const platform::StyleRefinement& extra) && {
        // The same extra refinement goes into both layers, after their own colours, so it can
        // override a colour in either.
        styles_.apply(selected, disabled, extra);
        return std::move(*this);
    }
    Button on_click(std::function<void(const platform::ClickEvent&, platform::Window&, platform::App&)> f) && {
        // decltype(f) names the std::function type itself, since f is taken by value. The function
        // is shared and const, so copying the pointer does not copy the captures. An empty
        // function still gives a non-null pointer; null means on_click was not called.
        on_click_ = std::make_shared<const decltype(f)>(std::move(f));
        return std::move(*this);
    }
    Button track_focus(platform::FocusHandle h) && { focus_handle_ = std::move(h); return std::move(*this); }
    Button accessibility_label(std::string l) && { label_ = std::move(l); return std::move(*this); }
    // Appends, so children keep the order of the calls.
    Button child(platform::AnyElement c) && { children_.push_back(std::move(c)); return std::move(*this); }
    Button tab_index(int i) && { tab_index_ = i; return std::move(*this); }
    // Sets the state to show and does not flip it; the caller passes the current value each time
    // it builds the button.
    Button selected(bool on) && { selected_ = on; return std::move(*this); }
    Button disabled(bool on) && { disabled_ = on; return std::move(*this); }
    Button tab_stop(bool on) && { tab_stop_ = on; return std::move(*this); }
    Button focusable(bool on) && { focusable_ = on; return std::move(*this); }
    Button role(RoleOverride r) && { role_ = r; return std::move(*this); }

    bool is_disabled() const { return disabled_; }
    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    // Must come last: the contents are moved out, so the builder and references obtained from
    // container() are spent afterwards.
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::Div container_;
    platform::StyleRefinement style_;
    ButtonStyles styles_;
    std::optional<platform::FocusHandle> focus_handle_;
    platform::ElementId id_;
    // Unset means no label was given, which stays distinct from an empty label.
    std::optional<std::string> label_;
    std::vector<platform::AnyElement> children_;
    ClickCallback on_click_;
    int tab_index_ = 0;
    bool selected_ = false;
    bool disabled_ = false;
    // Tab stop and focusable start on, so a caller opts out of keyboard access rather than into
    // it.
    bool tab_stop_ = true;
    bool focusable_ = true;
    RoleOverride role_;
};

// A button-like element with no behaviour of its own.
using Toggle = Button;

// Shows three states but reports a bool, so a change can ask for on or off and never for
// Indeterminate; only the caller can set that. By checkbox_click_value, Unchecked and
// Indeterminate ask for true, Checked for false.
class Checkbox {
public:
    explicit Checkbox(platform::ElementId id);

    platform::Div& container() { return container_; }
    Checkbox style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }
    Checkbox styles(platform::Hsla disabled_text, const platform::StyleRefinement& extra) && {
        // Fills the disabled layer; looks for checked and indeterminate are set through
        // style_layers().
        styles_.apply(disabled_text, extra);
        return std::move(*this);
    }
    // The reference belongs to this object. A later setter moves the contents into a new one, so
    // edit the layers on a named builder between chains, not through a reference kept across a
    // setter call.
    CheckboxStyles& style_layers() { return styles_; }
    Checkbox on_change(std::function<void(bool, platform::Window&, platform::App&)> f) && {
        on_change_ = std::make_shared<const decltype(f)>(std::move(f));
        return std::move(*this);
    }
    Checkbox track_focus(platform::FocusHandle h) && { focus_handle_ = std::move(h); return std::move(*this); }
    Checkbox accessibility_label(std::string l) && { label_ = std::move(l); return std::move(*this); }
    Checkbox child(platform::AnyElement c) && { children_.push_back(std::move(c)); return std::move(*this); }
    Checkbox tab_index(int i) && { tab_index_ = i; return std::move(*this); }
    Checkbox disabled(bool on) && { disabled_ = on; return std::move(*this); }
    Checkbox tab_stop(bool on) && { tab_stop_ = on; return std::move(*this); }
    Checkbox state(CheckboxState s) && { state_ = s; return std::move(*this); }
    Checkbox role(RoleOverride r) && { role_ = r; return std::move(*this); }

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::Div container_;
    platform::StyleRefinement style_;
    CheckboxStyles styles_;
    std::optional<platform::FocusHandle> focus_handle_;
    platform::ElementId id_;
    std::optional<std::string> label_;
    std::vector<platform::AnyElement> children_;
    ChangeCallback on_change_;
    int tab_index_ = 0;
    bool disabled_ = false;
    bool tab_stop_ = true;
    CheckboxState state_ = CheckboxState::Unchecked;
    RoleOverride role_;
};

// The box that shows a check box's mark; no input handling of its own.
class CheckboxIndicator {
public:
    // Needs no id, as it takes no input.
    CheckboxIndicator() = default;
    platform::Div& container() { return container_; }
    CheckboxIndicator style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }
    // The checked layer takes the base theme's primary colour as its fill.
    CheckboxIndicator styles(platform::Hsla border, const platform::App& app, platform::Hsla disabled_color, bool fill) &&;
    // Gives access to the indeterminate layer too, for which styles() takes no argument.
    CheckboxStyles& style_layers() { return styles_; }
    CheckboxIndicator child(platform::AnyElement c) && { children_.push_back(std::move(c)); return std::move(*this); }
    CheckboxIndicator disabled(bool on) && { disabled_ = on; return std::move(*this); }
    // Nothing links the indicator to its check box, so the caller must give both the same state
    // and disabled flag or they will show different things.
    CheckboxIndicator state(CheckboxState s) && { state_ = s; return std::move(*this); }

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::Div container_;
    platform::StyleRefinement style_;
    CheckboxStyles styles_;
    std::vector<platform::AnyElement> children_;
    bool disabled_ = false;
    CheckboxState state_ = CheckboxState::Unchecked;
};

// Has two states, and unlike Button and Checkbox offers no setter for a focus handle or a role.
class Switch {
public:
    explicit Switch(platform::ElementId id);

    platform::Div& container() { return container_; }
    Switch style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }
    // Passes on just the disabled text colour; the checked layer is reached through
    // style_layers().
    Switch styles(platform::Hsla disabled_text) && { styles_.apply(disabled_text); return std::move(*this); }
    SwitchStyles& style_layers() { return styles_; }
    Switch on_change(std::function<void(bool, platform::Window&, platform::App&)> f) && {
        on_change_ = std::make_shared<const decltype(f)>(std::move(f));
        return std::move(*this);
    }
    Switch accessibility_label(std::string l) && { label_ = std::move(l); return std::move(*this); }
    Switch child(platform::AnyElement c) && { children_.push_back(std::move(c)); return std::move(*this); }
    Switch tab_index(int i) && { tab_index_ = i; return std::move(*this); }
    Switch checked(bool on) && { checked_ = on; return std::move(*this); }
    Switch disabled(bool on) && { disabled_ = on; return std::move(*this); }
    Switch tab_stop(bool on) && { tab_stop_ = on; return std::move(*this); }

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::Div container_;
    platform::StyleRefinement style_;
    SwitchStyles styles_;
    platform::ElementId id_;
    std::optional<std::string> label_;
    std::vector<platform::AnyElement> children_;
    // Null until on_change is called.
    ChangeCallback on_change_;
    int tab_index_ = 0;
    bool checked_ = false;
    bool disabled_ = false;
    bool tab_stop_ = true;
};

// The track and thumb of a switch: composed style and children only.
class SwitchPart {
public:
    SwitchPart() = default;
    // id() consumes the Div and returns it, so the result has to be assigned back. A part built
    // with the default constructor keeps a container without an id.
    explicit SwitchPart(platform::ElementId id) { container_ = std::move(container_).id(std::move(id)); }
    platform::Div& container() { return container_; }
    SwitchPart style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }
    SwitchPart styles(const platform::Background& checked_fill, const platform::Background& disabled_fill) && {
        // Sets fills and no text colour, unlike the styles() of Switch.
        styles_.apply_track(checked_fill, disabled_fill);
        return std::move(*this);
    }
    SwitchStyles& style_layers() { return styles_; }
    SwitchPart child(platform::AnyElement c) && { children_.push_back(std::move(c)); return std::move(*this); }
    SwitchPart checked(bool on) && { checked_ = on; return std::move(*this); }
    SwitchPart disabled(bool on) && { disabled_ = on; return std::move(*this); }

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::Div container_;
    platform::StyleRefinement style_;
    SwitchStyles styles_;
    std::vector<platform::AnyElement> children_;
    bool checked_ = false;
    bool disabled_ = false;
};

// Starts unchecked and enabled; the id pairs the switch's own id with a part name.
inline SwitchPart switch_track(platform::ElementId id) { return SwitchPart(std::move(id)); }
// Has no id and takes the checked flag at once, whereas the track needs a separate checked() call;
// pass both the same value. Disabled must be set on each part as well.
inline SwitchPart switch_thumb(bool checked) { return SwitchPart().checked(checked); }

// Holds the value and the indeterminate flag independently: turning the flag on leaves the stored
// value as it was.
class Progress {
public:
    Progress() = default;
    platform::Div& container() { return container_; }
    Progress style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }
    Progress accessibility_label(std::string l) && { label_ = std::move(l); return std::move(*this); }
    Progress child(platform::AnyElement c) && { children_.push_back(std::move(c)); return std::move(*this); }
    // Clamps on entry, the one place value_ is set after construction, so get_value() stays within
    // range: 130 is stored as 100 and -5 as 0.
    Progress value(float v) && { value_ = clamp_progress(v); return std::move(*this); }
    Progress indeterminate(bool on) && { indeterminate_ = on; return std::move(*this); }
    // Adds a full-size canvas that paints the indeterminate arc for animation
    // phase `phase` (0..1) with the caller's routine.
    using SweepPainter = std::function<void(platform::Bounds, Sweep, platform::Window&, platform::App&)>;
    // The painter is given the canvas bounds and the arc as a Sweep in percentages, not the raw
    // phase, so it must convert those to angles or lengths itself.
    Progress sweep(float phase, SweepPainter paint) &&;
    float get_value() const { return value_; }

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::Div container_;
    platform::StyleRefinement style_;
    std::optional<std::string> label_;
    std::vector<platform::AnyElement> children_;
    float value_ = 0;
    bool indeterminate_ = false;
};

}  // namespace base
