#include "org_render/md_export.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "export_walk.hpp"
#include "internal_links.hpp"
#include "html_passes.hpp"
#include "org_core/md_import.hpp"
#include "org_render/prepasses.hpp"
#include "org_syntax/accessors.hpp"
#include "org_syntax/parser.hpp"
#include "platform/unicode.hpp"
#include "text_lines.hpp"

namespace md_export {

using org_syntax::Kind;
using org_syntax::NodeId;
using org_syntax::Tree;
using org_syntax::Walk;
namespace walk = preview::export_walk;

namespace {

// The three glyphs the checkbox pre-pass puts in place of "[ ]", "[X]" and "[-]".
constexpr std::string_view box_empty = "\u2610";
constexpr std::string_view box_checked = "\u2611";
constexpr std::string_view box_partial = "\u2612";

// A YAML double-quoted scalar: backslash, quote and control characters escaped.
std::string yaml_quoted(std::string_view value) {
    std::string out = "\"";
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (u < 0x20 || u == 0x7f) {
            out += fmt::format("\\x{:02X}", u);
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

// A link destination: bare when nothing in it can end or split it, else in
// angle brackets (which allow blanks and unbalanced parentheses).
std::string link_destination(std::string_view target) {
    const bool bare = target.find_first_of(" \t()<>") == std::string_view::npos;
    if (bare) return std::string(target);
    std::string out = "<";
    for (const char c : target) {
        if (c == '<' || c == '>') out += '\\';
        out += c;
    }
    out += '>';
    return out;
}

// The text a heading shows: its keyword, then the title's text without markup.
std::string heading_text(const Tree& tree, NodeId headline) {
    std::string out;
    if (const auto keyword = org_syntax::headline_keyword(tree, headline)) out = std::string(*keyword) + " ";
    const NodeId title = org_syntax::headline_title(tree, headline);
    if (title == org_syntax::no_node) return out;
    for (NodeId n = title; n < tree.node(title).subtree_end; ++n) {
        switch (tree.kind(n)) {
            case Kind::text: out += tree.source(n); break;
            case Kind::entity: out += org_syntax::entity_unicode(tree, n); break;
            case Kind::latex_fragment: out += tree.source(n); break;
            case Kind::link:
                if (!org_syntax::link_has_description(tree, n)) out += org_syntax::link_path_joined(tree, n);
                break;
            default: break;
        }
    }
    return out;
}

// A link's target in the Markdown: another note ("x.org") is read as its own
// export beside it ("x.md"), a heading searched in it ("x.org::*Title") as
// that page's anchor; other search options have no place in a path.
std::string markdown_link_target(std::string_view path) {
    const bool file_prefix = path.starts_with("file:");
    const std::string_view target = walk::link_target(path);
    const std::size_t colon = target.find(':');
    const std::size_t search_at = target.find("::");
    // "https:…", "mailto:…" and the other schemes stay as they are.
    if (!file_prefix && colon != std::string_view::npos && colon != search_at) return std::string(target);
    std::string_view file = target.substr(0, search_at);
    const std::string_view search = search_at == std::string_view::npos ? std::string_view{} : target.substr(search_at + 2);
    if (file.size() <= 4 || !platform::unicode::ascii_iequals(file.substr(file.size() - 4), ".org"))
        return std::string(search_at == std::string_view::npos || file.empty() ? target : file);
    std::string out = std::string(file.substr(0, file.size() - 4)) + ".md";
    if (search.starts_with('*')) out += "#" + md_import::heading_anchor(search.substr(1));
    else if (search.starts_with('#')) out += search;
    return out;
}

}  // namespace

std::string md_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // What follows "<" or "&" may come in the next piece: at the end they are escaped too.
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        const bool letter = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
        switch (c) {
            case '*':
            case '[':
            case '\\':
            case ']':
            case '_':
            case '`':
            case '|': out += '\\'; break;
            // A tag, comment or autolink ("<b>", "</b>", "<!--") and a character
            // reference ("&amp;", "&#60;") would be read as markup.
            case '<':
                if (letter || next == '/' || next == '!' || next == '?' || next == '\0') out += '\\';
                break;
            case '&':
                if (letter || next == '#' || next == '\0') out += '\\';
                break;
            default: break;
        }
        out += c;
    }
    return out;
}

FootnoteText parse_fn_def(std::string_view source) {
    while (source.starts_with("[fn:")) source.remove_prefix(4);
    const std::size_t close = source.find(']');
    if (close == std::string_view::npos) return {std::string(source), {}};
    return {std::string(source.substr(0, close)), std::string(platform::unicode::trim_start(source.substr(close + 1)))};
}

std::string parse_fn_ref_label(std::string_view source) {
    while (source.starts_with("[fn:")) source.remove_prefix(4);
    const std::size_t colon = source.find(':');
    if (colon != std::string_view::npos) return std::string(source.substr(0, colon));
    while (source.ends_with(']')) source.remove_suffix(1);
    return std::string(source);
}

bool is_image_path(std::string_view path) {
    static constexpr std::string_view endings[] = {".png", ".jpg", ".jpeg", ".gif", ".svg", ".webp"};
    return std::any_of(std::begin(endings), std::end(endings), [&](std::string_view ending) {
        return path.size() >= ending.size() &&
               platform::unicode::ascii_iequals(path.substr(path.size() - ending.size()), ending);
    });
}

struct MarkdownExporter::State {
    std::string out;
    walk::ListStacks lists;
    walk::TableCollector table;
    std::vector<FootnoteText> footnotes;
    std::unordered_set<std::string> named_labels;  // labels of named footnotes in the document
    // Destinations of the open links with a description; none for an
    // internal link to a place the note lacks (its text stays, unlinked).
    std::vector<std::optional<std::string>> link_targets;
    walk::InternalLinks internal_links;
    std::unordered_map<NodeId, std::string> anchors;  // of the headlines and linked targets
    std::optional<std::string> title;
    std::optional<std::string> author;
    std::optional<std::string> date;
    std::string block_fence;   // of the open verse, example or source block
    std::string inline_close;  // closes the open verbatim or code span
    std::size_t item_depth = 0;
    unsigned anonymous = 0;
    bool checkbox_pending = false;
    bool code_open = false;
    bool block_open = false;  // a verse, example or source block (not a code span)
    bool after_line_break = false;
    // Content columns of the open list items, innermost last: every line a
    // block inside an item writes is indented to it, or a code fence or a
    // table there would end the list (and an unclosed fence swallow the rest).
    std::vector<std::size_t> item_columns;
    bool indent_owed = false;  // a line inside an item began and has no indent yet
    std::size_t code_dedent = 0;  // blanks the open block's lines lose (the item gives its own)
    // A quote block is written apart and then put out with "> " before each
    // line: what stood around each open one, innermost last.
    struct Around {
        std::string out;
        std::vector<std::size_t> item_columns;
        bool indent_owed = false;
        std::size_t item_depth = 0;
    };
    std::vector<Around> quotes;

    // Into the open cell, else into the output, each line at the open item's column.
    void direct(std::string_view text) {
        if (table.cell_open) {
            table.cell += text;
            return;
        }
        while (!text.empty()) {
            const std::size_t line_end = text.find('\n');
            const std::string_view line = text.substr(0, line_end);
            if (!line.empty() && indent_owed) out.append(item_columns.empty() ? 0 : item_columns.back(), ' ');
            if (!line.empty()) indent_owed = false;
            out += line;
            if (line_end == std::string_view::npos) break;
            out += '\n';
            indent_owed = !item_columns.empty();
            text.remove_prefix(line_end + 1);
        }
    }
    // Ends the line being written, if any.
    void end_line() {
        if (!out.empty() && out.back() != '\n') direct("\n");
    }

    explicit State(const Tree& tree) : internal_links(tree) {
        // Anchors as the reader numbers them: a repeated one gets "-1", "-2" …
        std::unordered_map<std::string, unsigned> taken;
        const auto unique = [&](std::string anchor) {
            const std::string first = anchor;
            while (taken.contains(anchor)) anchor = fmt::format("{}-{}", first, ++taken[first]);
            taken.emplace(anchor, 0);
            return anchor;
        };
        for (NodeId n = 0; n < tree.size(); ++n)
            if (tree.kind(n) == Kind::headline) anchors.emplace(n, unique(md_import::heading_anchor(heading_text(tree, n))));
        for (NodeId n = 0; n < tree.size(); ++n)
            if (tree.kind(n) == Kind::target && internal_links.is_linked(n))
                anchors.emplace(n, unique("target-" + md_import::heading_anchor(org_syntax::target_value(tree, n))));
    }
};

MarkdownExporter::MarkdownExporter(const Tree& tree) : state_(std::make_unique<State>(tree)) {
    for (NodeId n = 0; n < tree.size(); ++n) {
        const Kind k = tree.kind(n);
        if (k != Kind::footnote_reference && k != Kind::footnote_definition) continue;
        const std::string_view label = org_syntax::footnote_label(tree, n);
        if (!label.empty()) state_->named_labels.emplace(label);
    }
}

MarkdownExporter::~MarkdownExporter() = default;

const std::string& MarkdownExporter::output() const { return state_->out; }
const std::optional<std::string>& MarkdownExporter::title() const { return state_->title; }
const std::optional<std::string>& MarkdownExporter::author() const { return state_->author; }
const std::optional<std::string>& MarkdownExporter::date() const { return state_->date; }

void MarkdownExporter::push(std::string_view text) { state_->direct(text); }

void MarkdownExporter::ensure_blank_line() {
    std::string& out = state_->out;
    if (out.empty()) return;
    std::size_t newlines = 0;
    while (newlines < 2 && newlines < out.size() && out[out.size() - 1 - newlines] == '\n') ++newlines;
    state_->direct(std::string(2 - newlines, '\n'));
}

// Element kinds not named below (section, fixed-width area,
// dynamic block, special block, radio target, and the document on entry) write nothing of their own and their content is walked.
Walk MarkdownExporter::enter(const Tree& tree, NodeId node) {
    State& s = *state_;
    s.after_line_break = false;
    switch (tree.kind(node)) {
        case Kind::headline: {
            if (org_syntax::headline_is_inline_task_end(tree, node)) return Walk::into;
            ensure_blank_line();
            s.direct(std::string(static_cast<std::size_t>(std::clamp(org_syntax::headline_level(tree, node), 1, 6)), '#'));
            s.direct(" ");
            if (const auto keyword = org_syntax::headline_keyword(tree, node)) {
                const std::string_view mark = org_syntax::headline_is_done(tree, node) ? "~~" : "**";
                s.direct(fmt::format("{}{}{} ", mark, *keyword, mark));
            }
            org_syntax::walk(tree, org_syntax::headline_title(tree, node), *this);
            s.direct("\n");
            return Walk::into;
        }
        case Kind::paragraph:
            // A further paragraph of an item: a blank line, then at the item's column.
            if (s.item_depth > 0 && s.indent_owed) s.direct("\n");
            return Walk::into;
        case Kind::plain_list:
            s.lists.open(org_syntax::list_is_ordered(tree, node), org_syntax::list_is_descriptive(tree, node));
            if (s.item_depth == 0)
                ensure_blank_line();
            else
                s.end_line();
            return Walk::into;
        case Kind::item: {
            ++s.item_depth;
            const unsigned number = s.lists.next_item();
            s.end_line();
            std::string marker;
            if (s.lists.innermost_descriptive()) {
                marker = "- ";
            } else if (s.lists.innermost_ordered()) {
                marker = fmt::format("{}. ", number);
            } else {
                marker = "- ";
            }
            // The marker stands at the enclosing item's column; the item's own
            // lines are indented to just after it.
            push(marker);
            // A numbered item's box reaches here as the parser's (the pre-pass
            // turns only bullet items' boxes into glyphs).
            if (const auto box = org_syntax::item_checkbox(tree, node))
                push(*box == ' ' ? "[ ] " : *box == '-' ? "[-] " : "[x] ");
            const std::size_t column = (s.item_columns.empty() ? 0 : s.item_columns.back()) + marker.size();
            s.item_columns.push_back(column);
            // An item without a tag in a description list is a plain item.
            if (s.lists.innermost_descriptive() && org_syntax::item_tag(tree, node) != org_syntax::no_node) {
                push("**");
                org_syntax::walk(tree, org_syntax::item_tag(tree, node), *this);
                push("** \u2014 ");
            }
            s.checkbox_pending = true;
            // A tag where the list is no description list stays text, as written.
            if (const auto tag = org_syntax::item_tag(tree, node);
                tag != org_syntax::no_node && !s.lists.innermost_descriptive()) {
                org_syntax::walk_children(tree, tag, *this);
                push(" :: ");
            }
            return Walk::into;
        }
        case Kind::table: s.table.begin(tree, node); return Walk::into;
        case Kind::table_row:
            if (org_syntax::table_row_is_rule(tree, node)) return Walk::skip;
            s.table.begin_row();
            return Walk::into;
        case Kind::table_cell: s.table.begin_cell(); return Walk::into;
        case Kind::quote_block:
            if (s.item_depth == 0) ensure_blank_line();
            else s.end_line();
            s.quotes.push_back({std::exchange(s.out, {}), std::exchange(s.item_columns, {}), std::exchange(s.indent_owed, false),
                                std::exchange(s.item_depth, 0)});
            return Walk::into;
        case Kind::center_block: push("<div align=\"center\">\n"); return Walk::into;
        case Kind::verse_block:
        case Kind::example_block:
            s.block_fence = walk::backtick_fence(org_syntax::block_value(tree, node), 3);
            s.code_dedent = s.item_depth > 0 ? walk::common_indent(org_syntax::block_value(tree, node)) : 0;
            if (s.item_depth > 0) s.end_line();
            push(s.block_fence + "\n");
            s.code_open = true;
            s.block_open = true;
            return Walk::into;
        case Kind::src_block:
            s.block_fence = walk::backtick_fence(org_syntax::block_value(tree, node), 3);
            s.code_dedent = s.item_depth > 0 ? walk::common_indent(org_syntax::block_value(tree, node)) : 0;
            // A fence opens only at the start of a line.
            if (s.item_depth > 0) s.end_line();
            s.direct(s.block_fence);
            s.direct(org_syntax::src_block_language(tree, node));
            s.direct("\n");
            s.code_open = true;
            s.block_open = true;
            return Walk::into;
        case Kind::verbatim:
        case Kind::code: {
            std::string_view content = tree.source(node);
            if (content.size() >= 2) content = content.substr(1, content.size() - 2);
            const std::string fence = walk::backtick_fence(content, 1);
            // A span that starts or ends with a backtick needs a blank inside its fence.
            const bool pad = content.starts_with('`') || content.ends_with('`');
            push(pad ? fence + " " : fence);
            s.inline_close = pad ? " " + fence : fence;
            s.code_open = true;
            return Walk::into;
        }
        case Kind::bold: push("**"); return Walk::into;
        case Kind::italic: push("*"); return Walk::into;
        case Kind::strike_through: push("~~"); return Walk::into;
        case Kind::underline: push("<u>"); return Walk::into;
        case Kind::superscript: push("<sup>"); return Walk::into;
        case Kind::subscript: push("<sub>"); return Walk::into;
        case Kind::link: {
            if (s.internal_links.is_internal(node)) {
                // To the place's anchor; a place the note does not have leaves the text only.
                const auto to = s.internal_links.destination(node);
                const bool described = org_syntax::link_has_description(tree, node);
                if (described) {
                    if (to) s.direct("[");
                    s.link_targets.push_back(to ? std::optional("#" + s.anchors[*to]) : std::nullopt);
                    return Walk::into;
                }
                if (to)
                    s.direct(fmt::format("[{}](#{})", md_escape(s.internal_links.place_text(tree, *to)), s.anchors[*to]));
                else
                    push(md_escape(walk::unlinked_text(org_syntax::link_path_joined(tree, node))));
                return Walk::skip;
            }
            const std::string target = markdown_link_target(org_syntax::link_path_joined(tree, node));
            const bool image = is_image_path(target);
            if (org_syntax::link_has_description(tree, node)) {
                s.direct(image ? "![" : "[");
                s.link_targets.emplace_back(target);
                return Walk::into;
            }
            if (image) {
                s.direct(fmt::format("![]({})", link_destination(target)));
            } else if (target.find_first_of(" \t<>") == std::string_view::npos) {
                s.direct(fmt::format("<{}>", target));
            } else {
                // An autolink cannot hold these: the target becomes its own text.
                s.direct(fmt::format("[{}]({})", md_escape(target), link_destination(target)));
            }
            return Walk::skip;
        }
        case Kind::planning:
            // "SCHEDULED: <…> DEADLINE: <…>" as the note has it, a paragraph of its own.
            push(md_escape(preview::lines::trim(tree.source(node))));
            push(s.item_depth > 0 ? "\n" : "\n\n");
            return Walk::skip;
        case Kind::footnote_reference: footnote_reference(tree, node); return Walk::skip;
        case Kind::footnote_definition:
            s.footnotes.push_back(parse_fn_def(tree.source(node)));
            return Walk::skip;
        case Kind::keyword: {
            const std::string key = platform::unicode::ascii_upper(org_syntax::keyword_key(tree, node));
            std::optional<std::string>* slot = key == "TITLE"    ? &s.title
                                               : key == "AUTHOR" ? &s.author
                                               : key == "DATE"   ? &s.date
                                                                 : nullptr;
            if (slot != nullptr) *slot = std::string(preview::lines::trim(org_syntax::keyword_value(tree, node)));
            return Walk::skip;
        }
        case Kind::export_block: {
            // Raw Markdown goes out as written; other back ends have no place here.
            const std::string_view backend = org_syntax::export_block_backend(tree, node);
            if (platform::unicode::ascii_iequals(backend, "md") || platform::unicode::ascii_iequals(backend, "markdown")) {
                push(org_syntax::block_value(tree, node));
                ensure_blank_line();
            }
            return Walk::skip;
        }
        // A target's name marks a place; it is no text of the note. A place
        // some link leads to gets an empty anchor.
        case Kind::target:
            if (s.internal_links.is_linked(node)) s.direct(fmt::format("<a id=\"{}\"></a>", s.anchors[node]));
            return Walk::skip;
        case Kind::drawer:
        case Kind::property_drawer:
        case Kind::comment:
        case Kind::comment_block: return Walk::skip;
        default: return Walk::into;
    }
}

void MarkdownExporter::leave(const Tree& tree, NodeId node) {
    State& s = *state_;
    switch (tree.kind(node)) {
        case Kind::paragraph:
            if (s.item_depth == 0) push("\n\n");
            else s.end_line();
            break;
        case Kind::plain_list:
            s.lists.close();
            if (s.item_depth == 0) push("\n");
            break;
        case Kind::item:
            if (s.item_depth > 0) --s.item_depth;
            if (!s.item_columns.empty()) s.item_columns.pop_back();
            s.end_line();
            s.indent_owed = !s.item_columns.empty();
            break;
        case Kind::table: write_table(); break;
        case Kind::table_cell: s.table.end_cell(); break;
        case Kind::quote_block: {
            if (s.quotes.empty()) break;
            // Every line marked, blank ones too: a blank line would end the quote.
            const std::string body = std::exchange(s.out, std::move(s.quotes.back().out));
            s.item_columns = std::move(s.quotes.back().item_columns);
            s.indent_owed = s.quotes.back().indent_owed;
            s.item_depth = s.quotes.back().item_depth;
            s.quotes.pop_back();
            std::string quoted;
            preview::lines::for_each(platform::unicode::trim_end(body), [&](std::string_view line) {
                quoted += line.empty() ? ">\n" : fmt::format("> {}\n", line);
            });
            s.direct(quoted);
            if (s.item_depth == 0) s.direct("\n");
            break;
        }
        case Kind::center_block: push("</div>\n\n"); break;
        case Kind::verse_block:
        case Kind::example_block:
        case Kind::src_block:
            s.code_open = false;
            s.block_open = false;
            s.end_line();
            push(s.block_fence + (s.item_depth > 0 ? "\n" : "\n\n"));
            break;
        case Kind::verbatim:
        case Kind::code:
            push(s.inline_close);
            s.code_open = false;
            break;
        case Kind::bold: push("**"); break;
        case Kind::italic: push("*"); break;
        case Kind::strike_through: push("~~"); break;
        case Kind::underline: push("</u>"); break;
        case Kind::superscript: push("</sup>"); break;
        case Kind::subscript: push("</sub>"); break;
        case Kind::link:
            if (!s.link_targets.empty()) {
                if (s.link_targets.back()) s.direct(fmt::format("]({})", link_destination(*s.link_targets.back())));
                s.link_targets.pop_back();
            }
            break;
        case Kind::document: write_footnotes(); break;
        default: break;
    }
}

void MarkdownExporter::leaf(const Tree& tree, NodeId node) {
    State& s = *state_;
    const Kind kind = tree.kind(node);
    if (kind != Kind::text) s.after_line_break = false;
    switch (kind) {
        case Kind::text: text(tree.source(node)); break;
        case Kind::line_break:
            push("  \n");
            s.after_line_break = true;
            break;
        case Kind::horizontal_rule: push("---\n\n"); break;
        // "\\vert" is a bar, which would split a table cell.
        case Kind::entity: push(md_escape(org_syntax::entity_unicode(tree, node))); break;
        case Kind::export_snippet: {
            const std::string_view backend = org_syntax::export_snippet_backend(tree, node);
            if (platform::unicode::ascii_iequals(backend, "md") || platform::unicode::ascii_iequals(backend, "markdown"))
                push(org_syntax::export_snippet_value(tree, node));
            break;
        }
        case Kind::latex_fragment: {
            const std::string_view source = tree.source(node);
            const auto inner = [&] { return source.substr(2, source.size() - 4); };
            if (source.size() >= 4 && source.starts_with("\\(") && source.ends_with("\\)"))
                s.direct(fmt::format("${}$", inner()));
            else if (source.size() >= 4 && source.starts_with("\\[") && source.ends_with("\\]"))
                s.direct(fmt::format("$${}$$", inner()));
            else
                s.direct(source);
            break;
        }
        case Kind::latex_environment:
            // The blank line after the closing "$$" keeps the next paragraph out of the formula.
            s.direct(fmt::format("$$\n{}\n$$\n\n", preview::lines::trim(tree.source(node))));
            break;
        case Kind::timestamp: push(md_escape(tree.source(node))); break;
        case Kind::inline_src_block: {
            const std::string body = walk::inline_src_body(tree.source(node));
            const std::string fence = walk::backtick_fence(body, 1);
            const bool pad = body.starts_with('`') || body.ends_with('`');
            s.direct(pad ? fence + " " + body + " " + fence : fence + body + fence);
            break;
        }
        default: break;  // clocks, statistics cookies, macros, inline calls
    }
}

void MarkdownExporter::text(std::string_view text) {
    State& s = *state_;
    // The line end after a forced line break is already written by the break.
    if (s.after_line_break && text.starts_with('\n')) text.remove_prefix(1);
    s.after_line_break = false;
    if (s.checkbox_pending) {
        s.checkbox_pending = false;
        std::string_view box;
        if (text.starts_with(box_empty)) box = "[ ] ";
        if (text.starts_with(box_checked)) box = "[x] ";
        if (text.starts_with(box_partial)) box = "[-] ";
        if (!box.empty()) {
            push(box);
            text = platform::unicode::trim_start(text.substr(box_empty.size()));
        }
    }
    if (s.block_open) {
        const std::string lines = walk::unescape_block_lines(text);
        push(s.code_dedent > 0 ? walk::without_indent(lines, s.code_dedent) : lines);
        return;
    }
    if (s.code_open) {
        push(text);
        return;
    }
    // A bar would split the cell, a star or an underscore start emphasis.
    if (s.table.cell_open) {
        push(md_escape(text));
        return;
    }
    // Line ends inside a paragraph are kept: our tree puts the line end before
    // an object into the text before it, and the paragraph's last line end
    // into a leaf of its own. Inside an item the lines get the item's indent
    // instead of their own.
    if (s.item_depth > 0 && text.find('\n') != std::string_view::npos) {
        std::string joined;
        std::size_t at = 0;
        while (true) {
            const std::size_t nl = text.find('\n', at);
            std::string_view line = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
            if (at > 0) line = platform::unicode::trim_start(line);
            joined += line;
            if (nl == std::string_view::npos) break;
            joined += '\n';
            at = nl + 1;
        }
        push(md_escape(joined));
        return;
    }
    push(md_escape(text));
}

void MarkdownExporter::footnote_reference(const Tree& tree, NodeId node) {
    State& s = *state_;
    const std::string_view source = tree.source(node);
    const NodeId description = tree.child(node, Kind::description);
    const std::string_view inline_text = description == org_syntax::no_node ? std::string_view{} : tree.source(description);
    if (source.starts_with("[fn::")) {
        std::string label = next_anonymous_label();
        s.direct(fmt::format("[^{}]", label));
        s.footnotes.push_back({std::move(label), std::string(inline_text)});
        return;
    }
    std::string label = parse_fn_ref_label(source);
    s.direct(fmt::format("[^{}]", label));
    // "[fn:name:text]" defines the footnote where it is used.
    if (description != org_syntax::no_node) s.footnotes.push_back({std::move(label), std::string(inline_text)});
}

std::string MarkdownExporter::next_anonymous_label() {
    State& s = *state_;
    std::string label;
    do label = std::to_string(++s.anonymous);
    while (s.named_labels.contains(label));
    return label;
}

void MarkdownExporter::write_table() {
    State& s = *state_;
    walk::TableCollector& table = s.table;
    if (table.columns == 0 || table.rows.empty()) {
        table.rows.clear();
        return;
    }
    // A table right after an item's text would be read as that text.
    if (s.item_depth > 0) {
        s.end_line();
        if (!s.out.ends_with("\n\n")) s.direct("\n");
    }
    // Rows of alignment cookies are no content: the last one aligns the columns.
    std::vector<char> alignments;
    std::erase_if(table.rows, [&](const std::vector<std::string>& cells) {
        auto found = walk::alignment_row(cells);
        if (found) alignments = std::move(*found);
        return found.has_value();
    });
    if (table.rows.empty()) return;
    // A row longer than the first keeps its cells: the table widens.
    const std::size_t columns = std::max(table.columns, table.widest_row());
    const auto row = [&](const std::vector<std::string>& cells) {
        s.direct("|");
        for (std::size_t i = 0; i < columns; ++i)
            s.direct(fmt::format(" {} |", i < cells.size() ? preview::lines::trim(cells[i]) : std::string_view{}));
        s.direct("\n");
    };
    row(table.rows.front());
    s.direct("|");
    for (std::size_t i = 0; i < columns; ++i) {
        const char a = i < alignments.size() ? alignments[i] : 0;
        s.direct(a == 'l' ? " :--- |" : a == 'c' ? " :---: |" : a == 'r' ? " ---: |" : " --- |");
    }
    s.direct("\n");
    for (std::size_t r = 1; r < table.rows.size(); ++r) row(table.rows[r]);
    s.direct("\n");
    table.rows.clear();
}

namespace {

// A footnote's Org text as Markdown, its later lines indented under the
// "[^label]: " that opens it (so a second line or paragraph stays in the note).
std::string footnote_markdown(std::string_view org) {
    const std::string_view trimmed = platform::unicode::trim(org);
    if (trimmed.empty()) return {};
    const Tree tree = org_syntax::parse(trimmed);
    MarkdownExporter exporter(tree);
    org_syntax::walk(tree, exporter);
    const std::string markdown = preview::remove_zero_width_spaces(exporter.output());
    std::string out;
    for (const std::string_view line : preview::lines::split(platform::unicode::trim(markdown))) {
        if (!out.empty()) out += '\n';
        if (!out.empty() && !platform::unicode::trim(line).empty()) out += "    ";
        out += platform::unicode::trim_end(line);
    }
    return out;
}

}  // namespace

void MarkdownExporter::write_footnotes() {
    State& s = *state_;
    if (s.footnotes.empty()) return;
    s.direct("\n\n");
    std::unordered_set<std::string> written;
    for (const FootnoteText& f : s.footnotes) {
        // A label defined twice (inline and apart) keeps its first text.
        if (!written.insert(f.label).second) continue;
        s.direct(fmt::format("[^{}]: {}\n", f.label, footnote_markdown(f.text)));
    }
}

std::string org_to_markdown(std::string_view input) {
    input = preview::without_byte_order_mark(input);
    if (input.empty()) return {};
    const std::string text =
        preview::preprocess_checkboxes(walk::run_export_prepasses(preview::remove_unexported_subtrees(input)));
    const Tree tree = org_syntax::parse(text, org_syntax::with_document_options(text));
    MarkdownExporter exporter(tree);
    org_syntax::walk(tree, exporter);
    std::string result;
    if (exporter.title() || exporter.author() || exporter.date()) {
        result += "---\n";
        if (exporter.title()) result += "title: " + yaml_quoted(*exporter.title()) + "\n";
        if (exporter.author()) result += "author: " + yaml_quoted(*exporter.author()) + "\n";
        if (exporter.date()) result += "date: " + yaml_quoted(*exporter.date()) + "\n";
        result += "---\n\n";
    }
    result += preview::remove_zero_width_spaces(exporter.output());
    return result;
}

}  // namespace md_export
