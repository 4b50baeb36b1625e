#pragma once
// The framed text input every panel draws: a render-once element built
// around a text input state (text_input_state.hpp) for one frame.
//
// Each render, in order: tells the window root whether this input has the
// keyboard focus (the root's record changes, and the root redraws, only when
// the focused input changes); pushes its presentation into the state (editor
// style, highlighter factory, text insets, the disabled, read-only and
// alignment flags, the right-click menu hook), notifying the state only when
// a flag changed, so re-rendering a parent never loops; collects the state's
// overlays; and builds the frame: size-dependent metrics, background, border,
// focus ring, accessibility strings, an optional prefix, the text, a suffix
// area (spinner, mask toggle, clear button, the caller's suffix) and the
// overlays.
//
// Everything that must outlive the frame lives in the state entity, in the
// window-keyed frame focus handle ("input-frame-focus", state id) and in the
// root's focus record. UI thread only.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/input/input_base.hpp"
#include "platform/accessibility.hpp"
#include "component/input/content_type.hpp"
#include "component/input/input_menu.hpp"
#include "component/input/text_input_state.hpp"
#include "component/size.hpp"
#include "platform/div.hpp"
#include "platform/element.hpp"
#include "platform/window.hpp"

namespace component {

// Background and text colour of input-like controls.
std::pair<platform::Hsla, platform::Hsla> input_style(bool disabled, const platform::App& app);

// Records `state` as the root's focused input when it holds the focus exactly,
// forgets it when it does not and was the one recorded. Answers whether it
// holds the focus. A window without a root is left alone.
bool sync_focused_input_registry(const TextInputState& state, platform::Window& window, platform::App& app);

// The content-type hint of the window's focused text field; Linux has none,
// so this goes to the base layer's no-op.
void sync_native_content_type(platform::Window& window, ContentType content_type, bool enabled);

class Input {
public:
    explicit Input(platform::Entity<SingleLineState> state) : state_(std::move(state)) {}
    // For the wrappers of the other two modes.
    explicit Input(TextInputState state) : state_(std::move(state)) {}

    Input style(const std::function<void(platform::StyleRefinement&)>& f) && {
        f(style_);
        return std::move(*this);
    }
    Input height(platform::Length h) && { height_ = h; return std::move(*this); }
    Input size(ComponentSize s) && { size_ = s; return std::move(*this); }
    Input id(platform::ElementId id) && { id_ = std::move(id); return std::move(*this); }
    // Kept for a desktop whose accessibility tree names elements; Linux has none.
    Input accessibility_identifier(std::string s) && { accessibility_identifier_ = std::move(s); return std::move(*this); }
    Input accessibility_label(std::string s) && { accessibility_label_ = std::move(s); return std::move(*this); }
    Input prefix(platform::AnyElement e) && { prefix_ = std::move(e); return std::move(*this); }
    Input suffix(platform::AnyElement e) && { suffix_ = std::move(e); return std::move(*this); }
    Input appearance(bool on) && { appearance_ = on; return std::move(*this); }
    Input cleanable(bool on) && { cleanable_ = on; return std::move(*this); }
    Input mask_toggle(bool on) && { mask_toggle_ = on; return std::move(*this); }
    Input disabled(bool on) && { disabled_ = on; return std::move(*this); }
    Input read_only(bool on) && { read_only_ = on; return std::move(*this); }
    Input bordered(bool on) && { bordered_ = on; return std::move(*this); }
    Input focus_bordered(bool on) && { focus_bordered_ = on; return std::move(*this); }
    Input content_type(ContentType t) && { content_type_ = t; return std::move(*this); }
    Input role(input::RoleOverride r) && { role_ = std::move(r); return std::move(*this); }
    // The right-click menu, built afresh at each right click in place of the
    // default one (replaces an earlier builder).
    Input context_menu(ContextMenuBuilder builder) && {
        context_menu_ = std::make_shared<const ContextMenuBuilder>(std::move(builder));
        return std::move(*this);
    }
    Input context_menu(std::shared_ptr<const ContextMenuBuilder> builder) && {
        context_menu_ = std::move(builder);
        return std::move(*this);
    }

    // The set-value action of assistive technology: a string replaces the
    // whole text, the caret goes to its end and the view back to the origin;
    // anything else is ignored.
    static void handle_accessibility_set_value(const TextInputState& state, const platform::AccessibilityValue& value,
                                               platform::Window& window, platform::App& app);

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    TextInputState state_;
    platform::StyleRefinement style_;
    platform::Length height_;
    ComponentSize size_ = ComponentSize::Medium();
    std::optional<platform::ElementId> id_;
    std::optional<std::string> accessibility_identifier_;
    std::optional<std::string> accessibility_label_;
    std::optional<platform::AnyElement> prefix_;
    std::optional<platform::AnyElement> suffix_;
    bool appearance_ = true;
    bool cleanable_ = false;
    bool mask_toggle_ = false;
    bool disabled_ = false;
    bool read_only_ = false;
    bool bordered_ = true;
    bool focus_bordered_ = true;
    ContentType content_type_ = ContentType::Plain;
    input::RoleOverride role_;
    std::shared_ptr<const ContextMenuBuilder> context_menu_;
};

}  // namespace component
