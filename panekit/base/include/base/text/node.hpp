#pragma once
// The rich text document: the tree into which HTML and Markdown are parsed and
// from which the rich text view draws, selects and copies.
//
// Plain data: every type is created by value and moved into its parent. Copies
// are deep except for the inline states and the code-block highlight cache,
// which copies share (so a selection survives copying). Texts are UTF-8; every
// offset is a byte offset. Nothing here touches UI state, so a tree may be built
// on any thread and then handed to the UI thread.

#include "base/text/inline_state.hpp"
#include "platform/color.hpp"
#include "platform/highlight_style.hpp"
#include "platform/style.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace base {

using platform::Hsla;

// A byte range into the parsed source text (set by the Markdown parser, unset by
// the HTML parser).
using Span = ByteRange;

struct LinkMark {
    SharedText url = empty_text();  // empty for a Markdown link reference
    SharedText reference;           // unset unless a reference to a definition
    SharedText title;               // unset when none

    bool operator==(const LinkMark& o) const {
        return same_text(url, o.url) && same_text(reference, o.reference) && same_text(title, o.title);
    }
};

// The default mark has no link, no colours and every flag off.
struct TextMark {
    std::optional<LinkMark> link;
    std::optional<Hsla> highlight;   // background of a highlighted range
    std::optional<Hsla> background;  // background colour from an inline style
    std::optional<Hsla> color;       // text colour
    bool bold = false;
    bool italic = false;
    bool strikethrough = false;
    bool underline = false;
    bool code = false;

    bool operator==(const TextMark&) const = default;

    // A mark with one flag set.
    static TextMark with(bool TextMark::*flag) {
        TextMark mark;
        mark.*flag = true;
        return mark;
    }
};

struct RangeMark {
    ByteRange range;
    TextMark mark;
    bool operator==(const RangeMark&) const = default;
};

// A length that needs no layout to be known: pixels, rems, or a fraction of the
// available size (a percentage divided by 100).
struct DefiniteLength {
    enum class Unit : std::uint8_t { Pixels, Rems, Fraction };
    Unit unit = Unit::Pixels;
    float value = 0;
    bool operator==(const DefiniteLength&) const = default;
};

struct ImageNode {
    std::optional<std::string> local_path;  // a file path resolved from `src` (HTML only)
    std::optional<float> baseline_ratio;    // 0..1: where the image sits on the baseline
    std::optional<DefiniteLength> width;
    std::optional<DefiniteLength> height;
    SharedText src = empty_text();  // the source as written
    std::optional<LinkMark> link;   // the enclosing link
    SharedText title;
    SharedText alt;

    bool operator==(const ImageNode& o) const {
        return local_path == o.local_path && baseline_ratio == o.baseline_ratio && width == o.width &&
               height == o.height && same_text(src, o.src) && link == o.link && same_text(title, o.title) &&
               same_text(alt, o.alt);
    }
};

struct TagPillNode {
    SharedText text = empty_text();
    std::optional<Hsla> color;
    std::optional<Hsla> background;

    bool operator==(const TagPillNode& o) const {
        return same_text(text, o.text) && color == o.color && background == o.background;
    }
};

// One run of a paragraph: a text with style marks, or an image, or a tag pill.
struct InlineNode {
    SharedText text = empty_text();
    std::vector<RangeMark> marks;  // in the order added; ranges may overlap
    std::optional<ImageNode> image;
    std::optional<TagPillNode> tag;
    SharedInlineState state = fresh_inline_state();

    InlineNode() = default;
    explicit InlineNode(SharedText text);
    explicit InlineNode(std::string_view text);
    explicit InlineNode(std::string&& text);
    explicit InlineNode(const char* text) : InlineNode(std::string_view(text)) {}

    // Replaces the mark list.
    InlineNode&& with_marks(std::vector<RangeMark> marks) &&;
};

struct Paragraph {
    std::optional<Span> span;
    std::vector<InlineNode> children;  // in reading order; never reordered or merged
    SharedInlineState state = fresh_inline_state();

    Paragraph() = default;
    // One run of the text, without marks.
    explicit Paragraph(std::string_view text);

    // A run of the text with exactly one default mark over all of it (0..0 for
    // an empty text, which is appended too).
    void push_str(std::string_view text);
    void push_str(std::string&& text);
    void push_str(const char* text) { push_str(std::string_view(text)); }
    void push_tag(TagPillNode tag);
    void push_image(ImageNode image);

    // The runs' texts joined; images and tags add nothing.
    std::string text() const;
    // True when no run has text, an image or a tag.
    bool is_empty() const;
};

// Pushes one run merged from the content of an inline element (both parsers):
// nothing for an empty text; with a mark, the mark is folded into the last mark
// when that covers the whole text (flags joined, set colours and link taking
// over), else appended over the whole text.
void push_merged_run(Paragraph& paragraph, std::string text, std::vector<RangeMark> marks, const TextMark* mark);

class CodeBlock;
// Highlights of a code block: (byte range, style) pairs over its code.
using CodeBlockHighlights = std::vector<std::pair<ByteRange, platform::HighlightStyle>>;
using CodeBlockHighlighterFn = std::function<CodeBlockHighlights(const CodeBlock&)>;
using CodeBlockHighlighter = std::shared_ptr<const CodeBlockHighlighterFn>;

// Highlights kept with the highlighter they were computed with; the block
// renderer fills it.
struct CachedCodeBlockHighlights {
    CodeBlockHighlighter highlighter;
    CodeBlockHighlights highlights;
};
struct CodeBlockHighlightCache {
    std::mutex mutex;
    std::optional<CachedCodeBlockHighlights> value;
};

// A long code block or table is listed as consecutive pieces (of whole lines,
// of rows), so the view measures and shapes only the pieces near the view in
// one frame; the pieces are drawn as one box.
enum class BlockPiece : std::uint8_t { whole, first, middle, last };
inline bool joins_above(BlockPiece p) { return p == BlockPiece::middle || p == BlockPiece::last; }
inline bool joins_below(BlockPiece p) { return p == BlockPiece::first || p == BlockPiece::middle; }

class CodeBlock {
public:
    std::optional<Span> span;
    std::optional<std::size_t> line_start;  // set: shown with a line-number gutter
    BlockPiece piece = BlockPiece::whole;
    SharedText lang;                        // unset: no language
    SharedInlineState state;                // holds the code in its text
    SharedInlineState gutter_state = fresh_inline_state();
    std::shared_ptr<CodeBlockHighlightCache> highlights = std::make_shared<CodeBlockHighlightCache>();

    CodeBlock(SharedText code, SharedText lang, std::optional<Span> span);

    // The text held in `state`.
    SharedText code() const;
};

struct TableCell {
    Paragraph paragraph;
};
using TableRow = std::vector<TableCell>;
// Left 0, Center 1, Right 2.
using ColumnAlignment = platform::TextAlign;

struct Table {
    std::optional<Span> span;
    std::vector<TableRow> rows;  // the first row of the whole table is the header row
    std::vector<ColumnAlignment> alignments;  // may be shorter than a row, or empty
    // Of a piece of a long table: which piece, the whole table's index of its
    // first row, and the whole table's column lengths (so the pieces' columns
    // line up).
    BlockPiece piece = BlockPiece::whole;
    std::size_t first_row = 0;
    std::shared_ptr<const std::vector<std::size_t>> column_lengths;

    // A column without an entry counts as Left.
    ColumnAlignment alignment(std::size_t column) const;
};

// The copy data of a table.
struct TableData {
    std::optional<Span> span;
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows;
    std::string markdown;
};

// A custom block made by a Markdown extension parser; `raw` and `payload` are
// opaque here and handed to the extension's renderer unchanged.
struct MarkdownNode {
    std::optional<Span> span;
    SharedText name = empty_text();  // selects the renderer
    SharedText text = empty_text();  // plain text for copying
    SharedText raw;
    std::shared_ptr<const void> payload;
};

struct BlockNode {
    struct Div {
        std::optional<Span> span;
        std::vector<BlockNode> children;
        bool indented = false;  // set in from the left, as the description of a term is
    };
    using Paragraph = base::Paragraph;
    struct Heading {
        base::Paragraph paragraph;
        std::optional<Span> span;
        std::uint8_t level = 1;  // 1 to 6
    };
    struct Blockquote {
        std::optional<Span> span;
        std::vector<BlockNode> children;
    };
    struct Center {
        std::optional<Span> span;
        std::vector<BlockNode> children;
    };
    struct List {
        std::optional<Span> span;
        std::vector<BlockNode> children;  // list items
        bool ordered = false;
    };
    struct ListItem {
        std::optional<Span> span;
        std::vector<BlockNode> children;
        bool spread = false;
        std::optional<bool> checked;  // unset: plain item; false: open box; true: ticked
    };
    using CodeBlock = base::CodeBlock;
    using Extension = MarkdownNode;
    using Table = base::Table;
    struct Break {
        std::optional<Span> span;
    };
    struct HorizontalRule {
        std::optional<Span> span;
    };
    // A link reference definition; draws nothing and has no text.
    struct Definition {
        std::optional<Span> span;
        SharedText identifier = empty_text();
        SharedText url = empty_text();
        SharedText title;
    };
    struct Empty {};

    // The index is the declared order, which the renderers dispatch on.
    using Variant = std::variant<Div, Paragraph, Heading, Blockquote, Center, List, ListItem, CodeBlock, Extension,
                                 Table, Break, HorizontalRule, Definition, Empty>;
    Variant node;

    BlockNode() : node(Empty{}) {}
    template <class T, class = std::enable_if_t<std::is_constructible_v<Variant, T&&> &&
                                                !std::is_same_v<std::decay_t<T>, BlockNode>>>
    BlockNode(T&& value) : node(std::forward<T>(value)) {}

    template <class T>
    bool is() const { return std::holds_alternative<T>(node); }
    template <class T>
    T* get() { return std::get_if<T>(&node); }
    template <class T>
    const T* get() const { return std::get_if<T>(&node); }

    // While the block is a plain (not indented) Div with exactly one child it
    // is replaced by that child; descendants are left as they are.
    static BlockNode compact(BlockNode block);
};

// The blocks with every plain (not indented) Div opened up, recursively, in
// reading order: the blocks a rich text view lists one by one. A plain Div
// draws nothing of its own, so its children listed one by one look the same.
void list_opened_blocks(const std::vector<BlockNode>& blocks, std::vector<const BlockNode*>& out);

}  // namespace base
