#pragma once
// `Inline`: the element that lays out and paints one piece of inline text of
// rich text (a paragraph, a heading, a table cell, a code block, or one
// fragment of an inline flow). It draws the text with its highlights, shows
// the part of the window-wide selection that falls on it, reports where its
// characters lie to the view it is painted in, selects a word or the whole
// text on a double or triple click and follows links.
//
// An `Inline` finds the rich text view it is painted in through the top of
// `GlobalState`'s text-view stack: the view pushes a `TextViewFrame` before
// painting its blocks and pops it afterwards. Outside a view an `Inline`
// only paints its text, the link cursor and follows link clicks.
//
// The element is rebuilt every frame; its `InlineState` (owned by the node it
// draws) carries the text and the last computed selection between frames.
// UI thread only.

#include "base/text/document.hpp"
#include "base/text/inline_text.hpp"
#include "platform/element.hpp"
#include "platform/text.hpp"
#include "platform/window.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace base {

using LinkRange = std::pair<ByteRange, LinkMark>;
using SharedLinks = std::shared_ptr<const std::vector<LinkRange>>;

// The kind of a view's own selection made by a double (word) or triple (line) click.
enum class MultiClickKind : std::uint8_t { Word = 0, Line = 1, None = 2 };

// What an inline element reads of the rich text view painting it, and where
// it reports back. The view fills it for the frame and reads `rects` after
// its blocks are painted.
struct TextViewFrame {
    bool selectable = true;
    bool select_all = false;
    MultiClickKind multi_click_kind = MultiClickKind::None;
    // The window position of the view's multi-click: its anchor plus the
    // view's origin plus the list's scroll offset.
    platform::Point multi_click_point;
    bool has_multi_click_text = false;
    // The window positions of the selection's anchor and head, while the
    // view's participant holds a snapshot with them.
    std::optional<std::pair<platform::Point, platform::Point>> window_points;
    Hsla selection_color;
    // Areas covered by text this frame, in window coordinates.
    std::vector<platform::Bounds> rects;
    // The view records a double or triple click made in one of its texts.
    std::function<void(MultiClickKind kind, std::string text, platform::Point position, platform::App& app)>
        set_multi_click_selection;
    // Asks the view for a new frame.
    std::function<void(platform::App& app)> notify;
};

// The frame on top of the text-view stack, if any.
std::shared_ptr<TextViewFrame> current_text_view(platform::App& app);
// Pushes and pops a frame around the painting of a view's blocks.
void push_text_view(platform::App& app, std::shared_ptr<TextViewFrame> frame);
void pop_text_view(platform::App& app);

// The characters of a laid-out text by the window selection's geometry: the
// first to the last character whose centre lies between the two points
// (both relative to the layout's origin), row by row.
std::optional<ByteRange> geometric_selection(const platform::TextLayout& layout, const std::string& text,
                                             platform::Point anchor, platform::Point head, float line_height);

class Inline final : public platform::Element {
public:
    Inline(platform::ElementId id, SharedInlineState state, SharedLinks links, HighlightRanges highlights,
           LinkClickHandler link_handler);

    // The state of the whole text this element is a fragment of, and the
    // fragment's start in it (the inline flow's fragments).
    Inline&& group(SharedInlineState group, std::size_t offset) &&;
    // Draws at this window position instead of the laid-out bounds' origin.
    Inline&& origin(platform::Point origin) &&;
    // A single shaped row made beforehand, drawn without measuring.
    Inline&& prepared(platform::ShapedLine line, float line_height) &&;

    // The first link whose range holds the index under `position`.
    static std::optional<LinkMark> link_for_position(const platform::TextLayout& layout, platform::Point layout_origin,
                                                     const std::vector<LinkRange>& links, platform::Point position);

    platform::LayoutId request_layout(platform::Window& window, platform::App& app) override;
    void prepaint(platform::Bounds bounds, platform::Window& window, platform::App& app) override;
    void paint(platform::Bounds bounds, platform::Window& window, platform::App& app) override;

private:
    std::optional<ByteRange> computed_selection(const platform::TextLayout& layout, platform::Point at,
                                                platform::Bounds bounds, const TextViewFrame& frame,
                                                platform::Window& window) const;
    void install_listeners(platform::Bounds bounds, platform::Point at, std::shared_ptr<TextViewFrame> view,
                           bool mouse_up, platform::Window& window);

    platform::ElementId id_;
    SharedInlineState state_;
    SharedText text_;
    SharedLinks links_;
    HighlightRanges highlights_;
    LinkClickHandler link_handler_;
    std::optional<std::pair<SharedInlineState, std::size_t>> group_;
    std::optional<platform::Point> origin_;
    std::optional<std::pair<platform::ShapedLine, float>> prepared_;
    std::optional<platform::Text> styled_text_;
    platform::HitboxId hitbox_ = 0;
    platform::Point drawn_at_;
};

}  // namespace base
