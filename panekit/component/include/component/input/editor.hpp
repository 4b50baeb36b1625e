#pragma once
// The framed code editor and text area: an `Input` over an editor-mode or a
// text-area-mode state with their own defaults. The code editor writes in the
// theme's monospace face and never shows the focus border or ring; the text
// area is a plain multi-line `Input`. The caller's style is applied last.
// Render-once; UI thread only.

#include "component/input/input.hpp"

namespace component {

// What the two wrappers carry over to their `Input`.
template <class Self>
class FramedTextOptions {
public:
    Self style(const std::function<void(platform::StyleRefinement&)>& f) && {
        f(style_);
        return self();
    }
    Self height(platform::Length h) && { height_ = h; return self(); }
    Self accessibility_label(std::string s) && { accessibility_label_ = std::move(s); return self(); }
    Self appearance(bool on) && { appearance_ = on; return self(); }
    Self bordered(bool on) && { bordered_ = on; return self(); }
    Self disabled(bool on) && { disabled_ = on; return self(); }
    Self read_only(bool on) && { read_only_ = on; return self(); }
    Self role(input::RoleOverride r) && { role_ = std::move(r); return self(); }
    // The right-click menu in place of the default one (replaces an earlier builder).
    Self context_menu(ContextMenuBuilder builder) && {
        context_menu_ = std::make_shared<const ContextMenuBuilder>(std::move(builder));
        return self();
    }

protected:
    Self self() { return std::move(static_cast<Self&>(*this)); }
    Input apply(Input input) const;

    platform::StyleRefinement style_;
    platform::Length height_;
    std::optional<std::string> accessibility_label_;
    bool appearance_ = true;
    bool bordered_ = true;
    bool disabled_ = false;
    bool read_only_ = false;
    input::RoleOverride role_;
    std::shared_ptr<const ContextMenuBuilder> context_menu_;
};

class Editor : public FramedTextOptions<Editor> {
public:
    explicit Editor(platform::Entity<EditorState> state) : state_(std::move(state)) {}
    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::Entity<EditorState> state_;
};

class Textarea : public FramedTextOptions<Textarea> {
public:
    explicit Textarea(platform::Entity<TextareaState> state) : state_(std::move(state)) {}
    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::Entity<TextareaState> state_;
};

}  // namespace component
