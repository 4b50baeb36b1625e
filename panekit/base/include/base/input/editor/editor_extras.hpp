#pragma once
// What only a code editor keeps for its language features: the providers and
// their results, the decoration layers, the inline completion, the completion
// and code-action menus, the hover pop-over and the hover-definition link, and
// the pure steps that turn provider answers into what the text element paints.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/input/editor/completion.hpp"
#include "base/input/editor/lsp_types.hpp"
#include "base/input/editor/providers.hpp"
#include "base/input/editor/request_task.hpp"
#include "platform/color.hpp"

namespace input {

// ---- decorations

struct Decoration {
    ByteRange range;
    HighlightStyle style;
    bool operator==(const Decoration&) const = default;
};

namespace detail {
std::optional<ByteRange> adjust_annotation_range_across(ByteRange range, ByteRange replaced, std::size_t new_len);
}

// Where a range goes when [replaced.start, replaced.end) became `new_len` bytes;
// none when nothing of it is left. Text inserted at either end stays outside.
// Inline because a large note moves tens of thousands of ranges per keystroke,
// nearly all of them past the edit, where a range only shifts.
inline std::optional<ByteRange> adjust_annotation_range(ByteRange r, ByteRange replaced, std::size_t new_len) {
    const std::size_t b = replaced.start < replaced.end ? replaced.end : replaced.start;
    if (r.start <= b || r.start >= r.end) return detail::adjust_annotation_range_across(r, replaced, new_len);
    const std::size_t removed = b - replaced.start;
    if (new_len >= removed) {
        // Saturating at the largest offset, as every other case does.
        const std::size_t grow = new_len - removed, top = std::size_t(-1) - grow;
        const std::size_t s = r.start > top ? std::size_t(-1) : r.start + grow;
        const std::size_t e = r.end > top ? std::size_t(-1) : r.end + grow;
        if (s >= e) return std::nullopt;
        return ByteRange{s, e};
    }
    const std::size_t shrink = removed - new_len;  // less than r.start, which is past the replaced bytes
    return ByteRange{r.start - shrink, r.end - shrink};
}

struct DecorationCollections {
    std::vector<std::vector<Decoration>> layers;
    void adjust(ByteRange replaced, std::size_t new_len);
};

// ---- semantic tokens and document colours

struct SemanticToken {
    lsp::Range range;
    std::string type;
    bool operator==(const SemanticToken&) const = default;
};

struct DocumentColor {
    lsp::Range range;
    platform::Hsla color;  // hue as a fraction of a turn
    bool operator==(const DocumentColor&) const = default;
};

// More entries than this in one answer are not applied.
inline constexpr std::size_t max_document_colors = 10000;

// Relative five-number encoding to absolute ranges, sorted by start. A token
// whose type is outside the legend is skipped but still moves the position.
std::vector<SemanticToken> decode_semantic_tokens(const lsp::SemanticTokens& tokens,
                                                  const lsp::SemanticTokensLegend& legend);
platform::Hsla lsp_color_to_hsla(const lsp::Color& color);
// The colours as they are kept (sorted by start), or none when the answer is too large.
std::optional<std::vector<DocumentColor>> prepare_document_colors(const std::vector<lsp::ColorInformation>& colors);

// The styled tokens overlapping the visible byte range.
std::vector<std::pair<ByteRange, HighlightStyle>> semantic_token_styles(const std::vector<SemanticToken>& tokens,
                                                                        const Rope& text, ByteRange visible,
                                                                        const HighlightStyleResolver& resolver);
// The swatches of the colours touching lines [first_line, last_line].
std::vector<std::pair<ByteRange, platform::Hsla>> document_color_swatches(const std::vector<DocumentColor>& colors,
                                                                          const Rope& text, std::size_t first_line,
                                                                          std::size_t last_line);

// ---- providers and menus

struct Lsp {
    std::shared_ptr<CompletionProvider> completion_provider;
    std::vector<std::shared_ptr<CodeActionProvider>> code_action_providers;
    std::shared_ptr<HoverProvider> hover_provider;
    std::shared_ptr<DefinitionProvider> definition_provider;
    std::shared_ptr<DocumentColorProvider> document_color_provider;
    std::shared_ptr<SemanticTokenProvider> semantic_token_provider;
    std::shared_ptr<DefinitionOpener> definition_opener;
    std::vector<DocumentColor> document_colors;
    std::vector<SemanticToken> semantic_tokens;
    RequestTask hover_task;  // hover and definition lookups share it
    RequestTask document_color_task;
    RequestTask semantic_token_task;
    float completion_menu_width = 320.0f;
};

struct InlineCompletion {
    std::optional<lsp::InlineCompletionItem> item;
    RequestTask task;
};

struct CodeActionItem {
    lsp::CodeAction action;
    std::string provider_id;
};

// `revision` rises with every change of the items or the open flag, so the
// menu that mirrors this state sees each change once.
struct CodeActionMenuState {
    std::vector<CodeActionItem> items;
    bool open = false;
    std::uint64_t revision = 0;

    void show(std::vector<CodeActionItem> new_items) {
        items = std::move(new_items);
        open = true;
        ++revision;
    }
    // True when it was open.
    bool close() {
        if (!open) return false;
        open = false;
        ++revision;
        return true;
    }
    void clear() {
        items.clear();
        open = false;
        ++revision;
    }
};

// The completion menu (the completion fields) and the code-action menu.
struct ContextMenuContent : CompletionState {
    CodeActionMenuState code_action_menu;
};

struct HoverPopoverState {
    lsp::Hover hover;
    ByteRange symbol_range;
};

using LocationLinks = std::shared_ptr<const std::vector<lsp::LocationLink>>;

// The symbol shown as a definition link, and the last link shown, which the
// go-to-definition action follows.
struct HoverDefinition {
    LocationLinks links = std::make_shared<const std::vector<lsp::LocationLink>>();
    ByteRange range;
    ByteRange last_range;
    LocationLinks last_links;

    bool shown() const { return !links->empty(); }
    void clear();
    void update(ByteRange new_range, std::vector<lsp::LocationLink> new_links);
};

struct EditorExtras {
    Lsp lsp;
    DecorationCollections decorations;
    InlineCompletion inline_completion;
    ContextMenuContent context_menu;
    std::optional<HoverPopoverState> hover_popover;
    HoverDefinition hover_definition;
    RequestTask context_menu_task;  // the running completion or code-action request
};

}  // namespace input
