#include "org_render/typst_export.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <future>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "export_walk.hpp"
#include "org_render/prepasses.hpp"
#include "internal_links.hpp"
#include "html_passes.hpp"
#include "org_render/html_helpers.hpp"
#include "platform/fs.hpp"
#include "platform/log.hpp"
#include "org_render/latex_math.hpp"
#include "org_render/prepasses.hpp"
#include "org_syntax/accessors.hpp"
#include "org_syntax/parser.hpp"
#include "platform/typst/engine.hpp"
#include "platform/typst/latex_math.hpp"
#include "platform/typst/string_literal.hpp"
#include "platform/unicode.hpp"
#include "text_lines.hpp"

namespace typst_export {

using org_syntax::Kind;
using org_syntax::NodeId;
using org_syntax::Tree;
using org_syntax::Walk;
namespace walk = preview::export_walk;

namespace {

// Longer blocks are written in pieces of this many lines (see write_long_block).
constexpr long long_block_lines = 200;
constexpr std::size_t long_block_piece_lines = 100;

// An inline formula longer than this may be broken over lines.
constexpr std::size_t long_inline_formula = 60;

// A long inline formula cut before its top-level operators ("a + b = c" as
// "a", "+ b", "= c"; nothing inside braces, \left…\right or an environment),
// so that the line can break between the pieces as between words: the
// compiler never breaks an inline formula, and the rest of it ran off the page.
std::vector<std::string_view> inline_formula_pieces(std::string_view latex) {
    static constexpr std::string_view operators[] = {"+", "-", "=", "<", ">", "\\cdot", "\\times", "\\pm",
                                                     "\\le", "\\ge", "\\leq", "\\geq", "\\ne", "\\neq",
                                                     "\\approx", "\\equiv", "\\in", "\\to", "\\Rightarrow",
                                                     "\\iff", "\\cup", "\\cap"};
    std::vector<std::string_view> pieces;
    int depth = 0;
    std::size_t start = 0;
    char before = '\0';  // the last non-blank character at the top level
    for (std::size_t i = 0; i < latex.size(); ++i) {
        const char c = latex[i];
        if (c == '{') ++depth;
        else if (c == '}') --depth;
        else if (c == '\\') {
            std::size_t end = i + 1;
            while (end < latex.size() && std::isalpha(static_cast<unsigned char>(latex[end]))) ++end;
            const std::string_view name = latex.substr(i + 1, end - i - 1);
            if (name == "left" || name == "begin") ++depth;
            if (name == "right" || name == "end") --depth;
            const bool is_operator =
                depth == 0 && std::find(std::begin(operators), std::end(operators), latex.substr(i, end - i)) != std::end(operators);
            if (is_operator && before != '\0' && std::string_view("^_{([&").find(before) == std::string_view::npos && i > start) {
                pieces.push_back(latex.substr(start, i - start));
                start = i;
            }
            before = name.empty() ? (end < latex.size() ? latex[end] : '\\') : 'a';
            i = name.empty() ? end : end - 1;
            continue;
        }
        if (depth == 0 && std::string_view("+-=<>").find(c) != std::string_view::npos && before != '\0' &&
            std::string_view("^_{([&+-=<>").find(before) == std::string_view::npos && i > start) {
            pieces.push_back(latex.substr(start, i - start));
            start = i;
        }
        if (c != ' ' && c != '\t' && c != '\n') before = c;
        if (depth < 0) return {latex};  // unbalanced: the converter will say so
    }
    pieces.push_back(latex.substr(start));
    return pieces;
}

// Whether the LaTeX may define commands (the cheap test before the reading).
bool defines_commands(std::string_view latex) {
    return latex.find("command") != std::string_view::npos || latex.find("\\def") != std::string_view::npos ||
           latex.find("\\DeclareMathOperator") != std::string_view::npos;
}

// A Typst label for a footnote label: ASCII letters and digits kept, every
// other byte as "_" and two hexadecimal digits, so any label gives a valid,
// distinct name.
std::string footnote_label_name(std::string_view label) {
    std::string out = "fn-";
    for (const char c : label) {
        const auto u = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            out += c;
        else
            out += fmt::format("_{:02X}", u);
    }
    return out;
}

// Short inline code as text in the face, size and settings the compiler gives
// raw text. The same look for a tenth of the cost: the raw element goes through
// its show rules for every span, and a long note has thousands. Code over
// several lines or with tabs stays raw, which breaks and widens those itself.
std::optional<std::string> inline_code_text(std::string_view code) {
    if (code.find_first_of("\n\r\t") != std::string_view::npos) return std::nullopt;
    return fmt::format("#text(font: \"DejaVu Sans Mono\", size: 0.8em, hyphenate: false, overhang: false, {});",
                       platform::typst::string_literal(code));
}

// The text a table cell's markup shows, when it is plain text whose string
// literal shows the same: no markup (escapes taken off), nothing the markup
// reads as a shorthand ("--", "...", quotes), a list or a heading ("- ", "1. ",
// "= "), and no run of spaces (the markup makes one of them). A string cell
// carries no place in the markup, so cells that read alike (numbers, words,
// empty ones) are typeset once and reused: a cell in content brackets is
// typeset for every table again, and tables are most of a long note's time.
std::optional<std::string> plain_cell_text(std::string_view markup) {
    std::string text;
    text.reserve(markup.size());
    for (std::size_t i = 0; i < markup.size();) {
        const char c = markup[i];
        if (c == '\\') {
            if (i + 1 >= markup.size() || std::string_view("#$*<>@\\_`~/[]").find(markup[i + 1]) == std::string_view::npos)
                return std::nullopt;
            text += markup[i + 1];
            i += 2;
            continue;
        }
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) {
            const auto decoded = platform::unicode::decode_at(markup, i);
            if (platform::unicode::is_white_space(decoded.code_point)) return std::nullopt;
            text.append(markup.substr(i, decoded.length));
            i += decoded.length;
            continue;
        }
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alphanumeric && std::string_view(" .,:;!?%&|^(){}").find(c) == std::string_view::npos) return std::nullopt;
        if (c == ' ' && (i == 0 || i + 1 == markup.size() || markup[i + 1] == ' ')) return std::nullopt;
        text += c;
        ++i;
    }
    if (markup.find("..") != std::string_view::npos) return std::nullopt;
    // "1." or "12. x" opens a numbered list in content brackets.
    const std::size_t digits = markup.find_first_not_of("0123456789");
    if (digits != 0 && digits != std::string_view::npos && markup[digits] == '.' &&
        (digits + 1 == markup.size() || markup[digits + 1] == ' '))
        return std::nullopt;
    return text;
}

}  // namespace

std::string typst_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        switch (c) {
            case '#':
            case '$':
            case '*':
            case '<':
            case '>':
            case '@':
            case '\\':
            case '_':
            case '`':
            case '~':
            case '/':
            case '[':
            case ']': out += '\\'; break;
            default: break;
        }
        out += c;
    }
    return out;
}

struct TypstExporter::State {
    // What one piece of output is written with; a footnote's text is written
    // with a fresh one and then placed where its reference stands.
    struct Writer {
        std::string out;
        walk::ListStacks lists;
        walk::TableCollector table;
        std::string block_fence;
        // A long block's text, gathered to be written in pieces (see below).
        std::optional<std::string> long_block;
        std::string long_block_language;
        bool raw_open = false;
        bool after_line_break = false;
    };
    Writer w;
    std::optional<std::string> title;
    std::optional<std::string> author;
    std::unordered_map<std::string, NodeId> definitions;  // named footnote label → its definition
    std::unordered_set<std::string> cited;                // labels whose text is already out
    std::vector<std::string> footnote_closers;             // of the open footnote references
    PdfImages* images = nullptr;
    // The note's own LaTeX commands, defined in a formula, a paragraph of
    // definitions or a LATEX_HEADER line, for the formulas after them.
    platform::typst::LatexMacros macros;
    walk::InternalLinks internal_links;
    // Of the headlines and targets links lead to: "<heading-3>" for the third headline.
    std::unordered_map<NodeId, std::string> labels;

    explicit State(const Tree& tree) : internal_links(tree) {
        unsigned headlines = 0;
        unsigned targets = 0;
        for (NodeId n = 0; n < tree.size(); ++n) {
            const Kind k = tree.kind(n);
            if (k != Kind::headline && k != Kind::target) continue;
            const unsigned number = k == Kind::headline ? ++headlines : ++targets;
            if (internal_links.is_linked(n))
                labels.emplace(n, fmt::format("<{}-{}>", k == Kind::headline ? "heading" : "target", number));
        }
    }
};

TypstExporter::TypstExporter(const Tree& tree, PdfImages* images) : state_(std::make_unique<State>(tree)) {
    state_->images = images;
    for (NodeId n = 0; n < tree.size(); ++n) {
        if (tree.kind(n) != Kind::footnote_definition) continue;
        state_->definitions.emplace(std::string(org_syntax::footnote_label(tree, n)), n);  // the first one counts
    }
}

TypstExporter::~TypstExporter() = default;

const std::string& TypstExporter::output() const { return state_->w.out; }
const std::optional<std::string>& TypstExporter::title() const { return state_->title; }
const std::optional<std::string>& TypstExporter::author() const { return state_->author; }

void TypstExporter::push(std::string_view text) {
    State::Writer& w = state_->w;
    if (w.table.cell_open)
        w.table.cell += text;
    else
        w.out += text;
}

// Element kinds not named below (the document, section,
// fixed-width area, dynamic block, special block, radio target)
// write nothing of their own and their content is walked.
Walk TypstExporter::enter(const Tree& tree, NodeId node) {
    State& s = *state_;
    s.w.after_line_break = false;
    switch (tree.kind(node)) {
        case Kind::headline: {
            if (org_syntax::headline_is_inline_task_end(tree, node)) return Walk::into;
            push("\n");
            push(std::string(static_cast<std::size_t>(std::clamp(org_syntax::headline_level(tree, node), 1, 6)), '='));
            push(" ");
            if (const auto keyword = org_syntax::headline_keyword(tree, node)) {
                const std::string_view colour = org_syntax::headline_is_done(tree, node) ? "green" : "red";
                push(fmt::format("#text(fill: {})[{}] ", colour, typst_escape(*keyword)));
            }
            org_syntax::walk(tree, org_syntax::headline_title(tree, node), *this);
            // The label after the title marks the heading, for the links that jump to it.
            if (s.internal_links.is_linked(node)) push(" " + s.labels[node]);
            push("\n");
            return Walk::into;
        }
        case Kind::paragraph:
            // A paragraph of command definitions only ("\newcommand{\R}{\mathbb{R}}")
            // defines them; it shows nothing.
            if (defines_commands(tree.source(node))) {
                const std::string rest = s.macros.take_definitions(tree.source(node));
                if (preview::lines::trim(rest).empty()) return Walk::skip;
            }
            return Walk::into;
        case Kind::plain_list:
            s.w.lists.open(org_syntax::list_is_ordered(tree, node), org_syntax::list_is_descriptive(tree, node));
            push("\n");
            return Walk::into;
        case Kind::item: {
            const unsigned number = s.w.lists.next_item();
            const std::string indent = s.w.lists.indent();
            if (s.w.lists.innermost_descriptive()) {
                push(indent);
                push("/ ");
                org_syntax::walk(tree, org_syntax::item_tag(tree, node), *this);
                push(": ");
            } else if (s.w.lists.innermost_ordered()) {
                push(fmt::format("{}{}. ", indent, number));
            } else {
                push(indent);
                push("- ");
            }
            if (const auto box = org_syntax::item_checkbox(tree, node)) {
                // In the face the compiler would fall back to for the box: naming
                // it spares a search through every font for each item.
                push(*box == ' '   ? "#text(font: \"DejaVu Sans\")[\u2610] "
                     : *box == '-' ? "#text(font: \"DejaVu Sans\")[\u2612] "
                                   : "#text(font: \"DejaVu Sans\")[\u2611] ");
            }
            // A tag where the list is no description list stays text, as written.
            if (const auto tag = org_syntax::item_tag(tree, node);
                tag != org_syntax::no_node && !s.w.lists.innermost_descriptive()) {
                org_syntax::walk_children(tree, tag, *this);
                push(" :: ");
            }
            return Walk::into;
        }
        case Kind::table: s.w.table.begin(tree, node); return Walk::into;
        case Kind::table_row:
            if (org_syntax::table_row_is_rule(tree, node)) return Walk::skip;
            s.w.table.begin_row();
            return Walk::into;
        case Kind::table_cell: s.w.table.begin_cell(); return Walk::into;
        case Kind::quote_block: push("#quote(block: true)[\n"); return Walk::into;
        case Kind::center_block: push("#align(center)[\n"); return Walk::into;
        case Kind::verse_block:
        case Kind::example_block:
        case Kind::src_block: {
            const std::string_view value = org_syntax::block_value(tree, node);
            s.w.block_fence = walk::backtick_fence(value, 3);
            s.w.raw_open = true;
            if (std::count(value.begin(), value.end(), '\n') > long_block_lines) {
                s.w.long_block.emplace();
                s.w.long_block_language =
                    tree.kind(node) == Kind::src_block ? std::string(org_syntax::src_block_language(tree, node)) : "";
                return Walk::into;
            }
            push(s.w.block_fence);
            if (tree.kind(node) == Kind::src_block) push(org_syntax::src_block_language(tree, node));
            push("\n");
            return Walk::into;
        }
        case Kind::verbatim:
        case Kind::code: {
            std::string_view content = tree.source(node);
            if (content.size() >= 2) content = content.substr(1, content.size() - 2);
            // Calls are closed by ";" so the text after them cannot continue the call.
            if (const auto text = inline_code_text(content)) {
                push(*text);
                return Walk::skip;
            }
            // A backtick would end a "`" span: such code is written as a call.
            if (content.find('`') != std::string_view::npos) {
                push(fmt::format("#raw({});", platform::typst::string_literal(content)));
                return Walk::skip;
            }
            push("`");
            s.w.raw_open = true;
            return Walk::into;
        }
        case Kind::bold: push("*"); return Walk::into;
        case Kind::italic: push("_"); return Walk::into;
        case Kind::underline: push("#underline["); return Walk::into;
        case Kind::strike_through: push("#strike["); return Walk::into;
        case Kind::superscript: push("#super["); return Walk::into;
        case Kind::subscript: push("#sub["); return Walk::into;
        case Kind::link: {
            if (s.internal_links.is_internal(node)) {
                // A jump within the document; a place the note does not have leaves the text only.
                const auto to = s.internal_links.destination(node);
                const bool described = org_syntax::link_has_description(tree, node);
                if (!to) {
                    if (described) {
                        push("#[");
                        return Walk::into;
                    }
                    push(typst_escape(walk::unlinked_text(org_syntax::link_path_joined(tree, node))));
                    return Walk::skip;
                }
                push(fmt::format("#link({})[", s.labels[*to]));
                if (described) return Walk::into;
                push(typst_escape(s.internal_links.place_text(tree, *to)));
                push("]");
                return Walk::skip;
            }
            // A string literal of its own: markup escapes are no string escapes,
            // and a '"' or "#" in a target must not end the string or the export.
            const std::string target =
                platform::typst::string_literal(walk::link_target(org_syntax::link_path_joined(tree, node)));
            if (org_syntax::link_has_description(tree, node)) {
                push(fmt::format("#link({})[", target));
                return Walk::into;
            }
            if (s.images) {
                if (const auto name = s.images->name_for(walk::link_target(org_syntax::link_path_joined(tree, node)))) {
                    // Its natural size, at most the width there is; ";" ends the call.
                    push(fmt::format("#style(styles => layout(size => {{ let n = measure(image({0}), styles); "
                                     "image({0}, width: calc.min(n.width, size.width)) }}));",
                                     platform::typst::string_literal(*name)));
                    return Walk::skip;
                }
            }
            push(fmt::format("#link({})", target));
            return Walk::skip;
        }
        case Kind::planning:
            push(typst_escape(preview::lines::trim(tree.source(node))));
            push("\n\n");
            return Walk::skip;
        case Kind::footnote_reference: return footnote_reference(tree, node);
        case Kind::keyword: {
            const std::string key = platform::unicode::ascii_upper(org_syntax::keyword_key(tree, node));
            const std::string value(preview::lines::trim(org_syntax::keyword_value(tree, node)));
            // The author goes into the document's head: the compiler refuses a
            // document set rule after content.
            if (key == "TITLE") s.title = value;
            if (key == "AUTHOR") s.author = value;
            if (key == "LATEX_HEADER") s.macros.take_definitions(value);
            return Walk::skip;
        }
        case Kind::export_block:
            // Raw Typst goes out as written; other back ends have no place here.
            if (platform::unicode::ascii_iequals(org_syntax::export_block_backend(tree, node), "typst")) {
                push(org_syntax::block_value(tree, node));
                push("\n");
            }
            return Walk::skip;
        // A target's name marks a place; it is no text of the note. A place
        // some link jumps to is an invisible element with its label.
        case Kind::target:
            if (s.internal_links.is_linked(node)) push("#metadata(none)" + s.labels[node]);
            return Walk::skip;
        case Kind::footnote_definition:
        case Kind::drawer:
        case Kind::property_drawer:
        case Kind::comment:
        case Kind::comment_block: return Walk::skip;
        default: return Walk::into;
    }
}

void TypstExporter::leave(const Tree& tree, NodeId node) {
    State& s = *state_;
    switch (tree.kind(node)) {
        case Kind::paragraph: push("\n\n"); break;
        case Kind::plain_list:
            s.w.lists.close();
            push("\n");
            break;
        case Kind::item: push("\n"); break;
        case Kind::table: write_table(); break;
        case Kind::table_cell: s.w.table.end_cell(); break;
        case Kind::quote_block:
        case Kind::center_block: push("]\n\n"); break;
        case Kind::verse_block:
        case Kind::example_block:
        case Kind::src_block:
            s.w.raw_open = false;
            if (s.w.long_block) write_long_block();
            else push(s.w.block_fence + "\n\n");
            s.w.block_fence.clear();
            break;
        case Kind::verbatim:
        case Kind::code:
            push("`");
            s.w.raw_open = false;
            break;
        case Kind::bold: push("*"); break;
        case Kind::italic: push("_"); break;
        case Kind::underline:
        case Kind::strike_through:
        case Kind::superscript:
        case Kind::subscript:
        case Kind::link: push("]"); break;
        case Kind::footnote_reference:
            if (!s.footnote_closers.empty()) {
                push(s.footnote_closers.back());
                s.footnote_closers.pop_back();
            }
            break;
        default: break;
    }
}

void TypstExporter::leaf(const Tree& tree, NodeId node) {
    State& s = *state_;
    const Kind kind = tree.kind(node);
    if (kind != Kind::text) s.w.after_line_break = false;
    switch (kind) {
        case Kind::text: text(tree.source(node)); break;
        case Kind::line_break:
            push(" \\\n");
            s.w.after_line_break = true;
            break;
        case Kind::horizontal_rule: push("#line(length: 100%)\n\n"); break;
        case Kind::entity: push(typst_escape(org_syntax::entity_unicode(tree, node))); break;
        case Kind::export_snippet:
            if (platform::unicode::ascii_iequals(org_syntax::export_snippet_backend(tree, node), "typst"))
                push(org_syntax::export_snippet_value(tree, node));
            break;
        case Kind::latex_fragment: {
            const std::string_view source = tree.source(node);
            const std::size_t n = source.size();
            if (n >= 4 && ((source.starts_with("$$") && source.ends_with("$$")) ||
                           (source.starts_with("\\[") && source.ends_with("\\]"))))
                math(source.substr(2, n - 4), true, source);
            else if (n >= 2 && source.starts_with('$') && source.ends_with('$'))
                math(source.substr(1, n - 2), false, source);
            else if (n >= 4 && source.starts_with("\\(") && source.ends_with("\\)"))
                math(source.substr(2, n - 4), false, source);
            else
                math(source, false, source);
            break;
        }
        case Kind::latex_environment:
            environment(tree.source(node));
            // The next paragraph starts on a line of its own.
            push("\n\n");
            break;
        case Kind::timestamp: push(typst_escape(tree.source(node))); break;
        case Kind::inline_src_block: {
            const std::string body = walk::inline_src_body(tree.source(node));
            push(inline_code_text(body).value_or(fmt::format("#raw({});", platform::typst::string_literal(body))));
            break;
        }
        default: break;  // clocks, statistics cookies, macros, inline calls
    }
}

void TypstExporter::text(std::string_view text) {
    State::Writer& w = state_->w;
    // The line end after a forced line break is already written by the break;
    // a second one would end the paragraph.
    if (w.after_line_break && text.starts_with('\n')) text.remove_prefix(1);
    w.after_line_break = false;
    if (!w.raw_open) {
        push(typst_escape(text));
    } else if (w.long_block) {
        *w.long_block += walk::unescape_block_lines(text);
    } else if (!w.block_fence.empty()) {
        push(walk::unescape_block_lines(text));
    } else {
        push(text);
    }
}

// The compiler lays out one raw block in time that grows with the square of
// its lines (a 5,000-line block took minutes): a long one is written as
// pieces of `long_block_piece_lines` lines, one under the other with no gap,
// which read as one block. The markup form's dedent is done here, as the
// pieces are raw calls.
void TypstExporter::write_long_block() {
    State::Writer& w = state_->w;
    std::string text = std::move(*w.long_block);
    w.long_block.reset();
    if (text.ends_with('\n')) text.pop_back();
    text = walk::without_indent(text, walk::common_indent(text));
    const std::string language =
        w.long_block_language.empty() ? "none" : platform::typst::string_literal(w.long_block_language);
    push("#block[#set block(spacing: 0pt)\n");
    std::size_t at = 0;
    while (true) {
        // The end of the piece's last line.
        std::size_t end = at;
        for (std::size_t n = 0;; ++end) {
            end = text.find('\n', end);
            if (end == std::string::npos || ++n == long_block_piece_lines) break;
        }
        const std::string_view piece = std::string_view(text).substr(at, end == std::string::npos ? std::string::npos : end - at);
        push(fmt::format("#raw(block: true, lang: {}, {})\n", language, platform::typst::string_literal(piece)));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    push("]\n\n");
}

void TypstExporter::math(std::string_view latex, bool display, std::string_view source) {
    platform::typst::LatexMacros& macros = state_->macros;
    const std::string own = defines_commands(latex) ? macros.take_definitions(latex) : std::string(latex);
    // A formula that only defines commands shows nothing.
    if (preview::lines::trim(own).empty() && own.size() != latex.size()) return;
    const std::string expanded = macros.expand(preview::lines::trim(own));
    const std::string_view trimmed = expanded;
    const platform::Result<std::string> converted = platform::typst::latex_to_typst(trimmed);
    // What the converter does not understand is written as the note has it:
    // as text, never as Typst code the compiler could fail on.
    if (!converted.ok()) {
        const std::string text = typst_escape(source);
        push(display ? fmt::format("\n#align(center)[{}]\n", text) : text);
        return;
    }
    if (!display && trimmed.size() > long_inline_formula) {
        const std::vector<std::string_view> pieces = inline_formula_pieces(trimmed);
        std::vector<std::string> typeset;
        for (const std::string_view piece : pieces) {
            auto one = platform::typst::latex_to_typst(preview::lines::trim(piece));
            if (!one.ok() || one->empty()) break;
            // An empty operand before the operator keeps its spacing as between operands.
            typeset.push_back(typeset.empty() ? std::move(*one) : "zws " + *one);
        }
        if (pieces.size() > 1 && typeset.size() == pieces.size()) {
            std::string joined;
            for (const std::string& one : typeset) joined += (joined.empty() ? "$" : " $") + one + "$";
            push(joined);
            return;
        }
    }
    push(display ? fmt::format("$ {} $", converted.value()) : fmt::format("${}$", converted.value()));
}

void TypstExporter::environment(std::string_view source) {
    platform::typst::LatexMacros& macros = state_->macros;
    const std::string own = defines_commands(source) ? macros.take_definitions(source) : std::string(source);
    const std::string expanded = macros.expand(preview::lines::trim(own));
    const std::string_view trimmed = expanded;
    auto [latex, tag] = preview::extract_tag(trimmed);
    std::string name;
    if (trimmed.starts_with("\\begin{")) {
        const std::size_t close = trimmed.find('}');
        if (close != std::string_view::npos) name = std::string(trimmed.substr(7, close - 7));
    }
    static constexpr std::string_view numbered[] = {"equation", "align", "gather", "multline", "flalign", "alignat"};
    const bool counts = std::find(std::begin(numbered), std::end(numbered), name) != std::end(numbered);
    const platform::Result<std::string> converted = platform::typst::latex_to_typst(latex);
    if (!converted.ok()) {
        push(fmt::format("\n#align(center)[{}]\n", typst_escape(trimmed)));
        return;
    }
    if (tag) {
        push(fmt::format("#[#set math.equation(numbering: (..nums) => [(#{})], supplement: none)\n$ {} $]",
                         platform::typst::string_literal(*tag), converted.value()));
    } else if (counts) {
        push(fmt::format("#[#set math.equation(numbering: \"(1)\", supplement: none)\n$ {} $]", converted.value()));
    } else {
        push(fmt::format("$ {} $", converted.value()));
    }
}

Walk TypstExporter::footnote_reference(const Tree& tree, NodeId node) {
    State& s = *state_;
    const std::string label(org_syntax::footnote_label(tree, node));
    const bool has_text = tree.child(node, Kind::description) != org_syntax::no_node;
    if (label.empty()) {  // anonymous: its text is its content
        push("#footnote[");
        s.footnote_closers.emplace_back("]");
        return Walk::into;
    }
    const std::string name = footnote_label_name(label);
    // A named footnote shows its text once; later references point to it.
    if (!s.cited.insert(label).second) {
        push(fmt::format("#footnote(<{}>)", name));
        return Walk::skip;
    }
    if (has_text) {
        push("#footnote[");
        s.footnote_closers.push_back(fmt::format("]<{}>", name));
        return Walk::into;
    }
    std::string body;
    if (const auto found = s.definitions.find(label); found != s.definitions.end()) {
        State::Writer outer = std::exchange(s.w, State::Writer{});
        org_syntax::walk_children(tree, found->second, *this);
        body = std::string(platform::unicode::trim(s.w.out));
        s.w = std::move(outer);
    }
    push(fmt::format("#footnote[{}]<{}>", body, name));
    return Walk::skip;
}

void TypstExporter::write_table() {
    walk::TableCollector& table = state_->w.table;
    if (table.columns == 0) {
        table.rows.clear();
        return;
    }
    // Every row filled to the widest: the compiler fills the cells in row by
    // row, so a short row would shift all later cells into other columns.
    const std::size_t columns = std::max(table.columns, table.widest_row());
    // A row of alignment cookies says how columns align (the last one counts,
    // as in the preview); it is no content.
    std::optional<std::vector<char>> alignments;
    std::erase_if(table.rows, [&](const std::vector<std::string>& row) {
        auto found = walk::alignment_row(row);
        if (!found) return false;
        alignments = std::move(found);
        return true;
    });
    push(fmt::format("#table(\n  columns: {},\n", columns));
    if (alignments) {
        std::string align;
        for (std::size_t i = 0; i < columns; ++i) {
            const char a = i < alignments->size() ? (*alignments)[i] : 0;
            align += i == 0 ? "" : ", ";
            align += a == 'l' ? "left" : a == 'c' ? "center" : a == 'r' ? "right" : "auto";
        }
        // One column: "(left,)", an array still.
        push(fmt::format("  align: ({}{}),\n", align, columns == 1 ? "," : ""));
    }
    for (const auto& row : table.rows) {
        for (std::size_t i = 0; i < columns; ++i) {
            const std::string_view cell = i < row.size() ? preview::lines::trim(row[i]) : std::string_view{};
            if (const auto text = plain_cell_text(cell))
                push(fmt::format("  {},\n", platform::typst::string_literal(*text)));
            else
                push(fmt::format("  [{}],\n", cell));
        }
    }
    push(")\n\n");
    table.rows.clear();
}

std::optional<std::string> PdfImages::resolve(std::string_view target) const {
    // Only files: a web address or another scheme is no picture to read.
    if (target.find("://") != std::string_view::npos || target.empty()) return std::nullopt;
    std::string path = preview::resolve_file_path(target, base_folder_);
    if (path.starts_with("file://")) path.erase(0, 7);
    if (!path.starts_with('/')) return std::nullopt;
    std::error_code canonical_error;
    if (auto canonical = std::filesystem::weakly_canonical(path, canonical_error); !canonical_error) path = canonical.string();
    return path;
}

std::string PdfImages::target_of(std::string_view name) const {
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (files_[i].first == name) return targets_[i];
    return std::string(name);
}

void PdfImages::leave_out(std::string_view target) {
    if (auto path = resolve(target)) left_out_.push_back(std::move(*path));
}

std::optional<std::string> PdfImages::name_for(std::string_view target) {
    const std::size_t dot = target.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string extension = platform::unicode::ascii_lower(target.substr(dot + 1));
    if (extension != "png" && extension != "jpg" && extension != "jpeg" && extension != "gif" && extension != "svg")
        return std::nullopt;
    const std::optional<std::string> resolved = resolve(target);
    if (!resolved) return std::nullopt;
    const std::string& path = *resolved;
    if (std::find(left_out_.begin(), left_out_.end(), path) != left_out_.end()) return std::nullopt;
    // One file named twice ("pic.png", "./pic.png") is put beside the markup once.
    for (const auto& [seen, name] : seen_)
        if (seen == path) return name;
    const auto read = [&]() -> std::optional<std::string> {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) > (32u << 20) || ec)
            return std::nullopt;
        auto bytes = platform::fs::read_bytes(path);
        if (!bytes) return std::nullopt;
        // What the extension claims, the first bytes show.
        const std::string_view b = *bytes;
        const bool fits = extension == "png"   ? b.starts_with("\x89PNG\r\n\x1a\n")
                          : extension == "gif" ? (b.starts_with("GIF87a") || b.starts_with("GIF89a"))
                          : extension == "svg" ? b.substr(0, 4096).find("<svg") != std::string_view::npos
                                               : b.starts_with("\xFF\xD8\xFF");
        if (!fits) return std::nullopt;
        std::string name = fmt::format("image-{}.{}", files_.size() + 1, extension == "jpeg" ? "jpg" : extension);
        files_.emplace_back(name, std::move(*bytes));
        targets_.emplace_back(target);
        return name;
    };
    std::optional<std::string> name = read();
    seen_.emplace_back(path, name);
    return name;
}

std::string org_to_typst(std::string_view input, std::string_view paper, float margin_cm, PdfImages* images) {
    input = preview::without_byte_order_mark(input);
    if (input.empty()) return {};
    // The compiler refuses a file that is not UTF-8: a broken byte becomes U+FFFD.
    std::string valid;
    if (!platform::unicode::is_valid_utf8(input)) {
        valid = platform::unicode::to_valid_utf8_lossy(input);
        input = valid;
    }
    const std::string prepared = walk::run_export_prepasses(preview::remove_unexported_subtrees(input));
    const Tree tree = org_syntax::parse(prepared, org_syntax::with_document_options(prepared));
    TypstExporter exporter(tree, images);
    org_syntax::walk(tree, exporter);
    std::string out = fmt::format("#set page(paper: {}, margin: {}cm)\n", platform::typst::string_literal(paper), margin_cm);
    // Justified with the simple line breaker: the optimising one takes half of
    // a long note's compile time.
    out += "#set text(size: 11pt)\n#set heading(numbering: none)\n#set par(justify: true, linebreaks: \"simple\")\n\n";
    out += platform::typst::MATH_PRELUDE;
    out += "\n";
    if (exporter.author()) out += fmt::format("#set document(author: {})\n", platform::typst::string_literal(*exporter.author()));
    if (const auto& title = exporter.title()) {
        out += fmt::format("#set document(title: {})\n", platform::typst::string_literal(*title));
        out += fmt::format("#align(center, text(size: 20pt, weight: \"bold\")[{}])\n#v(1em)\n", typst_escape(*title));
    }
    out += preview::remove_zero_width_spaces(exporter.output());
    return out;
}

namespace {

platform::Result<std::string> compile(const std::string& markup, const std::vector<std::pair<std::string, std::string>>& files) {
    auto engine = platform::typst::Engine::create(markup, platform::typst::FontOptions{.font_paths = {}, .system_fonts = true},
                                                  platform::typst::DOCUMENT_TIMEOUT);
    if (!engine.ok()) return engine.error();
    for (const auto& [name, bytes] : files)
        if (auto added = engine->add_file(name, bytes); !added.ok()) return added.error();
    return engine.value().pdf();
}

// The pictures the compiler cannot read, each tried on a page of its own (at
// once: a failure of a note with many pictures should not take a minute).
std::vector<std::string> unreadable_pictures(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<std::future<bool>> readable;
    readable.reserve(files.size());
    for (const auto& file : files) {
        readable.push_back(std::async(std::launch::async, [&file] {
            const std::string markup = fmt::format("#image({})", platform::typst::string_literal(file.first));
            auto engine = platform::typst::Engine::create(markup, {}, platform::typst::FORMULA_TIMEOUT);
            return engine.ok() && engine->add_file(file.first, file.second).ok() && engine->pdf().ok();
        }));
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!readable[i].get()) names.push_back(files[i].first);
    return names;
}

}  // namespace

platform::Result<std::string> org_to_pdf(std::string_view text, std::string_view paper, float margin_cm,
                                         const std::optional<std::string>& base_folder,
                                         std::vector<std::string>* left_out) {
    PdfImages images(base_folder);
    const std::string markup = org_to_typst(text, paper, margin_cm, &images);
    auto pdf = compile(markup, images.files());
    if (pdf.ok() || images.files().empty()) return pdf;
    // A picture that only looked like one (a cut or broken file) must not cost
    // the PDF or the other pictures: it alone is left out, and said so.
    std::vector<std::string> unreadable = unreadable_pictures(images.files());
    // None fails alone: the pictures go all together, or the failure is the note's.
    if (unreadable.empty())
        for (const auto& file : images.files()) unreadable.push_back(file.first);
    PdfImages kept(base_folder);
    std::vector<std::string> targets;
    for (const std::string& name : unreadable) {
        targets.push_back(images.target_of(name));
        kept.leave_out(targets.back());
    }
    platform::log::warn("org_render::pdf", "PDF without {} picture(s): {}", targets.size(), pdf.error().full_message());
    auto retried = compile(org_to_typst(text, paper, margin_cm, &kept), kept.files());
    if (retried.ok() && left_out != nullptr) left_out->insert(left_out->end(), targets.begin(), targets.end());
    return retried;
}

}  // namespace typst_export
