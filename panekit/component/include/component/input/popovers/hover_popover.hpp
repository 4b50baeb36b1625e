#pragma once
// The two small popovers of a code editor: `HoverPopover` shows what the
// hover provider answered for a symbol, `DiagnosticPopover` the message of
// one diagnostic in its severity's colours. Both draw through
// `hover_popover::Popover`, which measures its content on its own and places
// it beside a byte range of the editor's text: above the range when there is
// room, else below it; right-aligned with the range's end when it would
// overflow the window's right edge; and then kept 8 px inside the window.
//
// The editor's overlay host decides when each popover exists. Both hold the
// editor weakly (the registry that keeps them is an application global, so a
// strong handle would keep a closed editor and its text alive); a popover
// whose editor is gone draws nothing. UI thread only.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "base/input/state.hpp"
#include "component/input/text_input_state.hpp"
#include "platform/context.hpp"
#include "platform/element.hpp"
#include "platform/style.hpp"

namespace component {

namespace hover_popover {

// The content's limits in a window of that size.
float width_limit(float window_width, float max_width);
float height_limit(float window_height);

// The top left of a `content`-sized box for a range whose start's top left is
// `anchor` and whose extent (start to end, one line tall at least) is `range`.
platform::Point place(platform::Point anchor, platform::Size range, platform::Size content, platform::Size window);

class Popover final : public platform::Element {
public:
    Popover(platform::ElementId id, platform::WeakEntity<EditorState> target, std::size_t start, std::size_t end,
            std::string content);

    Popover&& style(platform::StyleRefinement s) && {
        style_ = std::move(s);
        return std::move(*this);
    }

    platform::LayoutId request_layout(platform::Window& window, platform::App& app) override;
    void prepaint(platform::Bounds bounds, platform::Window& window, platform::App& app) override;
    void paint(platform::Bounds bounds, platform::Window& window, platform::App& app) override;

private:
    platform::StyleRefinement style_;
    platform::ElementId id_;
    platform::WeakEntity<EditorState> target_;
    std::string content_text_;
    std::size_t start_ = 0, end_ = 0;
    float max_width_ = 500;
    // What layout found, for prepaint and paint.
    std::optional<platform::AnyElement> content_;
    platform::Point anchor_;
    platform::Size range_;
    platform::Bounds placed_;
};

}  // namespace hover_popover

class HoverPopover {
public:
    using Cx = platform::Context<HoverPopover>;

    static platform::Entity<HoverPopover> create(const platform::Entity<EditorState>& target, std::size_t start,
                                                 std::size_t end, lsp::Hover hover, platform::App& app);

    const platform::WeakEntity<EditorState>& target() const { return target_; }
    const lsp::Hover& hover() const { return *hover_; }
    std::size_t start() const { return start_; }
    std::size_t end() const { return end_; }

    platform::AnyElement render(platform::Window& window, Cx& cx);

private:
    HoverPopover() = default;
    platform::WeakEntity<EditorState> target_;
    std::shared_ptr<const lsp::Hover> hover_;
    std::size_t start_ = 0, end_ = 0;
};

class DiagnosticPopover {
public:
    using Cx = platform::Context<DiagnosticPopover>;

    static platform::Entity<DiagnosticPopover> create(platform::WeakEntity<EditorState> target,
                                                      std::shared_ptr<const input::DiagnosticEntry> diagnostic,
                                                      platform::App& app);

    const input::DiagnosticEntry& diagnostic() const { return *diagnostic_; }

    platform::AnyElement render(platform::Window& window, Cx& cx);

private:
    DiagnosticPopover() = default;
    platform::WeakEntity<EditorState> target_;
    std::shared_ptr<const input::DiagnosticEntry> diagnostic_;
};

}  // namespace component
