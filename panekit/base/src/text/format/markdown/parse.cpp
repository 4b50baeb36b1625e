// The Markdown parser: the CommonMark library's tree mapped to blocks and runs.
// This file is the only one that knows the library.

#include "base/text/format/markdown.hpp"

#include "platform/front_matter.hpp"
#include "platform/markdown_arena.hpp"
#include "platform/markdown_lock.hpp"
#include "platform/unicode.hpp"
#include "text/format/html/parse_blocks.hpp"
#include "text/run_sink.hpp"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>
// Footnote labels are only reachable on the node itself: references carry the
// definition's number, and only the definition keeps the label.
#include <cmark-gfm/node.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace markdown {

using base::BlockNode;
using base::InlineNode;
using base::Paragraph;
using base::RangeMark;
using base::Span;
using base::TextMark;
using rich_text_detail::RunSink;

namespace {

// The parser and the tree live in the arena and go with it: nothing here is
// freed on its own.
cmark_node* parse_tree(std::string_view text, const platform::MarkdownArena& arena) {
    // The library's own check copies every line byte by byte; text that is
    // valid already (nearly all of it) comes out of it unchanged, so it only
    // runs where there is something to replace.
    const int validate = platform::unicode::is_valid_utf8(text) ? 0 : CMARK_OPT_VALIDATE_UTF8;
    // The lock covers registration, the lookup of extensions and the whole parse, and is released
    // on return, so the walk over the finished tree runs without it.
    const std::lock_guard lock(platform::markdown_parser_mutex());
    // Runs once, on the first call, and must come before the lookup below: an extension that is
    // not registered is not found, and the loop would pass over it silently.
    static const bool registered = [] {
        cmark_gfm_core_extensions_ensure_registered();
        return true;
    }();
    (void)registered;
    // The footnote option is what makes the parser produce the footnote reference and definition
    // nodes that the walker handles.
    cmark_parser* parser = cmark_parser_new_with_mem(CMARK_OPT_DEFAULT | CMARK_OPT_FOOTNOTES | validate, arena.mem());
    // Extensions have to be attached before the text is fed, since block structure such as tables
    // is recognised while lines come in.
    for (const char* name : {"autolink", "strikethrough", "table", "tasklist"}) {
        if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name)) {
            cmark_parser_attach_syntax_extension(parser, extension);
        }
    }
    cmark_parser_feed(parser, text.data(), text.size());
    return cmark_parser_finish(parser);
}

// Nodes that carry no literal give an empty view instead of null. The view points into the tree,
// so it must be copied by anything that outlives the arena.
std::string_view literal_of(cmark_node* node) {
    const char* literal = cmark_node_get_literal(node);
    return literal ? std::string_view(literal) : std::string_view();
}

// Node types of extensions are given out at run time and cannot be case labels, so they are told
// apart by name.
bool has_type_name(cmark_node* node, const char* name) {
    const char* type = cmark_node_get_type_string(node);
    return type && std::strcmp(type, name) == 0;
}

// Null and "" both become null, so a link or image without a title has no title rather than an
// empty one.
base::SharedText optional_text(const char* text) {
    if (!text || !*text) return nullptr;
    return std::make_shared<const std::string>(text);
}

// Every literal below `node`, without recursion (soft breaks as spaces).
std::string flat_text(cmark_node* node) {
    std::string text;
    cmark_iter* iter = cmark_iter_new(node);
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        // The iterator reports a container twice, on entering and on leaving it; taking only the
        // first adds each literal once.
        if (event != CMARK_EVENT_ENTER) continue;
        cmark_node* current = cmark_iter_get_node(iter);
        switch (cmark_node_get_type(current)) {
        case CMARK_NODE_SOFTBREAK: text += ' '; break;
        case CMARK_NODE_LINEBREAK: text += '\n'; break;
        default: text += literal_of(current); break;
        }
    }
    cmark_iter_free(iter);
    return text;
}

// Appends the text with each line break (LF, CR LF) as a space; the pieces
// between breaks go in whole.
void append_without_line_feeds(std::string& out, std::string_view text) {
    // The next LF and the next CR are tracked side by side. For "a\r\nb\rc\nd" the pair at 1 and 2
    // gives one space and moves `from` to 3, the CR at 4 stands alone and is passed over, and the
    // LF at 6 gives the second space: "a b\rc d".
    constexpr std::size_t npos = std::string_view::npos;
    std::size_t from = 0;
    std::size_t lf = text.find('\n');
    std::size_t cr = text.find('\r');
    while (lf != npos || cr != npos) {
        // npos is the largest value, so the minimum is the break that exists when only one kind is
        // left.
        const std::size_t at = std::min(lf, cr);
        if (at == cr && (at + 1 == text.size() || text[at + 1] != '\n')) {
            cr = text.find('\r', at + 1);  // a lone CR stays
            continue;
        }
        out.append(text, from, at - from);
        out += ' ';
        from = at == cr ? at + 2 : at + 1;
        // A position is searched again only once `from` has passed it. This drops the LF of a pair
        // just consumed, and keeps the work linear when one kind of break is rare.
        if (lf != npos && lf < from) lf = text.find('\n', from);
        if (cr != npos && cr < from) cr = text.find('\r', from);
    }
    out.append(text, from);
}

std::string without_line_feeds(std::string_view text) {
    std::string out;
    append_without_line_feeds(out, text);
    return out;
}

// A start tag alone, without attributes, of an inline element whose content
// would be read as runs ("<b>", "<em>"): the content follows as Markdown, so the
// tag by itself holds no text and parses to nothing.
bool is_bare_inline_start_tag(std::string_view raw) {
    static const std::unordered_set<std::string_view> names{"a",   "abbr", "b",    "cite",  "code",   "del",
                                                            "em",  "i",    "ins",  "kbd",   "mark",   "q",
                                                            "s",   "samp", "small", "span", "strong", "sub",
                                                            "sup", "u",    "var"};
    // The bounds fit the names above, from "<b>" with 3 characters to "<strong>" with 8. They also
    // keep the inside to 6 characters at most, so it fits the buffer.
    if (raw.size() < 3 || raw.size() > 8 || raw.front() != '<' || raw.back() != '>') return false;
    char name[8];
    const std::string_view inside = raw.substr(1, raw.size() - 2);
    for (std::size_t i = 0; i < inside.size(); ++i) {
        const char c = inside[i];
        // Anything but a letter ends the test, so a tag with an attribute, a slash or a space goes
        // to the full HTML parse.
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
        // Setting bit 0x20 lowers an ASCII letter ('B' 0x42 becomes 'b' 0x62); this holds only
        // because the line above let nothing but letters through.
        name[i] = static_cast<char>(c | 0x20);
    }
    return names.contains(std::string_view(name, inside.size()));
}

// Counts one level for as long as it lives, so each early return in the walker's switches gives
// the level back.
struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
};

// Line and column positions of the parsed text to byte spans of the source.
class Positions {
public:
    Positions(std::string_view text, std::size_t base, std::size_t offset)
        : text_(text), base_(base), offset_(offset) {
        line_starts_.push_back(0);
        if (text.find('\r') == std::string_view::npos) {
            for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
                line_starts_.push_back(at + 1);
            }
            return;
        }
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
                line_starts_.push_back(i + 1);
            }
        }
    }

    // Lines are counted from 1; a start line of 0 marks a node without a position.
    static bool has_position(cmark_node* node) { return cmark_node_get_start_line(node) > 0; }

    std::optional<Span> span_of(cmark_node* node) const {
        const int start_line = cmark_node_get_start_line(node);
        if (start_line <= 0) return std::nullopt;
        const int end_line = cmark_node_get_end_line(node);
        std::size_t start = offset_at(start_line, cmark_node_get_start_column(node) - 1);
        std::size_t end = end_line > 0 ? offset_at(end_line, cmark_node_get_end_column(node)) : start;
        // The start moves back and the end moves forward to a character boundary, so a span never
        // cuts a UTF-8 sequence in two.
        start = starts_character(start) ? start : platform::unicode::floor_char_boundary(text_, start);
        // An end that lies before the start gives an empty span at the start, not a reversed one.
        end = std::max(start, end);
        end = starts_character(end) ? end : platform::unicode::ceil_char_boundary(text_, end);
        return Span{start + base_ + offset_, end + base_ + offset_};
    }

private:
    // The common case of a boundary, told without a call: the end of the text
    // (offsets are clamped to it) or a byte that is no continuation byte.
    bool starts_character(std::size_t at) const {
        return at == text_.size() || (static_cast<unsigned char>(text_[at]) & 0xC0) != 0x80;
    }

    std::size_t offset_at(int line, int column) const {
        // A line past the last one is read as the last, and the sum below is clamped to the text,
        // so the result can be used as an offset into it. Callers pass lines from 1 up.
        const std::size_t index = std::min<std::size_t>(static_cast<std::size_t>(line) - 1, line_starts_.size() - 1);
        const std::size_t at = line_starts_[index] + static_cast<std::size_t>(std::max(column, 0));
        return std::min(at, text_.size());
    }

    std::string_view text_;
    std::size_t base_;    // where the parsed text starts in the source
    std::size_t offset_;  // the context's source offset
    std::vector<std::size_t> line_starts_;
};

bool append_inline_blocks(RunSink& runs, std::vector<BlockNode> blocks);

// The runs parse_children makes of the children, as far as the children tell
// (each run of texts and soft breaks is one run): the room to reserve, so the
// run list is not grown and moved run by run.
std::size_t count_runs(cmark_node* parent) {
    // Text, soft break, text, emphasis, text counts as 3: the first three are one run, the
    // emphasis another, the last text a third. The count is only a reservation; inline HTML may
    // turn into more runs or none.
    std::size_t count = 0;
    bool in_text = false;
    for (cmark_node* child = cmark_node_first_child(parent); child; child = cmark_node_next(child)) {
        const cmark_node_type type = cmark_node_get_type(child);
        const bool text = type == CMARK_NODE_TEXT || type == CMARK_NODE_SOFTBREAK;
        if (!text || !in_text) ++count;
        in_text = text;
    }
    return count;
}

// Turns the tree into blocks with ast_to_node and into runs with parse_paragraph; the two share
// one depth count. It keeps references to the positions and the context, which must outlive it,
// and it reads context_.extensions without a null test, so that has to be set beforehand.
class Walker {
public:
    Walker(std::string_view source, const Positions& positions, base::NodeContext& context)
        : source_(source), positions_(positions), context_(context) {}

    BlockNode ast_to_node(cmark_node* node);
    void parse_paragraph(RunSink& runs, cmark_node* node);
    void parse_children(RunSink& runs, cmark_node* parent);
    // The paragraph's span becomes that of the last node with a position that
    // its runs came from directly (not through a merged element).
    void parse_children(Paragraph& paragraph, cmark_node* parent) {
        paragraph.children.reserve(paragraph.children.size() + count_runs(parent));
        // The noted node is set aside and cleared, so a node left from earlier work cannot give
        // this paragraph its span. If no child has a position, the paragraph's span stays as it
        // was.
        cmark_node* const outer = span_node_;
        span_node_ = nullptr;
        RunSink runs(paragraph);
        parse_children(runs, parent);
        if (span_node_) paragraph.span = positions_.span_of(span_node_);
        span_node_ = outer;
    }
    void merge_children_with_mark(RunSink& runs, cmark_node* parent, const TextMark& mark);

private:
    // Only the last node noted gives the span, so it is worked out once.
    void note_span(const RunSink& runs, cmark_node* node) {
        // A sink without a paragraph of its own is passed over, which keeps nodes inside a merged
        // element from moving the span.
        if (runs.paragraph() && Positions::has_position(node)) span_node_ = node;
    }

    std::vector<BlockNode> map_children(cmark_node* node);
    BlockNode table(cmark_node* node, std::optional<Span> span);
    BlockNode html_block(cmark_node* node, std::optional<Span> span);
    std::string_view footnote_label(cmark_node* definition) const;

    // The whole text with its front matter, as handed to custom parsers, while positions_ knows
    // only the body that was parsed.
    std::string_view source_;
    const Positions& positions_;
    base::NodeContext& context_;
    // Counts open blocks and open inline elements together, since both walks raise it.
    int depth_ = 0;
    cmark_node* span_node_ = nullptr;
};

std::size_t count_children(cmark_node* node) {
    std::size_t count = 0;
    for (cmark_node* child = cmark_node_first_child(node); child; child = cmark_node_next(child)) ++count;
    return count;
}

// Each child gives exactly one block, in order; a kind that is not known still takes its place as
// an Empty block.
std::vector<BlockNode> Walker::map_children(cmark_node* node) {
    std::vector<BlockNode> children;
    children.reserve(count_children(node));
    for (cmark_node* child = cmark_node_first_child(node); child; child = cmark_node_next(child)) {
        children.push_back(ast_to_node(child));
    }
    return children;
}

// Reads the label from the node's union, so it may only be called with a footnote definition; for
// another kind the same bytes mean something else. The view lives as long as the tree.
std::string_view Walker::footnote_label(cmark_node* definition) const {
    return {reinterpret_cast<const char*>(definition->as.literal.data),
            static_cast<std::size_t>(definition->as.literal.len)};
}

BlockNode Walker::ast_to_node(cmark_node* node) {
    const std::optional<Span> span = positions_.span_of(node);
    // Custom parsers are asked first, in order, before the depth test and the built-in mapping.
    // The first one to return a block takes the node with everything below it: the children are
    // not walked.
    if (!context_.extensions->parsers.empty()) {
        const char* kind = cmark_node_get_type_string(node);
        const base::MarkdownSyntaxNode syntax{kind ? kind : "", span, literal_of(node)};
        const base::MarkdownParseContext parse_context{source_, context_.source_offset};
        for (const auto& parser : context_.extensions->parsers) {
            if (!parser) continue;
            if (auto custom = (*parser)(syntax, parse_context)) {
                // The node's own span replaces whatever span the custom parser set.
                custom->span = span;
                return std::move(*custom);
            }
        }
    }
    // At the limit the whole subtree becomes one paragraph of its plain text. flat_text does not
    // recurse, so the stack stops growing here however deep the tree goes on.
    if (depth_ >= kMaxNestingDepth) {
        Paragraph paragraph;
        paragraph.push_str(flat_text(node));
        paragraph.span = span;
        return paragraph;
    }
    const DepthGuard guard(depth_);

    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_BLOCK_QUOTE: return BlockNode::Blockquote{span, map_children(node)};
    case CMARK_NODE_LIST:
        return BlockNode::List{span, map_children(node), cmark_node_get_list_type(node) == CMARK_ORDERED_LIST};
    case CMARK_NODE_ITEM: {
        BlockNode::ListItem item{span, map_children(node), false, std::nullopt};
        // Tightness is stored on the list, not on the item, so it is read from the parent; a loose
        // list makes each of its items spread.
        if (cmark_node* list = cmark_node_parent(node)) item.spread = cmark_node_get_list_tight(list) == 0;
        // A task item is still of type ITEM and differs only by its type name. An ordinary item
        // keeps `checked` empty, which is distinct from an unchecked task.
        if (has_type_name(node, "tasklist")) item.checked = cmark_gfm_extensions_get_tasklist_item_checked(node);
        return item;
    }
    case CMARK_NODE_HEADING: {
        Paragraph paragraph;
        parse_children(paragraph, node);
        const int level = std::clamp(cmark_node_get_heading_level(node), 1, 6);
        return BlockNode::Heading{std::move(paragraph), span, static_cast<std::uint8_t>(level)};
    }
    case CMARK_NODE_PARAGRAPH: {
        Paragraph paragraph;
        parse_children(paragraph, node);
        // Replaces the narrower span that parse_children took from the last run. The paragraph
        // inside a heading keeps that narrower one, as the heading has a span of its own.
        paragraph.span = span;
        return paragraph;
    }
    case CMARK_NODE_CODE_BLOCK: {
        const char* info = cmark_node_get_fence_info(node);
        std::string_view language = info ? std::string_view(info) : std::string_view();
        // Only the first word of the info string names the language: "rust ignore" gives "rust".
        // Without a space or tab the whole string is taken, and an empty one leaves the language
        // null.
        language = language.substr(0, language.find_first_of(" \t"));
        // The code is copied out of the tree because the block outlives the arena.
        return base::CodeBlock(base::share_text(std::string(literal_of(node))),
                               language.empty() ? nullptr : std::make_shared<const std::string>(language), span);
    }
    case CMARK_NODE_HTML_BLOCK: return html_block(node, span);
    case CMARK_NODE_FOOTNOTE_DEFINITION: {
        Paragraph paragraph;
        RunSink runs(paragraph);
        // "[^note]: text" reads as "[note]: " in italics followed by the text. The definition's
        // children are paragraphs, whose runs parse_paragraph puts into this same sink, so they
        // follow the label in one paragraph.
        runs.push_marked("[" + std::string(footnote_label(node)) + "]: ", TextMark::with(&TextMark::italic));
        parse_children(runs, node);
        paragraph.span = span;
        return paragraph;
    }
    case CMARK_NODE_THEMATIC_BREAK: return BlockNode::HorizontalRule{span};
    default: break;
    }
    if (has_type_name(node, "table")) return table(node, span);
    return BlockNode::Empty{};
}

BlockNode Walker::html_block(cmark_node* node, std::optional<Span> span) {
    const std::string_view raw = literal_of(node);
    // With MDX on, the markup is kept as literal text and never reaches the HTML parser; text the
    // HTML parser cannot read is kept the same way below.
    if (context_.extensions->mdx) return Paragraph(raw);
    auto parsed = html::parse_blocks(raw);
    if (!parsed) return Paragraph(raw);
    return BlockNode::Div{span, std::move(*parsed)};
}

BlockNode Walker::table(cmark_node* node, std::optional<Span> span) {
    base::Table table;
    table.span = span;
    const std::uint16_t columns = cmark_gfm_extensions_get_table_columns(node);
    const std::uint8_t* codes = cmark_gfm_extensions_get_table_alignments(node);
    for (std::uint16_t i = 0; i < columns; ++i) {
        // Each code is a letter, 'c' or 'r'; any other value, or a missing array, means left.
        // There is one entry per column whatever the rows hold.
        const std::uint8_t code = codes ? codes[i] : 0;
        table.alignments.push_back(code == 'c'   ? base::ColumnAlignment::center
                                   : code == 'r' ? base::ColumnAlignment::right
                                                 : base::ColumnAlignment::left);
    }
    table.rows.reserve(count_children(node));
    for (cmark_node* row = cmark_node_first_child(node); row; row = cmark_node_next(row)) {
        // The header row goes into the same list as the body rows, in tree order.
        if (!has_type_name(row, "table_row") && !has_type_name(row, "table_header")) continue;
        base::TableRow cells;
        cells.reserve(count_children(row));
        for (cmark_node* cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell)) {
            if (!has_type_name(cell, "table_cell")) continue;
            Paragraph paragraph;
            parse_children(paragraph, cell);
            cells.push_back(base::TableCell{std::move(paragraph)});
        }
        table.rows.push_back(std::move(cells));
    }
    return table;
}

void Walker::parse_children(RunSink& runs, cmark_node* parent) {
    // The loop has no step of its own: the inner loop stops at the first child that is neither
    // text nor soft break, and the next round handles that child. "a", soft break, "b", emphasis
    // gives the run "a b" and then a call for the emphasis.
    for (cmark_node* child = cmark_node_first_child(parent); child;) {
        const cmark_node_type type = cmark_node_get_type(child);
        if (type != CMARK_NODE_TEXT && type != CMARK_NODE_SOFTBREAK) {
            parse_paragraph(runs, child);
            child = cmark_node_next(child);
            continue;
        }
        // Neighbouring texts and soft breaks make one run.
        std::string text;
        for (; child; child = cmark_node_next(child)) {
            const cmark_node_type kind = cmark_node_get_type(child);
            if (kind == CMARK_NODE_TEXT) {
                append_without_line_feeds(text, literal_of(child));
            } else if (kind == CMARK_NODE_SOFTBREAK) {
                text += ' ';
            } else {
                break;
            }
            // Noted for every piece, so a run made of several texts gives the position of its last
            // one.
            note_span(runs, child);
        }
        runs.push_str(std::move(text));
    }
}

void Walker::parse_paragraph(RunSink& runs, cmark_node* node) {
    // Comes before the depth test, so a node that is flattened still counts for the span.
    note_span(runs, node);
    if (depth_ >= kMaxNestingDepth) {
        std::string text = flat_text(node);
        if (!text.empty()) runs.push_str(std::move(text));
        return;
    }
    const DepthGuard guard(depth_);

    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_TEXT: runs.push_str(without_line_feeds(literal_of(node))); return;
    case CMARK_NODE_SOFTBREAK: runs.push_str(std::string_view(" ")); return;
    case CMARK_NODE_LINEBREAK: runs.push_plain("\n"); return;
    case CMARK_NODE_CODE: runs.push_marked(literal_of(node), TextMark::with(&TextMark::code)); return;
    case CMARK_NODE_EMPH: merge_children_with_mark(runs, node, TextMark::with(&TextMark::italic)); return;
    case CMARK_NODE_STRONG: merge_children_with_mark(runs, node, TextMark::with(&TextMark::bold)); return;
    case CMARK_NODE_LINK: {
        base::LinkMark link;
        const char* url = cmark_node_get_url(node);
        link.url = base::share_text(url ? url : "");
        link.title = optional_text(cmark_node_get_title(node));
        TextMark mark;
        mark.link = std::move(link);
        // The link is a mark over its content: the children merge under it, and emphasis inside
        // the link text keeps its own mark as well.
        merge_children_with_mark(runs, node, mark);
        return;
    }
    case CMARK_NODE_IMAGE: {
        base::ImageNode image;
        const char* url = cmark_node_get_url(node);
        image.src = base::share_text(url ? url : "");
        // The alternative text is the plain text of the children, so "![a *b*](u)" gives "a b".
        image.alt = std::make_shared<const std::string>(flat_text(node));
        image.title = optional_text(cmark_node_get_title(node));
        runs.push_image(std::move(image));
        return;
    }
    case CMARK_NODE_FOOTNOTE_REFERENCE: {
        // The label comes from the definition the reference points to; without one, the
        // reference's own literal is shown.
        cmark_node* definition = node->parent_footnote_def;
        runs.push_marked("[" + std::string(definition ? footnote_label(definition) : literal_of(node)) + "]",
                         TextMark::with(&TextMark::italic));
        return;
    }
    case CMARK_NODE_HTML_INLINE: {
        const std::string_view raw = literal_of(node);
        if (context_.extensions->mdx) {
            runs.push_str(raw);
            return;
        }
        // An end tag, a comment or a declaration alone parses to nothing; most
        // inline HTML is such a piece, and a parse is costly next to it.
        if (raw.starts_with("</") || raw.starts_with("<!") || raw.starts_with("<?")) return;
        // Names such as "br" and "img" are not in that list, because those tags stand for content
        // themselves and need the parse below.
        if (is_bare_inline_start_tag(raw)) return;
        // Markup that fails to parse adds nothing. When a block cannot be inlined, the runs moved
        // before it stay and the blocks after it are left out.
        if (auto parsed = html::parse_blocks(raw)) append_inline_blocks(runs, std::move(*parsed));
        return;
    }
    // Reached through a footnote definition, whose paragraphs are read as runs.
    case CMARK_NODE_PARAGRAPH: parse_children(runs, node); return;
    default: break;
    }
    // Strikethrough comes from an extension and is told by name; a node of any other kind adds no
    // runs.
    if (has_type_name(node, "strikethrough")) merge_children_with_mark(runs, node, TextMark::with(&TextMark::strikethrough));
}

void Walker::merge_children_with_mark(RunSink& runs, cmark_node* parent, const TextMark& mark) {
    // The children write to a sink of their own, layered on `runs` with the mark. finish() must
    // come after the last child and before anything else goes to `runs`, or the order of the
    // content would change.
    RunSink merged(runs, &mark);
    parse_children(merged, parent);
    merged.finish();
}

// Moves the runs of parsed inline HTML to the sink; false at the first block
// that cannot be inlined.
bool append_inline_blocks(RunSink& runs, std::vector<BlockNode> blocks) {
    for (BlockNode& block : blocks) {
        // Divs are opened up at any depth and their content joins the same run list; a false from
        // inside ends the outer loop too.
        if (auto* div = block.get<BlockNode::Div>()) {
            if (!append_inline_blocks(runs, std::move(div->children))) return false;
        } else if (auto* inner = block.get<Paragraph>()) {
            for (InlineNode& run : inner->children) runs.push_run(std::move(run));
        } else if (block.is<BlockNode::Break>()) {
            runs.push_plain("\n");
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

void push_merged(Paragraph& paragraph, std::string text, std::vector<RangeMark> marks, const TextMark& mark) {
    base::push_merged_run(paragraph, std::move(text), std::move(marks), &mark);
}

// On false the paragraph keeps the runs that were added before the block that could not be
// inlined.
bool append_inline_html_blocks(Paragraph& paragraph, std::vector<BlockNode> blocks) {
    RunSink runs(paragraph);
    return append_inline_blocks(runs, std::move(blocks));
}

platform::Result<base::ParsedDocument> parse(std::string_view text, base::NodeContext& context) {
    std::vector<BlockNode> blocks;
    std::string_view body = text;
    std::size_t body_start = 0;
    // The extensions may still be null here, which means no front matter is looked for; the
    // default set is only put in further down.
    if (context.extensions && context.extensions->frontmatter) {
        const auto front = platform::text::split_front_matter(text);
        if (front.found) {
            const bool toml = front.style == platform::text::FrontMatterStyle::Toml;
            // The front matter becomes the first block, a code block whose span reaches from the
            // start of the text to where the body begins.
            blocks.emplace_back(base::CodeBlock(base::share_text(std::string(front.content)),
                                                std::make_shared<const std::string>(toml ? "toml" : "yml"),
                                                Span{context.source_offset, context.source_offset + front.rest_offset}));
            body = front.rest;
            // The body is parsed as a text of its own, so its positions start at 0. With 20 bytes
            // of front matter, a node at 5 in the body lies at 25 in the text, and Positions adds
            // these 20 back.
            body_start = front.rest_offset;
        }
    }
    // Has to happen before the walk, which reads the extensions without a null test. The caller's
    // context keeps the default afterwards.
    if (!context.extensions) context.extensions = std::make_shared<const base::MarkdownExtensions>();
    // Holds the tree and every literal view into it, so it must live until the last block is
    // built; the blocks own copies of their text and may outlive it.
    const platform::MarkdownArena arena;
    cmark_node* root = parse_tree(body, arena);
    if (!root) return platform::Error("the Markdown parser could not read the text");
    if (cmark_node_get_type(root) != CMARK_NODE_DOCUMENT) return platform::Error("expected root node");
    const Positions positions(body, body_start, context.source_offset);
    // The walker gets the whole text and the positions only the body; the start of the body joins
    // the two.
    Walker walker(text, positions, context);
    blocks.reserve(blocks.size() + count_children(root));
    for (cmark_node* child = cmark_node_first_child(root); child; child = cmark_node_next(child)) {
        blocks.push_back(walker.ast_to_node(child));
    }
    base::ParsedDocument document;
    // A copy of the whole text, front matter included. Spans also contain the context's source
    // offset, so that has to be subtracted before they index into this string.
    document.source = base::share_text(std::string(text));
    document.blocks = std::make_shared<const std::vector<BlockNode>>(std::move(blocks));
    return document;
}

}  // namespace markdown
