#pragma once
// The view half of a text input's state: what the text element reads to lay
// out and paint the input (layout mode, display map, decorations, style,
// scroll position) and what it writes back after every paint (the last
// layout, bounds, scroll values). It extends the code editor's `EditorView`
// (folds, animations, widgets, markers, the pending scroll), so the editor
// extensions work on it directly.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/input/editor/diagnostics.hpp"
#include "base/input/editor/display_map.hpp"
#include "base/input/editor/extensions.hpp"
#include "base/input/editor/search.hpp"
#include "base/input/highlight_entry.hpp"
#include "base/input/highlight_set.hpp"
#include "base/input/last_layout.hpp"
#include "base/input/layout_mode.hpp"
#include "platform/geometry.hpp"
#include "platform/highlight_style.hpp"
#include "platform/scroll.hpp"

namespace platform {
class App;
class TextSystem;
class Window;
using HitboxId = std::uint64_t;
}  // namespace platform

namespace input {

class InputHighlighter;

// A colour shown behind a byte range (document colours of the code editor).
struct ColorSwatch {
    ByteRange range;
    platform::Hsla color;
};

// What the overlay scrollbar of a text area or code editor draws from.
struct ScrollbarRecord {
    platform::Bounds viewport;
    platform::Size content;
    platform::Point offset;
    bool vertical_only = false;
    bool operator==(const ScrollbarRecord&) const = default;
};

// The code editor's per-frame extras; every default gives nothing.
class TextElementHooks {
public:
    virtual ~TextElementHooks() = default;
    virtual std::vector<HighlightList> decoration_layers() const { return {}; }
    virtual HighlightList semantic_token_styles(const Rope&, ByteRange, const HighlightStyleResolver*) const {
        return {};
    }
    virtual std::vector<ColorSwatch> document_color_swatches(const Rope&, std::size_t /*first_line*/) const {
        return {};
    }
    virtual std::optional<ByteRange> hover_symbol_range() const { return std::nullopt; }
    virtual std::optional<HighlightEntry> hover_definition_style(const InputEditorStyle&) const { return std::nullopt; }
    // A hitbox over the hovered definition link (the pointer shows a hand over it).
    virtual std::optional<platform::HitboxId> hover_definition_hitbox(platform::Window&) const { return std::nullopt; }
    // While a completion or code-action menu is open the editor paints as focused.
    virtual bool context_menu_open() const { return false; }
    // Whether a drag selection's edge auto-scroll runs (prepaint leaves the vertical offset to it).
    virtual bool auto_scroll_active() const { return false; }
    // Whether something is drawn where the last painted layout put the text (a
    // menu at the cursor, a hover popover): a frame that moves the layout then
    // asks for one more, so that it follows. Without one, nothing needs it.
    virtual bool follows_layout() const { return false; }
};

struct TextPadding {
    float top = 0, right = 0, bottom = 0, left = 0;
    bool operator==(const TextPadding&) const = default;
};

class TextViewState : public EditorView {
public:
    // `text_system` shapes the soft wrap; it may be null (no wrapping).
    explicit TextViewState(platform::TextSystem* text_system);
    TextViewState(TextViewState&&) noexcept;
    TextViewState& operator=(TextViewState&&) noexcept;
    ~TextViewState();

    DisplayMap& map() { return *map_; }
    const DisplayMap& map() const { return *map_; }

    // ---- set by the owner
    LayoutMode mode;
    bool show_whitespace = false;
    bool focus_mode = false;
    bool syntax_highlighting = true;
    bool wrapping_indent = true;
    std::uint8_t text_align = 0;  // 0 left, 1 centre, 2 right
    TextPadding padding;
    std::optional<std::size_t> empty_bottom_lines;
    std::optional<std::size_t> cursor_surrounding_lines;
    std::vector<std::size_t> horizontal_rule_lines;
    // Where the text after a tag padding range ends, in characters: the blank
    // run is drawn wider (never narrower) so that what follows it, a heading's
    // tags, ends at this column; each blank keeps a place of its own for the
    // caret. None: drawn as it is.
    std::optional<std::size_t> tags_column;
    HighlightSet extra_highlights;
    std::vector<ByteRange> concealed;
    std::optional<std::vector<std::uint32_t>> line_indent_chars;
    std::optional<std::vector<std::uint8_t>> line_alignments;
    std::optional<std::string> inline_completion;
    InputEditorStyle editor_style;
    // Resolved against the theme by the input view on every render.
    InputEditorStyle resolved_style;
    // Not owned; the code editor keeps them alive while the element is drawn.
    InputHighlighter* highlighter = nullptr;
    const DiagnosticSet* diagnostics = nullptr;
    const SearchSession* search = nullptr;
    std::shared_ptr<TextElementHooks> hooks;
    // Whether overlays drawn at the text are shown (menus at the cursor,
    // popovers, the search panel), set on every render by the view that draws
    // them. They are placed by the last frame's layout, so while one is shown
    // a frame that moves the cursor has them render again.
    bool overlays_shown = false;

    // ---- kept between frames by the element
    std::optional<ScrollbarRecord> scrollbar;
    std::optional<LastLayout> last_layout;
    std::optional<platform::Bounds> last_bounds;
    platform::Bounds last_element_bounds;
    platform::Size last_scroll_size;
    std::optional<std::size_t> last_cursor_offset;
    std::optional<Selection> last_selection;
    std::optional<platform::Point> smoothed_cursor;
    // A byte offset the next prepaint scrolls into view (with the cursor's
    // surrounding padding), placed by that frame's display map, soft wrap and
    // folds included: for a jump made before the text was ever laid out, as
    // when a note has just been opened, where the last layout describes
    // another text. Cleared once applied.
    std::optional<std::size_t> reveal_offset;
    // With reveal_offset: a line outside the view is brought to a few lines
    // below its top (a jump), not to the nearest edge. Cleared with it.
    bool reveal_near_top = false;

    const TextElementHooks& extras() const;

private:
    std::unique_ptr<DisplayMap> map_;
};

// The app clock as the animations count time.
Instant view_now(const platform::App& app);

// The theme's focus-ring colour (installed by the component theme).
platform::Hsla focus_ring_color(const platform::App& app);

}  // namespace input
