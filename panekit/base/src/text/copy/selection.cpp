// Selection tests, clearing and the selected plain text of paragraphs and code.
#include "base/text/copy.hpp"

#include <algorithm>

#include "text/copy/clamp.hpp"
#include "platform/unicode.hpp"

namespace base {

// The result is ordered and lies within the text, so callers can slice without further checks. In
// a text of 10 ASCII bytes, a selection from 12 back to 4 becomes 4 to 10.
std::optional<ByteRange> clamp_to_text(const std::string& text, std::optional<ByteRange> selection) {
    if (!selection) return std::nullopt;
    std::size_t a = std::min({selection->start, selection->end, text.size()});
    std::size_t b = std::min(std::max(selection->start, selection->end), text.size());
    // The start moves down and the end up, so a character that is only partly covered is taken
    // whole. With a two-byte character at 3 to 5, a selection of 4 to 6 becomes 3 to 6.
    a = platform::unicode::floor_char_boundary(text, a);
    b = platform::unicode::ceil_char_boundary(text, b);
    return ByteRange{a, b};
}

// Text and selection are taken in the same `with_fields` call, and the selection is clamped
// against the text just stored in the view, so the two belong together. A state without text is
// read as empty text, so `view.text` can be dereferenced.
StateView read_state(const InlineState& state) {
    StateView view;
    state.with_fields([&](const InlineState::Fields& f) {
        view.text = f.text ? f.text : empty_text();
        view.selection = clamp_to_text(*view.text, f.selection);
    });
    return view;
}

std::string selected_slice(const InlineState& state) {
    StateView v = read_state(state);
    if (!v.selection) return {};
    return v.text->substr(v.selection->start, v.selection->length());
}

namespace {
// A range that is set but empty counts as a selection here, although it yields no text.
bool holds_selection(const SharedInlineState& state) { return state && state->selection().has_value(); }
void clear(const SharedInlineState& state) {
    if (state) state->set_selection(std::nullopt);
}
}  // namespace

// A paragraph's text may be spread over several states, its own and those of its runs, so all have
// to be asked.
bool has_selection(const Paragraph& paragraph) {
    if (holds_selection(paragraph.state)) return true;
    return std::any_of(paragraph.children.begin(), paragraph.children.end(),
                       [](const InlineNode& run) { return holds_selection(run.state); });
}

// The paragraph can be const because the selection lives in the shared states, not in the node.
// Whoever shares these states sees the selection go.
void clear_selection(const Paragraph& paragraph) {
    for (const auto& run : paragraph.children) clear(run.state);
    clear(paragraph.state);
}

namespace {
template <class Children>
bool any_child_selected(const Children& children) {
    return std::any_of(children.begin(), children.end(), [](const BlockNode& b) { return has_selection(b); });
}
}  // namespace

// Containers recurse through `any_child_selected` and stop at the first hit. A code block with
// `line_start` is asked through its gutter state, otherwise through its plain one, the same choice
// `selected_text` makes. Other kinds of node report no selection.
bool has_selection(const BlockNode& block) {
    return std::visit(
        [](const auto& node) -> bool {
            using T = std::decay_t<decltype(node)>;
            if constexpr (std::is_same_v<T, Paragraph>) return has_selection(node);
            else if constexpr (std::is_same_v<T, BlockNode::Heading>) return has_selection(node.paragraph);
            else if constexpr (std::is_same_v<T, BlockNode::Div> || std::is_same_v<T, BlockNode::Blockquote> ||
                               std::is_same_v<T, BlockNode::Center> || std::is_same_v<T, BlockNode::List> ||
                               std::is_same_v<T, BlockNode::ListItem>)
                return any_child_selected(node.children);
            else if constexpr (std::is_same_v<T, CodeBlock>)
                return holds_selection(node.line_start ? node.gutter_state : node.state);
            else if constexpr (std::is_same_v<T, Table>) {
                for (const auto& row : node.rows)
                    for (const auto& cell : row)
                        if (has_selection(cell.paragraph)) return true;
                return false;
            } else
                return false;
        },
        block.node);
}

// Walks the same kinds of node as `has_selection`; a kind added to one needs adding to the other,
// or a selection could be reported and never cleared.
void clear_selection(const BlockNode& block) {
    std::visit(
        [](const auto& node) {
            using T = std::decay_t<decltype(node)>;
            if constexpr (std::is_same_v<T, Paragraph>) clear_selection(node);
            else if constexpr (std::is_same_v<T, BlockNode::Heading>) clear_selection(node.paragraph);
            else if constexpr (std::is_same_v<T, BlockNode::Div> || std::is_same_v<T, BlockNode::Blockquote> ||
                               std::is_same_v<T, BlockNode::Center> || std::is_same_v<T, BlockNode::List> ||
                               std::is_same_v<T, BlockNode::ListItem>) {
                for (const auto& child : node.children) clear_selection(child);
            } else if constexpr (std::is_same_v<T, CodeBlock>) {
                // Both states are cleared, whichever one is in use, so no old selection shows up
                // when `line_start` changes.
                clear(node.state);
                clear(node.gutter_state);
            } else if constexpr (std::is_same_v<T, Table>) {
                for (const auto& row : node.rows)
                    for (const auto& cell : row) clear_selection(cell.paragraph);
            }
        },
        block.node);
}

// The runs' states come first, in order, and the paragraph's last, because that one holds the text
// after the last run with a state of its own. Another order would shuffle the copied text.
std::string selected_text(const Paragraph& paragraph) {
    std::string out;
    for (const auto& run : paragraph.children)
        if (run.state) out += selected_slice(*run.state);
    if (paragraph.state) out += selected_slice(*paragraph.state);
    return out;
}

std::string selected_text(const CodeBlock& code) {
    if (!code.line_start) return code.state ? selected_slice(*code.state) : std::string();
    if (!code.gutter_state) return {};
    StateView v = read_state(*code.gutter_state);
    if (!v.selection) return {};
    // With a gutter the text comes from `text_for_copy` instead of a plain slice; it receives the
    // range already clamped by `read_state`.
    return code.gutter_state->text_for_copy(v.selection->start, v.selection->end);
}

}  // namespace base
