/*
 * Walks a parsed document recursively and returns it as text: block and blocks call each other for
 * nested containers, while paragraphs go to run, which writes an image, a tag, or quoted text with
 * its marks. Optional parts that are unset add nothing, so an expected text names just what a node
 * carries. The one piece of shared state is the flag behind show_spans, which span reads on each
 * call; a test that clears it changes later dumps in the same process until it is set again.
 */
#pragma once
// A compact one-line text of a rich text tree, for tests that compare trees
// with a table of expected texts. Shapes:
//   div{…} dd{…} (an indented div) quote{…} center{…} ul{…} ol{…} li{…} (li[x] ticked, li[ ] open, li* spread)
//   p[…] h2[…]: runs, each "text" followed by its marks {start..end flags}
//   img(src …) tag(text …) code[lang]:line"text" table(alignments){row(cell|cell)} br hr empty
// A span is written as @start..end after the node it belongs to.

#include "base/text/document.hpp"
#include "base/text/node.hpp"

#include <cstdio>
#include <string>

namespace rich_text_test {

// Keeps a text on one line and its end recognisable: a newline becomes \n and quotes and
// backslashes get a backslash before them. Other bytes pass unchanged, so UTF-8 sequences stay
// whole.
inline std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '"' || c == '\\') {
            // Backslashes are escaped as well, so that a real newline (\n) and a backslash
            // followed by the letter n (\\n) give different dumps.
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

inline std::string color(const base::Hsla& hsla) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%08X", hsla.to_rgba().to_u32());
    return buffer;
}

// Spans are left out of the dump while this is false.
inline bool& show_spans() {
    // A static in an inline function is one object for the whole program, so the reference handed
    // out here sets the flag for each source that includes this header.
    static bool show = true;
    return show;
}

// A missing span and a switched-off dump both give an empty text; otherwise Span{1, 9} gives
// "@1..9".
inline std::string span(const std::optional<base::Span>& span) {
    if (!span || !show_spans()) return "";
    return "@" + std::to_string(span->start) + ".." + std::to_string(span->end);
}

// The url must be set, as it is dereferenced unchecked; reference and title may be null.
inline std::string link(const base::LinkMark& link) {
    std::string out = "link(" + *link.url;
    if (link.reference) out += " ref=" + *link.reference;
    if (link.title) out += " title=" + *link.title;
    return out + ")";
}

inline std::string mark(const base::TextMark& mark) {
    std::string out;
    // The space goes only between pieces, so a mark with no flags gives an empty text, which run
    // relies on to write {0..2} without a trailing space.
    const auto add = [&](const std::string& piece) { out += (out.empty() ? "" : " ") + piece; };
    if (mark.bold) add("b");
    if (mark.italic) add("i");
    if (mark.strikethrough) add("s");
    if (mark.underline) add("u");
    if (mark.code) add("code");
    if (mark.color) add("color" + color(*mark.color));
    if (mark.background) add("bg" + color(*mark.background));
    if (mark.highlight) add("hl" + color(*mark.highlight));
    if (mark.link) add(link(*mark.link));
    return out;
}

// %g drops trailing zeros, so 4 pixels give "4px" and half a fraction "0.5fr".
inline std::string length(const base::DefiniteLength& length) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g%s", length.value,
                  length.unit == base::DefiniteLength::Unit::Fraction ? "fr"
                  : length.unit == base::DefiniteLength::Unit::Rems  ? "rem"
                                                                     : "px");
    return buffer;
}

inline std::string run(const base::InlineNode& node) {
    // The order matters: an image wins over a tag and a tag over text, and the marks of an image
    // or tag node are not written.
    if (node.image) {
        const base::ImageNode& image = *node.image;
        std::string out = "img(" + *image.src;
        if (image.alt) out += " alt=" + quoted(*image.alt);
        if (image.title) out += " title=" + quoted(*image.title);
        if (image.local_path) out += " path=" + quoted(*image.local_path);
        if (image.width) out += " w=" + length(*image.width);
        if (image.height) out += " h=" + length(*image.height);
        // to_string writes six decimals, so the first four characters cut, not round, a ratio
        // below 10: 0.759 becomes "0.75".
        if (image.baseline_ratio) out += " baseline=" + std::to_string(*image.baseline_ratio).substr(0, 4);
        if (image.link) out += " " + link(*image.link);
        return out + ")";
    }
    if (node.tag) {
        std::string out = "tag(" + *node.tag->text;
        if (node.tag->color) out += " color" + color(*node.tag->color);
        if (node.tag->background) out += " bg" + color(*node.tag->background);
        return out + ")";
    }
    std::string out = quoted(*node.text);
    // Marks are written as stored, unmerged, with offsets counted from the start of their own run.
    for (const base::RangeMark& range : node.marks) {
        out += "{" + std::to_string(range.range.start) + ".." + std::to_string(range.range.end);
        const std::string flags = mark(range.mark);
        if (!flags.empty()) out += " " + flags;
        out += "}";
    }
    return out;
}

inline std::string paragraph(const base::Paragraph& paragraph) {
    std::string out = "[";
    for (std::size_t i = 0; i < paragraph.children.size(); ++i) out += (i ? " " : "") + run(paragraph.children[i]);
    return out + "]" + span(paragraph.span);
}

// Declared ahead because blocks needs it and it needs blocks.
inline std::string block(const base::BlockNode& node);

inline std::string blocks(const std::vector<base::BlockNode>& list) {
    std::string out = "{";
    for (std::size_t i = 0; i < list.size(); ++i) out += (i ? " " : "") + block(list[i]);
    return out + "}";
}

// Tries the node types in turn. A type without a case here falls through to "empty", just as a
// default-made node does, so a new block type needs its own line.
inline std::string block(const base::BlockNode& node) {
    using B = base::BlockNode;
    if (auto* div = node.get<B::Div>()) return (div->indented ? "dd" : "div") + blocks(div->children) + span(div->span);
    if (auto* p = node.get<B::Paragraph>()) return "p" + paragraph(*p);
    if (auto* h = node.get<B::Heading>()) return "h" + std::to_string(h->level) + paragraph(h->paragraph) + span(h->span);
    if (auto* q = node.get<B::Blockquote>()) return "quote" + blocks(q->children) + span(q->span);
    if (auto* c = node.get<B::Center>()) return "center" + blocks(c->children) + span(c->span);
    if (auto* l = node.get<B::List>()) return (l->ordered ? "ol" : "ul") + blocks(l->children) + span(l->span);
    if (auto* li = node.get<B::ListItem>()) {
        std::string out = "li";
        // Three states: unset writes no box, while a set value writes [x] or [ ]. Testing only the
        // value would lose the difference between unticked and no task.
        if (li->checked) out += *li->checked ? "[x]" : "[ ]";
        if (li->spread) out += "*";
        return out + blocks(li->children) + span(li->span);
    }
    if (auto* code = node.get<B::CodeBlock>()) {
        std::string out = "code";
        if (code->lang) out += "[" + *code->lang + "]";
        if (code->line_start) out += ":" + std::to_string(*code->line_start);
        return out + quoted(*code->code()) + span(code->span);
    }
    if (auto* table = node.get<B::Table>()) {
        std::string out = "table(";
        // Writes the stored alignments, not one per column: three cells "a", "b", "c" with a
        // single right alignment give table(r){row(["a"]|["b"]|["c"])}.
        for (auto alignment : table->alignments) {
            out += alignment == base::ColumnAlignment::center  ? 'c'
                   : alignment == base::ColumnAlignment::right ? 'r'
                                                               : 'l';
        }
        out += "){";
        for (std::size_t r = 0; r < table->rows.size(); ++r) {
            out += r ? " row(" : "row(";
            for (std::size_t c = 0; c < table->rows[r].size(); ++c) {
                out += (c ? "|" : "") + paragraph(table->rows[r][c].paragraph);
            }
            out += ")";
        }
        return out + "}" + span(table->span);
    }
    if (auto* b = node.get<B::Break>()) return "br" + span(b->span);
    if (auto* hr = node.get<B::HorizontalRule>()) return "hr" + span(hr->span);
    if (auto* d = node.get<B::Definition>()) return "def(" + *d->identifier + " " + *d->url + ")" + span(d->span);
    if (auto* e = node.get<B::Extension>()) return "ext(" + *e->name + ")" + span(e->span);
    return "empty";
}

inline std::string document(const base::ParsedDocument& document) { return blocks(*document.blocks); }

// What a view lists of a document: its blocks with plain divisions opened up,
// one line each.
inline std::string listed(const base::ParsedDocument& document) {
    std::vector<const base::BlockNode*> items;
    base::list_document_blocks(document, items);
    std::string out;
    for (const base::BlockNode* item : items) out += block(*item) + "\n";
    return out;
}

}  // namespace rich_text_test
