// The one place that knows the CommonMark library: it parses the Markdown and
// copies the result into our own tree.

#include "md_import/md_tree.hpp"
#include "platform/markdown_arena.hpp"
#include "platform/markdown_lock.hpp"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>
// Footnote labels are not reachable through the public interface: references
// carry their number, and only the definition node keeps the label.
#include <cmark-gfm/node.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

namespace md_import {
namespace {

// Marks the paragraph of footnote references appended to the input so that
// definitions nobody refers to survive the parse (the library drops them).
constexpr std::string_view kAnchor = "\xEE\x80\x80qv-footnote-anchor\xEE\x80\x80";

bool is_blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// ---- Math: "$...$" inline, "$$...$$" display --------------------------------

// Math travels as an inline code node tagged through its user data: code is
// what every container (table cells included) accepts and what no later
// inline processing touches.
constexpr char kInlineMathTag = 'i';
constexpr char kDisplayMathTag = 'd';

// New nodes come from the parse's own allocator, like every other node.
cmark_node* make_math(cmark_mem* mem, const std::string& content, bool display) {
    cmark_node* node = cmark_node_new_with_mem(CMARK_NODE_CODE, mem);
    cmark_node_set_literal(node, content.c_str());
    cmark_node_set_user_data(node, const_cast<char*>(display ? &kDisplayMathTag : &kInlineMathTag));
    return node;
}

cmark_node* make_literal_text(cmark_mem* mem, const char* text) {
    cmark_node* node = cmark_node_new_with_mem(CMARK_NODE_TEXT, mem);
    cmark_node_set_literal(node, text);
    return node;
}

// The inline subject is the whole paragraph (container markers already
// removed), so math may run over soft line breaks but never past a block.
cmark_node* match_math(cmark_syntax_extension*, cmark_parser*, cmark_node* parent, unsigned char character,
                       cmark_inline_parser* inline_parser) {
    if (character != '$') return nullptr;
    const int open = cmark_inline_parser_get_offset(inline_parser);
    auto at = [&](int pos) -> unsigned char { return cmark_inline_parser_peek_at(inline_parser, pos); };
    int run = 0;
    while (at(open + run) == '$') ++run;

    if (run == 2) {
        for (int pos = open + 2; at(pos) != 0; ++pos) {
            if (at(pos) == '$' && at(pos + 1) == '$') {
                std::string content;
                for (int i = open + 2; i < pos; ++i) content.push_back(static_cast<char>(at(i)));
                if (std::all_of(content.begin(), content.end(), [](char c) { return is_blank(c); })) break;
                cmark_inline_parser_set_offset(inline_parser, pos + 2);
                return make_math(cmark_node_mem(parent), content, true);
            }
        }
    }
    if (run != 1) {
        // An unmatched or longer run of dollars is plain text, taken whole so
        // that its second dollar does not open inline math.
        cmark_inline_parser_set_offset(inline_parser, open + run);
        return make_literal_text(cmark_node_mem(parent), std::string(static_cast<std::size_t>(run), '$').c_str());
    }
    // Inline: the opening dollar is followed by a non-blank, the closing one
    // follows a non-blank and is not followed by a digit ("$5 and $6" is text).
    if (at(open + 1) == 0 || is_blank(at(open + 1))) return nullptr;
    // Once a dollar finds no closing one, no later dollar of the same block
    // can; the block node remembers it so that a text full of dollars stays
    // linear.
    const auto no_closer_after = reinterpret_cast<std::uintptr_t>(cmark_node_get_user_data(parent));
    if (no_closer_after != 0 && static_cast<std::uintptr_t>(open) + 1 > no_closer_after) return nullptr;
    for (int pos = open + 1; at(pos) != 0; ++pos) {
        if (at(pos) == '\\' && at(pos + 1) != 0) {
            ++pos;
            continue;
        }
        if (at(pos) != '$' || pos == open + 1) continue;
        if (is_blank(at(pos - 1)) || is_digit(at(pos + 1))) continue;
        std::string content;
        for (int i = open + 1; i < pos; ++i) content.push_back(static_cast<char>(at(i)));
        cmark_inline_parser_set_offset(inline_parser, pos + 1);
        return make_math(cmark_node_mem(parent), content, false);
    }
    cmark_node_set_user_data(parent, reinterpret_cast<void*>(static_cast<std::uintptr_t>(open) + 1));
    return nullptr;
}

cmark_syntax_extension* math_extension() {
    cmark_syntax_extension* extension = cmark_syntax_extension_new("quorvel-math");
    cmark_llist* chars = nullptr;
    chars = cmark_llist_append(cmark_get_default_mem_allocator(), chars, reinterpret_cast<void*>(static_cast<std::uintptr_t>('$')));
    cmark_syntax_extension_set_special_inline_chars(extension, chars);
    cmark_syntax_extension_set_match_inline_func(extension, match_math);
    return extension;
}

// Registered once for the life of the process and only read afterwards. The
// list is never destroyed: the parser library keeps the extensions until exit.
const std::vector<cmark_syntax_extension*>& extensions() {
    static const auto* registered = [] {
        cmark_gfm_core_extensions_ensure_registered();
        auto* list = new std::vector<cmark_syntax_extension*>;
        for (const char* name : {"table", "strikethrough", "autolink", "tasklist"}) {
            if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name)) list->push_back(extension);
        }
        list->push_back(math_extension());
        return list;
    }();
    return *registered;
}

// ---- Footnote definitions nobody refers to -----------------------------------

// Labels written as "[^label]:" anywhere in the text; a candidate that is not
// a real definition costs nothing, its reference stays text in the anchor.
std::vector<std::string> footnote_label_candidates(std::string_view text) {
    std::vector<std::string> labels;
    std::unordered_set<std::string_view> seen;
    for (std::size_t pos = text.find("[^"); pos != std::string_view::npos; pos = text.find("[^", pos + 2)) {
        std::size_t end = pos + 2;
        while (end < text.size() && text[end] != ']' && text[end] != '[' &&
               !is_blank(static_cast<unsigned char>(text[end]))) {
            ++end;
        }
        if (end == pos + 2 || end + 1 >= text.size() || text[end] != ']' || text[end + 1] != ':') continue;
        const std::string_view label = text.substr(pos + 2, end - pos - 2);
        if (seen.insert(label).second) labels.emplace_back(label);
    }
    return labels;
}

// ---- Brackets that only look like footnote references ------------------------

// The library mangles a "[^...]" it cannot resolve when the brackets hold
// blanks or span lines (it drops the caret, cuts the text at the line end,
// even inside a character). Only "[^label]" without blanks can name a
// definition, so every other "[^" gets a private mark between its two
// characters that keeps the library away; the mark is removed from the tree.
constexpr std::string_view kBracketMark = "\xEE\x80\x81";

bool is_simple_reference(std::string_view text, std::size_t caret) {
    std::size_t end = caret + 1;
    while (end < text.size() && text[end] != ']' && text[end] != '[' &&
           !is_blank(static_cast<unsigned char>(text[end]))) {
        ++end;
    }
    return end > caret + 1 && end < text.size() && text[end] == ']';
}

// The text with the marks, or nothing when no bracket needs one (or the text
// already holds the mark character, which then stays as the library reads it).
std::optional<std::string> mark_loose_brackets(std::string_view text) {
    if (text.find(kBracketMark) != std::string_view::npos) return std::nullopt;
    std::optional<std::string> marked;
    std::size_t copied = 0;
    for (std::size_t pos = text.find("[^"); pos != std::string_view::npos; pos = text.find("[^", pos + 2)) {
        if (is_simple_reference(text, pos + 1)) continue;
        if (!marked) marked.emplace();
        marked->append(text.substr(copied, pos + 1 - copied));
        marked->append(kBracketMark);
        copied = pos + 1;
    }
    if (marked) marked->append(text.substr(copied));
    return marked;
}

void erase_all(std::pmr::string& text, std::string_view mark) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
        text.erase(at, mark.size());
    }
}

void remove_bracket_marks(MdNode& node) {
    erase_all(node.text, kBracketMark);
    for (MdNode& child : node.children) remove_bracket_marks(child);
}

// ---- Copying the library's tree ---------------------------------------------

// The node's text where the library keeps it: asking the library for it
// would copy every text once more just to end it with a NUL.
std::string_view literal_of(cmark_node* node) {
    const cmark_chunk* chunk = nullptr;
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_HTML_BLOCK:
    case CMARK_NODE_TEXT:
    case CMARK_NODE_HTML_INLINE:
    case CMARK_NODE_CODE:
    case CMARK_NODE_FOOTNOTE_REFERENCE: chunk = &node->as.literal; break;
    case CMARK_NODE_CODE_BLOCK: chunk = &node->as.code.literal; break;
    default: return {};
    }
    if (!chunk->data || chunk->len <= 0) return {};
    return {reinterpret_cast<const char*>(chunk->data), static_cast<std::size_t>(chunk->len)};
}

bool has_type_name(cmark_node* node, const char* name) {
    const char* type = cmark_node_get_type_string(node);
    return type && std::strcmp(type, name) == 0;
}

Alignment alignment_of(std::uint8_t code) {
    switch (code) {
    case 'l': return Alignment::Left;
    case 'c': return Alignment::Center;
    case 'r': return Alignment::Right;
    default: return Alignment::None;
    }
}

// Deeper nesting than any real document has ("> > > ..." thousands deep)
// keeps its text but not its structure, so the passes below stay shallow.
constexpr int kMaxDepth = 100;

bool is_inline(cmark_node* node) {
    return (cmark_node_get_type(node) & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_INLINE;
}

// Every literal below `node`, gathered without recursion.
std::string flat_text(cmark_node* node) {
    std::string text;
    cmark_iter* iter = cmark_iter_new(node);
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* current = cmark_iter_get_node(iter);
        if (event == CMARK_EVENT_EXIT) {
            if (!is_inline(current) && !text.empty() && text.back() != '\n') {
                text += '\n';
            }
            continue;
        }
        switch (cmark_node_get_type(current)) {
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK: text += '\n'; break;
        default: text += literal_of(current); break;
        }
    }
    cmark_iter_free(iter);
    return text;
}

MdNode convert(cmark_node* node, int depth, std::pmr::memory_resource* memory);

void convert_children(cmark_node* node, MdNode& into, int depth, std::pmr::memory_resource* memory) {
    // Room first: moving grown nodes again and again is most of the copy.
    std::size_t count = 0;
    for (cmark_node* child = cmark_node_first_child(node); child; child = cmark_node_next(child)) ++count;
    into.children.reserve(into.children.size() + count);
    for (cmark_node* child = cmark_node_first_child(node); child; child = cmark_node_next(child)) {
        MdNode converted = convert(child, depth + 1, memory);
        // Adjacent texts become one, so that the passes see whole runs.
        if (converted.kind == NodeKind::Text && !into.children.empty() && into.children.back().kind == NodeKind::Text) {
            into.children.back().text += converted.text;
        } else {
            into.children.push_back(std::move(converted));
        }
    }
}

MdNode convert(cmark_node* node, int depth, std::pmr::memory_resource* memory) {
    if (depth > kMaxDepth) {
        if (is_inline(node)) return make_node(NodeKind::Text, flat_text(node), memory);
        MdNode paragraph = make_node(NodeKind::Paragraph, {}, memory);
        std::string text = flat_text(node);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        paragraph.children.push_back(make_node(NodeKind::Text, text, memory));
        return paragraph;
    }
    MdNode result(memory);
    result.end_line = cmark_node_get_end_line(node);
    result.end_column = cmark_node_get_end_column(node);
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_DOCUMENT: result.kind = NodeKind::Document; break;
    case CMARK_NODE_BLOCK_QUOTE: result.kind = NodeKind::BlockQuote; break;
    case CMARK_NODE_LIST:
        result.kind = NodeKind::List;
        result.ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
        result.start = static_cast<std::uint64_t>(std::max(0, cmark_node_get_list_start(node)));
        result.tight = cmark_node_get_list_tight(node) != 0;
        break;
    case CMARK_NODE_ITEM:
        result.kind = NodeKind::Item;
        if (has_type_name(node, "tasklist")) {
            result.task = true;
            result.checked = cmark_gfm_extensions_get_tasklist_item_checked(node);
        }
        break;
    case CMARK_NODE_CODE_BLOCK: {
        result.kind = NodeKind::CodeBlock;
        int length = 0, offset = 0;
        char fence = 0;
        result.fenced = cmark_node_get_fenced(node, &length, &offset, &fence) != 0;
        const char* info = cmark_node_get_fence_info(node);
        result.text = info ? info : "";
        // The content travels as a child text, like every other text.
        result.children.push_back(make_node(NodeKind::Text, literal_of(node), memory));
        return result;
    }
    case CMARK_NODE_HTML_BLOCK:
        result.kind = NodeKind::HtmlBlock;
        result.text = literal_of(node);
        return result;
    case CMARK_NODE_PARAGRAPH: result.kind = NodeKind::Paragraph; break;
    case CMARK_NODE_HEADING:
        result.kind = NodeKind::Heading;
        result.level = cmark_node_get_heading_level(node);
        break;
    case CMARK_NODE_THEMATIC_BREAK: result.kind = NodeKind::ThematicBreak; return result;
    case CMARK_NODE_FOOTNOTE_DEFINITION:
        result.kind = NodeKind::FootnoteDefinition;
        result.text.assign(reinterpret_cast<const char*>(node->as.literal.data),
                           static_cast<std::size_t>(node->as.literal.len));
        break;
    case CMARK_NODE_TEXT: result.kind = NodeKind::Text; result.text = literal_of(node); return result;
    case CMARK_NODE_SOFTBREAK: result.kind = NodeKind::SoftBreak; return result;
    case CMARK_NODE_LINEBREAK: result.kind = NodeKind::HardBreak; return result;
    case CMARK_NODE_CODE: {
        const void* tag = cmark_node_get_user_data(node);
        result.kind = tag == &kDisplayMathTag ? NodeKind::DisplayMath
                      : tag == &kInlineMathTag ? NodeKind::InlineMath
                                               : NodeKind::Code;
        result.text = literal_of(node);
        return result;
    }
    case CMARK_NODE_HTML_INLINE: result.kind = NodeKind::InlineHtml; result.text = literal_of(node); return result;
    case CMARK_NODE_EMPH: result.kind = NodeKind::Emphasis; break;
    case CMARK_NODE_STRONG: result.kind = NodeKind::Strong; break;
    case CMARK_NODE_LINK:
    case CMARK_NODE_IMAGE: {
        result.kind = cmark_node_get_type(node) == CMARK_NODE_LINK ? NodeKind::Link : NodeKind::Image;
        const char* url = cmark_node_get_url(node);
        result.text = url ? url : "";
        break;
    }
    case CMARK_NODE_FOOTNOTE_REFERENCE: {
        result.kind = NodeKind::FootnoteReference;
        cmark_node* definition = node->parent_footnote_def;
        if (definition) {
            result.text.assign(reinterpret_cast<const char*>(definition->as.literal.data),
                               static_cast<std::size_t>(definition->as.literal.len));
        } else {
            result.text = literal_of(node);
        }
        return result;
    }
    default:
        if (has_type_name(node, "table")) {
            result.kind = NodeKind::Table;
            const std::uint16_t columns = cmark_gfm_extensions_get_table_columns(node);
            const std::uint8_t* codes = cmark_gfm_extensions_get_table_alignments(node);
            for (std::uint16_t i = 0; i < columns; ++i) {
                result.alignments.push_back(alignment_of(codes ? codes[i] : 0));
            }
        } else if (has_type_name(node, "table_header")) {
            result.kind = NodeKind::TableHead;
        } else if (has_type_name(node, "table_row")) {
            result.kind = cmark_gfm_extensions_get_table_row_is_header(node) ? NodeKind::TableHead
                                                                              : NodeKind::TableRow;
        } else if (has_type_name(node, "table_cell")) {
            result.kind = NodeKind::TableCell;
        } else if (has_type_name(node, "strikethrough")) {
            result.kind = NodeKind::Strikethrough;
        } else {
            // Unknown constructs keep their content as plain text.
            result.kind = NodeKind::Paragraph;
        }
        break;
    }
    convert_children(node, result, depth, memory);
    return result;
}

bool starts_with_anchor(const MdNode& paragraph) {
    return paragraph.kind == NodeKind::Paragraph && !paragraph.children.empty() &&
           paragraph.children.front().kind == NodeKind::Text &&
           paragraph.children.front().text.starts_with(kAnchor);
}

// Cuts the appended anchor out of a literal that swallowed it (an unclosed
// fence or HTML block runs to the end of the text).
bool cut_anchor(std::pmr::string& literal) {
    const std::size_t at = literal.find(kAnchor);
    if (at == std::string::npos) return false;
    std::size_t cut = at;
    for (int i = 0; i < 2 && cut > 0 && literal[cut - 1] == '\n'; ++i) --cut;
    literal.erase(cut);
    return true;
}

void remove_anchor(MdNode& document) {
    auto& blocks = document.children;
    for (auto it = blocks.begin(); it != blocks.end(); ++it) {
        if (starts_with_anchor(*it)) {
            blocks.erase(it);
            return;
        }
    }
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        if (it->kind == NodeKind::FootnoteDefinition) continue;
        if (it->kind == NodeKind::HtmlBlock) cut_anchor(it->text);
        if (it->kind == NodeKind::CodeBlock && !it->children.empty()) cut_anchor(it->children.front().text);
        return;
    }
}

}  // namespace

MdNode parse_commonmark(std::string_view markdown, std::pmr::memory_resource* memory) {
    // Single tildes are left to the subscript pass; strike-through takes two.
    constexpr int options = CMARK_OPT_SMART | CMARK_OPT_FOOTNOTES | CMARK_OPT_VALIDATE_UTF8 |
                            CMARK_OPT_STRIKETHROUGH_DOUBLE_TILDE;
    // The library switches the extensions' special characters on and off in
    // one table shared by every parser, so parses must not overlap.
    const std::lock_guard lock(platform::markdown_parser_mutex());
    // The parser and its tree live in the arena and go with it.
    const platform::MarkdownArena arena;
    cmark_parser* parser = cmark_parser_new_with_mem(options, arena.mem());
    for (cmark_syntax_extension* extension : extensions()) {
        cmark_parser_attach_syntax_extension(parser, extension);
    }
    const std::optional<std::string> marked = mark_loose_brackets(markdown);
    const std::string_view input = marked ? std::string_view(*marked) : markdown;
    cmark_parser_feed(parser, input.data(), input.size());

    const std::vector<std::string> labels = footnote_label_candidates(markdown);
    if (!labels.empty()) {
        std::string anchor = "\n\n" + std::string(kAnchor);
        for (const std::string& label : labels) anchor += "[^" + label + "]";
        anchor += "\n";
        cmark_parser_feed(parser, anchor.data(), anchor.size());
    }
    cmark_node* root = cmark_parser_finish(parser);
    MdNode document = root ? convert(root, 0, memory) : make_node(NodeKind::Document, {}, memory);
    document.kind = NodeKind::Document;
    if (!labels.empty()) remove_anchor(document);
    if (marked) remove_bracket_marks(document);

    // The library gathers the definitions at the end in the order they are
    // first referred to; the conversion lists them in the order they end.
    auto& blocks = document.children;
    const auto definitions = std::stable_partition(
        blocks.begin(), blocks.end(), [](const MdNode& node) { return node.kind != NodeKind::FootnoteDefinition; });
    std::stable_sort(definitions, blocks.end(), [](const MdNode& a, const MdNode& b) {
        return std::pair(a.end_line, a.end_column) < std::pair(b.end_line, b.end_column);
    });
    return document;
}

}  // namespace md_import
