#pragma once
// The overlay scrollbar of a text area or code editor. It draws from the
// scrollbar record the text element's prepaint stores in the view state and
// drives the input's own scroll handle; no record, no scrollbar.

#include <memory>
#include <utility>

#include "base/input/text_view.hpp"
#include "base/scroll_handles.hpp"
#include "base/scrollbar_element.hpp"
#include "platform/element.hpp"
#include "platform/window.hpp"

namespace input {

// `State` gives `view` (an `InputBaseState<M>`).
template <class State>
class EditorScrollbar final : public platform::Element {
public:
    explicit EditorScrollbar(platform::Entity<State> state) : state_(std::move(state)) {}

    // Over the whole input, like the kit's scrollbar, but taking no flex share.
    platform::LayoutId request_layout(platform::Window& window, platform::App&) override {
        platform::Style s;
        s.position = platform::Position::absolute;
        s.width = platform::percent(100);
        s.height = platform::percent(100);
        return window.request_layout(s, {});
    }

    void prepaint(platform::Bounds, platform::Window& window, platform::App& app) override {
        bar_ = platform::AnyElement();
        const TextViewState& view = state_.read(app).view;
        if (!view.scrollbar) return;
        const ScrollbarRecord record = *view.scrollbar;
        platform::ScrollHandle handle = view.scroll_handle;  // shares the input's scroll state
        if (handle.offset() != record.offset) handle.set_offset(record.offset);
        auto bar = scrollbar::Scrollbar(std::make_shared<scrollbar::ContainerScrollbarHandle>(handle))
                       .id("editor-scrollbar")
                       .bounds(record.viewport)
                       .scroll_size(record.content);
        if (record.vertical_only) bar = std::move(bar).vertical();
        bar_ = platform::AnyElement(std::move(bar));
        bar_.layout_as_root(record.viewport.origin, record.viewport.size, window, app);
    }

    void paint(platform::Bounds, platform::Window& window, platform::App& app) override {
        if (bar_) bar_.paint(window, app);
    }

private:
    platform::Entity<State> state_;
    platform::AnyElement bar_;
};

template <class State>
EditorScrollbar<State> editor_scrollbar(platform::Entity<State> state) {
    return EditorScrollbar<State>(std::move(state));
}

}  // namespace input
