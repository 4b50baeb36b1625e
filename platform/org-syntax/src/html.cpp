/*
 * Turns a parsed Org tree into one HTML string in a single walk. Containers write an opening tag
 * on entry and the matching closing tag on leaving, and leaves write their text, escaped unless it
 * is HTML to export. Nodes that return Walk::skip are written whole, or dropped, on entry. Two
 * stacks carry what a node alone can't tell: whether the innermost table is still in its header
 * and whether the innermost paragraph has a p tag. Both depend on enter and leave coming in
 * strictly nested pairs.
 */
#include "org_syntax/html.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "org_syntax/accessors.hpp"
#include "org_syntax/traverse.hpp"
#include "scan.hpp"

namespace org_syntax {

// Replaces &, < and >, and the double quote as well when for_attribute is set. Single quotes pass
// through, so an attribute value has to stand between double quotes. These characters are ASCII
// and never occur inside a multi-byte UTF-8 sequence, so scanning by byte can't split a character.
// text must not be a view into out, because growing out can move its bytes.
void append_escaped(std::string& out, std::string_view text, bool for_attribute) {
    // Runs without a character to escape go in whole: most text has none.
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char* entity = nullptr;
        switch (c) {
            case '&': entity = "&amp;"; break;
            case '<': entity = "&lt;"; break;
            case '>': entity = "&gt;"; break;
            case '"':
                if (for_attribute) entity = "&quot;";
                break;
            default: break;
        }
        if (entity == nullptr) continue;
        // For a<b this is reached at i = 1: it appends the run a, then &lt;, and from becomes 2,
        // so the append after the loop adds the b.
        out.append(text.data() + from, i - from);
        out += entity;
        from = i + 1;
    }
    out.append(text.data() + from, text.size() - from);
}

namespace {

// Case is ignored and the extension must end the path, so cat.PNG counts and cat.png?x does not.
// The strict size test turns away a bare .png and keeps the subtraction from wrapping on short
// paths.
bool is_image_path(std::string_view path) {
    static constexpr std::string_view extensions[] = {".png", ".jpg", ".jpeg", ".gif", ".svg", ".webp", ".bmp"};
    for (std::string_view ext : extensions)
        if (path.size() > ext.size() && detail::iequals(path.substr(path.size() - ext.size()), ext)) return true;
    return false;
}

// Leading blanks shared by every non-blank line (a block indented inside a list item).
std::size_t common_indent(std::string_view text) {
    std::string_view common;
    bool first = true;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t nl = text.find('\n', pos);
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        const std::string_view line = text.substr(pos, end - pos);
        std::size_t i = 0;
        while (i < line.size() && detail::is_blank(line[i])) ++i;
        // Lines of blanks alone, with or without a carriage return, have no say; an empty line
        // inside a block would otherwise bring the shared indentation down to zero.
        if (i < line.size() && line[i] != '\r') {
            const std::string_view lead = line.substr(0, i);
            if (first) {
                common = lead;
                first = false;
            } else {
                // Characters are compared, not columns: leads of two and four spaces share two,
                // but a tab and a space share nothing, even where they look aligned.
                std::size_t k = 0;
                while (k < common.size() && k < lead.size() && common[k] == lead[k]) ++k;
                common = common.substr(0, k);
            }
        }
        pos = end + 1;
    }
    return common.size();
}

// Block contents without their common indentation and with the comma escapes
// of ",*" and ",#+" lines removed.
void append_block_text(std::string& out, std::string_view text) {
    const std::size_t indent = common_indent(text);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
        std::string_view line = text.substr(pos, end - pos);
        // Takes off at most the shared indentation and stops at the first non-blank, since a
        // whitespace-only line was left out of the count and may be shorter than indent.
        std::size_t strip = 0;
        while (strip < indent && strip < line.size() && detail::is_blank(line[strip])) ++strip;
        line.remove_prefix(strip);
        std::size_t i = 0;
        while (i < line.size() && detail::is_blank(line[i])) ++i;
        if (i + 1 < line.size() && line[i] == ',' &&
            (line[i + 1] == '*' || line[i + 1] == ',' || line.substr(i + 1, 2) == "#+")) {
            // Skips the whole run of commas to see what it protects, then drops only the first: ,*
            // gives *, and ,,* gives ,* while ,,x stays as it is because neither a star nor #+
            // follows. Blanks before the comma are written separately so that they survive.
            std::size_t j = i + 1;
            while (j < line.size() && line[j] == ',') ++j;
            if (j < line.size() && (line[j] == '*' || line.substr(j, 2) == "#+")) {
                append_escaped(out, line.substr(0, i));
                line = line.substr(i + 1);
            }
        }
        append_escaped(out, line);
        pos = end;
    }
}

// Holds a reference to the output, which must outlive the writer. The nested walks over titles and
// tags use this same object, so they share its stacks and append at the current end.
class HtmlWriter : public Visitor {
public:
    explicit HtmlWriter(std::string& out) : out_(out) {}

    // Writes what precedes a node's children and decides whether they are visited. A kind that
    // leaves a tag open needs its counterpart in leave; one that returns Walk::skip has to finish
    // its output here. Kinds without a case write nothing and let their children through.
    Walk enter(const Tree& tree, NodeId node) override {
        switch (tree.kind(node)) {
            case Kind::document: out_ += "<main>"; return Walk::into;
            case Kind::section: out_ += "<section>"; return Walk::into;
            case Kind::headline: {
                if (headline_is_inline_task_end(tree, node)) return Walk::into;
                // HTML headings stop at h6, so a headline of level 8 becomes h6; the clamp also
                // keeps the sum a single digit.
                const char level = static_cast<char>('0' + std::clamp(headline_level(tree, node), 1, 6));
                const char open[] = {'<', 'h', level, '>'};
                const char close[] = {'<', '/', 'h', level, '>'};
                out_.append(open, sizeof open);
                if (const auto keyword = headline_keyword(tree, node)) {
                    // Red for a task to do, green for one done, as the PDF sets them.
                    out_ += headline_is_done(tree, node) ? "<span class=\"done\" style=\"color: #2e7d32;\">"
                                                         : "<span class=\"todo\" style=\"color: #c62828;\">";
                    append_escaped(out_, *keyword, false);
                    out_ += "</span> ";
                }
                const NodeId title = headline_title(tree, node);
                if (title != no_node) walk_children(tree, title, *this);
                // Closed here and not in leave, so that whatever the walk visits below the
                // headline comes after the heading instead of inside it.
                out_.append(close, sizeof close);
                return Walk::into;
            }
            case Kind::paragraph: {
                const bool wrapped = !unwrapped_in_item(tree, node);
                // Pushed even when no p tag is written, because leave pops once per paragraph and
                // leaf takes a non-empty stack to mean that a paragraph is open.
                paragraph_wrapped_.push_back(wrapped);
                if (wrapped) out_ += "<p>";
                return Walk::into;
            }
            case Kind::planning: planning(tree, node); return Walk::skip;
            case Kind::src_block: {
                const std::string_view lang = src_block_language(tree, node);
                if (lang.empty()) {
                    out_ += "<pre><code>";
                } else {
                    out_ += "<pre><code class=\"language-";
                    append_escaped(out_, lang, true);
                    out_ += "\">";
                }
                append_block_text(out_, block_value(tree, node));
                out_ += "</code></pre>";
                return Walk::skip;
            }
            case Kind::example_block:
                out_ += "<pre class=\"example\">";
                append_block_text(out_, block_value(tree, node));
                out_ += "</pre>";
                return Walk::skip;
            case Kind::export_block:
                // Written unescaped, as the value is HTML already and escaping would show its tags
                // as text. Blocks for another backend write nothing.
                if (detail::iequals(export_block_backend(tree, node), "html")) out_ += block_value(tree, node);
                return Walk::skip;
            case Kind::comment_block: return Walk::skip;
            case Kind::quote_block: out_ += "<blockquote>"; return Walk::into;
            case Kind::center_block: out_ += "<div class=\"center\" style=\"text-align: center;\">"; return Walk::into;
            case Kind::verse_block: out_ += "<p class=\"verse\">"; return Walk::into;
            case Kind::special_block:
                out_ += "<div class=\"";
                append_escaped(out_, block_name(tree, node), true);
                out_ += "\">";
                return Walk::into;
            case Kind::dynamic_block: return Walk::into;
            case Kind::keyword:
                // "#+HTML: …" is a one-line export block of raw HTML.
                if (detail::iequals(keyword_key(tree, node), "html")) {
                    out_ += keyword_value(tree, node);
                    out_ += '\n';
                }
                return Walk::skip;
            case Kind::drawer:
            case Kind::property_drawer:
            case Kind::comment:
            case Kind::node_property: return Walk::skip;
            case Kind::fixed_width:
                out_ += "<pre class=\"example\">";
                for (NodeId c = tree.first_child(node); c != no_node; c = tree.next_sibling(c)) {
                    if (tree.kind(c) == Kind::text) append_escaped(out_, tree.source(c));
                    if (tree.kind(c) == Kind::newline) out_ += '\n';
                }
                out_ += "</pre>";
                return Walk::skip;
            case Kind::plain_list:
                out_ += list_is_descriptive(tree, node) ? "<dl>" : list_is_ordered(tree, node) ? "<ol>" : "<ul>";
                return Walk::into;
            case Kind::item: item(tree, node); return Walk::into;
            case Kind::table: table(tree, node); return Walk::into;
            case Kind::table_row:
                if (table_row_is_rule(tree, node)) {
                    // A rule met while the flag is set moves the table from head to body. Clearing
                    // the flag makes later rules write nothing and turns later cells from th into
                    // td.
                    if (!tables_.empty() && tables_.back()) {
                        out_ += "</thead><tbody>";
                        tables_.back() = false;
                    }
                    return Walk::skip;
                }
                out_ += "<tr>";
                return Walk::into;
            case Kind::table_cell: out_ += in_head() ? "<th>" : "<td>"; return Walk::into;
            case Kind::footnote_definition:
                out_ += "<div class=\"footdef\"><sup>";
                append_escaped(out_, footnote_label(tree, node));
                out_ += "</sup> ";
                return Walk::into;
            case Kind::bold: out_ += "<b>"; return Walk::into;
            case Kind::italic: out_ += "<i>"; return Walk::into;
            case Kind::underline: out_ += "<u>"; return Walk::into;
            case Kind::strike_through: out_ += "<s>"; return Walk::into;
            case Kind::code:
            case Kind::verbatim: out_ += "<code>"; return Walk::into;
            case Kind::link: return link(tree, node);
            case Kind::target: return Walk::skip;
            case Kind::radio_target: return Walk::into;
            case Kind::superscript: out_ += "<sup>"; return Walk::into;
            case Kind::subscript: out_ += "<sub>"; return Walk::into;
            case Kind::footnote_reference: {
                const std::string_view label = footnote_label(tree, node);
                // Without a label there is no name to link to, so the reference is shown as it
                // stands in the source.
                if (label.empty()) {
                    append_escaped(out_, tree.source(node));
                } else {
                    out_ += "<a href=\"#fn.";
                    append_escaped(out_, label, true);
                    out_ += "\">[";
                    append_escaped(out_, label);
                    out_ += "]</a>";
                }
                return Walk::skip;
            }
            default: return Walk::into;
        }
    }

    // Closes what enter left open. The list tags are chosen again from the tree, so the tests here
    // must stay the same as those in enter and item, or the pairs no longer match.
    void leave(const Tree& tree, NodeId node) override {
        switch (tree.kind(node)) {
            case Kind::document: out_ += "</main>"; break;
            case Kind::section: out_ += "</section>"; break;
            case Kind::paragraph:
                if (paragraph_wrapped_.back()) out_ += "</p>";
                paragraph_wrapped_.pop_back();
                break;
            case Kind::quote_block: out_ += "</blockquote>"; break;
            case Kind::center_block:
            case Kind::special_block:
            case Kind::footnote_definition: out_ += "</div>"; break;
            case Kind::verse_block: out_ += "</p>"; break;
            case Kind::plain_list:
                out_ += list_is_descriptive(tree, node) ? "</dl>" : list_is_ordered(tree, node) ? "</ol>" : "</ul>";
                break;
            case Kind::item: {
                const NodeId list = tree.parent(node);
                out_ += list_is_descriptive(tree, list) ? "</dd>" : "</li>";
                break;
            }
            case Kind::table:
                out_ += (!tables_.empty() && tables_.back()) ? "</thead>" : "</tbody>";
                out_ += "</table>";
                if (!tables_.empty()) tables_.pop_back();
                break;
            case Kind::table_row: out_ += "</tr>"; break;
            case Kind::table_cell: out_ += in_head() ? "</th>" : "</td>"; break;
            case Kind::bold: out_ += "</b>"; break;
            case Kind::italic: out_ += "</i>"; break;
            case Kind::underline: out_ += "</u>"; break;
            case Kind::strike_through: out_ += "</s>"; break;
            case Kind::code:
            case Kind::verbatim: out_ += "</code>"; break;
            // Meant for links with a description only: the other forms close themselves in enter
            // and return Walk::skip, so a call for a skipped link would add a second closing tag.
            case Kind::link: out_ += "</a>"; break;
            case Kind::superscript: out_ += "</sup>"; break;
            case Kind::subscript: out_ += "</sub>"; break;
            default: break;
        }
    }

    void leaf(const Tree& tree, NodeId node) override {
        switch (tree.kind(node)) {
            case Kind::text:
                if (!paragraph_wrapped_.empty())
                    append_paragraph_text(tree.source(node));
                else
                    append_escaped(out_, tree.source(node));
                break;
            case Kind::line_break: out_ += "<br/>"; break;
            case Kind::horizontal_rule: out_ += "<hr/>"; break;
            // Escaped after the lookup, because the result may itself be a reserved character: \lt
            // yields < and is written as &lt;.
            case Kind::entity: append_escaped(out_, entity_unicode(tree, node)); break;
            case Kind::export_snippet:
                if (detail::iequals(export_snippet_backend(tree, node), "html")) out_ += export_snippet_value(tree, node);
                break;
            case Kind::timestamp: timestamp(tree.source(node)); break;
            case Kind::statistics_cookie:
            case Kind::latex_fragment: append_escaped(out_, tree.source(node)); break;
            case Kind::latex_environment: append_escaped(out_, tree.source(node)); break;
            case Kind::inline_src_block: {
                const std::string_view s = tree.source(node);
                // Starts past the four characters of src_ and looks for the end of the language
                // name; header arguments are jumped so that i rests on the opening brace. In
                // src_c[:x]{a+b} the ]{ is found at 8, i becomes 9, and the slice takes 14 - 9 - 2
                // = 3 characters, a+b, without the braces.
                std::size_t i = 4;
                while (i < s.size() && s[i] != '[' && s[i] != '{') ++i;
                if (i < s.size() && s[i] == '[') {
                    const std::size_t j = s.find("]{", i);
                    i = j == std::string_view::npos ? s.size() : j + 1;
                }
                out_ += "<code>";
                // The test keeps the unsigned length from wrapping and leaves the code element
                // empty when no brace was found.
                if (i + 1 < s.size()) append_escaped(out_, s.substr(i + 1, s.size() - i - 2));
                out_ += "</code>";
                break;
            }
            default: break;  // macros, inline calls and clocks write nothing
        }
    }

private:
    // Paragraph lines lose their indentation (it only says where the paragraph belongs).
    void append_paragraph_text(std::string_view text) {
        // Cuts after each line end and drops the blanks that follow it. Blanks at the very start
        // are kept, since a text node can begin in mid-line, after bold text for instance, where
        // the space separates words. If the text ends in a newline, pos equals its size and the
        // last substr is simply empty.
        std::size_t pos = 0;
        while (true) {
            const std::size_t nl = text.find('\n', pos);
            if (nl == std::string_view::npos) {
                append_escaped(out_, text.substr(pos));
                return;
            }
            append_escaped(out_, text.substr(pos, nl + 1 - pos));
            pos = nl + 1;
            while (pos < text.size() && detail::is_blank(text[pos])) ++pos;
        }
    }

    void timestamp(std::string_view source) {
        out_ += "<span class=\"timestamp-wrapper\"><span class=\"timestamp\">";
        // Active timestamps stand in angle brackets, which a browser would read as a tag if they
        // were not escaped.
        append_escaped(out_, source);
        out_ += "</span></span>";
    }

    // Rebuilds the line from tokens and timestamps alone and supplies the spaces itself, as other
    // children are ignored. Each token gets a space after it, and one before it unless it is the
    // first, which keeps two keyword and timestamp pairs apart.
    void planning(const Tree& tree, NodeId node) {
        out_ += "<p>";
        bool first = true;
        for (NodeId c = tree.first_child(node); c != no_node; c = tree.next_sibling(c)) {
            const Node& n = tree.node(c);
            if (n.kind == Kind::token) {
                if (!first) out_ += ' ';
                first = false;
                append_escaped(out_, tree.source(c));
                out_ += ' ';
            } else if (n.kind == Kind::timestamp) {
                timestamp(tree.source(c));
            }
        }
        out_ += "</p>";
    }

    // The first paragraph of a list item is written without <p>.
    static bool unwrapped_in_item(const Tree& tree, NodeId paragraph) {
        const NodeId parent = tree.parent(paragraph);
        if (parent == no_node || tree.kind(parent) != Kind::item) return false;
        // Checks the siblings before the paragraph. Checkbox, tag and leaves other than a blank
        // line don't count as content; another element or a blank line does. In an item with two
        // paragraphs the first thus stays bare and the second gets its p tag.
        for (NodeId c = tree.first_child(parent); c != no_node && c != paragraph; c = tree.next_sibling(c)) {
            const Kind k = tree.kind(c);
            if (!Tree::is_leaf_kind(k) && k != Kind::checkbox && k != Kind::item_tag) return false;
            if (k == Kind::blank_line) return false;
        }
        return true;
    }

    // The list, not the item, picks the tags, so that they agree with the dl, ol or ul around
    // them. In a descriptive list an item without a tag still gets its dd, which leave closes.
    void item(const Tree& tree, NodeId node) {
        const NodeId list = tree.parent(node);
        if (list_is_descriptive(tree, list)) {
            const NodeId tag = item_tag(tree, node);
            if (tag != no_node) {
                out_ += "<dt>";
                walk_children(tree, tag, *this);
                out_ += "</dt>";
            }
            out_ += "<dd>";
        } else {
            // A counter is used in ordered lists only: a value of 5 makes the browser show 5 and
            // number the following items from there.
            const auto counter = list_is_ordered(tree, list) ? item_counter(tree, node) : std::nullopt;
            if (counter) {
                out_ += "<li value=\"" + std::to_string(*counter) + "\">";
            } else {
                out_ += "<li>";
            }
        }
        if (const auto box = item_checkbox(tree, node)) {
            out_ += *box == ' ' ? "\u2610 " : *box == '-' ? "\u2612 " : "\u2611 ";
        }
        // A tag in a list that is not descriptive (its first item has none, or
        // it is ordered) stays text, as written.
        if (!list_is_descriptive(tree, list)) {
            if (const NodeId tag = item_tag(tree, node); tag != no_node) {
                walk_children(tree, tag, *this);
                out_ += " :: ";
            }
        }
    }

    void table(const Tree& tree, NodeId node) {
        // Rows before the first rule line are the header when rows follow it.
        bool seen_row = false, seen_rule = false, header = false;
        // The whole table is examined before anything is written, because thead has to be opened
        // ahead of the first row. Row, rule, row sets the three flags in turn and gives a header;
        // row, rule with nothing after it gives none, nor does a table without rules.
        for (NodeId r = tree.first_child(node); r != no_node; r = tree.next_sibling(r)) {
            if (tree.kind(r) != Kind::table_row) continue;
            if (table_row_is_rule(tree, r)) {
                if (seen_row) seen_rule = true;
            } else if (seen_rule) {
                header = true;
                break;
            } else {
                seen_row = true;
            }
        }
        // Pushed for a table without a header too, since leave pops one entry per table.
        tables_.push_back(header);
        out_ += header ? "<table><thead>" : "<table><tbody>";
    }

    // Only a rule row clears the flag, never anything within a cell, so a cell opened as th is
    // also closed as th.
    bool in_head() const { return !tables_.empty() && tables_.back(); }

    // Returns Walk::into only when there is a description: its children then become the link text
    // and leave closes the tag.
    Walk link(const Tree& tree, NodeId node) {
        const std::string path = link_path_joined(tree, node);
        if (link_has_description(tree, node)) {
            out_ += "<a href=\"";
            append_escaped(out_, path, true);
            out_ += "\">";
            return Walk::into;
        }
        // Tested after the description, so a described link to cat.png stays an ordinary link and
        // only a bare one is shown as a picture.
        if (is_image_path(path)) {
            out_ += "<img src=\"";
            append_escaped(out_, path, true);
            out_ += "\">";
            return Walk::skip;
        }
        out_ += "<a href=\"";
        append_escaped(out_, path, true);
        out_ += "\">";
        append_escaped(out_, path);
        out_ += "</a>";
        return Walk::skip;
    }

    std::string& out_;
    // Bytes, not vector<bool>: these are pushed and popped once per paragraph.
    std::vector<std::uint8_t> tables_;  // per open table: still in its header rows
    std::vector<std::uint8_t> paragraph_wrapped_;  // per open paragraph: written with <p>
};

}  // namespace

// The reserved size is an estimate, not a limit: 1000 bytes of text in 100 nodes reserve 1000 +
// 200 + 32 = 1232 bytes, and longer output still grows the string.
std::string write_html(const Tree& tree) {
    std::string out;
    // Tags come with nodes: a note of many tiny lines writes several times its
    // own size, and growing the string on the way copies it over and over.
    out.reserve(tree.text().size() + 2 * tree.size() + 32);
    HtmlWriter writer(out);
    walk(tree, writer);
    return out;
}

// The temporary tree lives until write_html has returned, and the result owns its bytes, so
// neither the tree nor text is needed afterwards.
std::string org_to_html(std::string_view text, const Config& config) { return write_html(parse(text, config)); }

}  // namespace org_syntax
