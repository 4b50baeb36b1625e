/*
 * Readies Org text for an export's walk of the syntax tree and keeps the small state such a walk
 * needs. The text passes run over the whole note before it is parsed, with formulas held aside
 * during the last one. During the walk a list stack tracks nesting and item numbers, and a table
 * collector gathers cell texts row by row, so that a table can be judged once its rows are in. The
 * other functions are pure text helpers.
 */
#include "export_walk.hpp"

#include <algorithm>

#include "html_passes.hpp"
#include "org_core/org_ops/inline_markup.hpp"
#include "org_render/latex_math.hpp"
#include "org_render/prepasses.hpp"
#include "org_syntax/accessors.hpp"
#include "platform/unicode.hpp"

namespace preview::export_walk {

namespace {

// The symbol pass over the text outside LaTeX fragments: inside one, "\sqrt"
// or "\pi" is a command for the formula, not a character. Each fragment
// stands aside as a marker while the pass runs.
std::string special_symbols_outside_math(const std::string& text) {
    const std::vector<org_ops::OrgLatexFragment> fragments = org_ops::compute_latex_fragment_ranges(text);
    if (fragments.empty()) return preprocess_special_symbols(text);
    std::string held;
    held.reserve(text.size());
    std::vector<std::string_view> sources;
    std::size_t pos = 0;
    for (const org_ops::OrgLatexFragment& f : fragments) {
        // A fragment that begins inside the one before it stays in the running text; markers are
        // numbered by what was taken aside, so the numbers have no gaps.
        if (f.start < pos || f.end > text.size()) continue;
        held.append(text, pos, f.start - pos);
        held += latex_marker(sources.size());
        sources.push_back(std::string_view(text).substr(f.start, f.end - f.start));
        pos = f.end;
    }
    held.append(text, pos);
    const std::string passed = preprocess_special_symbols(held);
    std::string out;
    out.reserve(text.size());
    pos = 0;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::string marker = latex_marker(i);
        // Markers come back in the order they went in, so each search starts behind the last one
        // found. With "\(\alpha\) -- \beta" the pass changes the dashes and "\beta", and the
        // formula returns with its "\alpha" as typed.
        const std::size_t at = passed.find(marker, pos);
        if (at == std::string::npos) continue;
        out.append(passed, pos, at - pos);
        out += sources[i];
        pos = at + marker.size();
    }
    out.append(passed, pos);
    return out;
}

}  // namespace

std::string run_export_prepasses(std::string_view input) {
    // Fixed-width lines go first: ": * x" becomes the line "* x" of an example block, which the
    // next pass then finds inside a block and escapes.
    std::string text = preprocess_fixed_width(input);
    text = preprocess_block_star_escape(text);
    text = preprocess_captions(text);
    text = preprocess_table_empty_cells(text);
    text = preprocess_angle_bracket_links(text);
    return special_symbols_outside_math(text);
}

void ListStacks::open(bool ordered, bool descriptive) {
    ordered_.push_back(ordered);
    descriptive_.push_back(descriptive);
    // next_item raises the count before returning it, so the first item is 1. A nested list counts
    // in its own entry, and closing it lets the outer list go on where it stopped.
    counters_.push_back(0);
}

void ListStacks::close() {
    if (!ordered_.empty()) ordered_.pop_back();
    if (!descriptive_.empty()) descriptive_.pop_back();
    if (!counters_.empty()) counters_.pop_back();
}

unsigned ListStacks::next_item() {
    if (counters_.empty()) return 0;
    return ++counters_.back();
}

std::string ListStacks::indent() const {
    std::string out;
    for (std::size_t i = 1; i < depth(); ++i) out += "  ";
    return out;
}

void TableCollector::begin(const org_syntax::Tree& tree, org_syntax::NodeId table) {
    rows.clear();
    columns = 0;
    for (org_syntax::NodeId row = tree.first_child(table); row != org_syntax::no_node; row = tree.next_sibling(row)) {
        if (tree.kind(row) != org_syntax::Kind::table_row || org_syntax::table_row_is_rule(tree, row)) continue;
        for (org_syntax::NodeId c = tree.first_child(row); c != org_syntax::no_node; c = tree.next_sibling(c))
            if (tree.kind(c) == org_syntax::Kind::table_cell) ++columns;
        // One row settles the count. A table of rule lines alone keeps 0, and later rows may be
        // longer, which widest_row tells.
        break;
    }
}

void TableCollector::begin_cell() {
    cell_open = true;
    cell.clear();
}

void TableCollector::end_cell() {
    cell_open = false;
    if (!rows.empty()) rows.back().push_back(remove_zero_width_spaces(cell));
    cell.clear();
}

std::size_t TableCollector::widest_row() const {
    std::size_t widest = 0;
    for (const auto& row : rows) widest = std::max(widest, row.size());
    return widest;
}

std::string backtick_fence(std::string_view content, std::size_t minimum) {
    std::size_t longest = 0;
    std::size_t run = 0;
    for (const char c : content) {
        run = c == '`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    // For "a``b" with a minimum of 1 the longest run is 2 and the fence 3.
    return std::string(std::max(minimum, longest + 1), '`');
}

// The fewest blanks that begin a non-blank line of a block's text.
std::size_t common_indent(std::string_view text) {
    std::size_t fewest = std::string_view::npos;
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t nl = text.find('\n', at);
        if (nl == std::string_view::npos) nl = text.size();
        const std::string_view line = text.substr(at, nl - at);
        // A tab is no blank here, so a line indented by a tab brings the result to 0.
        const std::size_t blanks = line.find_first_not_of(' ');
        if (blanks != std::string_view::npos) fewest = std::min(fewest, blanks);
        at = nl + 1;
    }
    return fewest == std::string_view::npos ? 0 : fewest;
}

// Up to `count` blanks taken from the start of every line (a piece of a block
// starts at the start of a line).
std::string without_indent(std::string_view text, std::size_t count) {
    std::string out;
    bool line_start = true;
    std::size_t dropped = 0;
    for (const char c : text) {
        // The first kept character ends the line start: four blanks with a count of 2 leave two,
        // and blanks later in the line stay.
        if (line_start && c == ' ' && dropped < count) {
            ++dropped;
            continue;
        }
        line_start = c == '\n';
        dropped = 0;
        out += c;
    }
    return out;
}

std::string_view unlinked_text(std::string_view path) {
    if (path.starts_with('*')) path.remove_prefix(1);
    return path;
}

std::string_view link_target(std::string_view path) {
    while (path.starts_with("file:")) path.remove_prefix(5);
    return path;
}

std::optional<std::vector<char>> alignment_row(const std::vector<std::string>& row) {
    std::vector<char> alignments;
    bool cookie = false;
    for (const std::string& cell : row) {
        std::string plain(platform::unicode::trim(cell));
        plain.erase(std::remove(plain.begin(), plain.end(), '\\'), plain.end());
        if (plain.empty() || plain == "\u200B") {
            alignments.push_back(0);
            continue;
        }
        const bool is_cookie = plain.size() >= 3 && plain.front() == '<' && plain.back() == '>' &&
                               (plain[1] == 'l' || plain[1] == 'c' || plain[1] == 'r') &&
                               std::all_of(plain.begin() + 2, plain.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
        // One cell of other text makes the row content, whatever the rest holds. The cells "<l>",
        // "" and "<c10>" give 'l', 0 and 'c'; a row of empty cells has no cookie and gives none.
        if (!is_cookie) return std::nullopt;
        alignments.push_back(plain[1]);
        cookie = true;
    }
    if (!cookie) return std::nullopt;
    return alignments;
}

std::string unescape_block_lines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool line_start = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (line_start && (c == ' ' || c == '\t')) {
            out += c;
            continue;
        }
        // Indentation keeps the line start open, so "  ,#+end_src" gives "  #+end_src". A comma
        // before anything else is text and stays.
        if (line_start && c == ',' && (text.substr(i + 1, 1) == "*" || text.substr(i + 1, 2) == "#+")) {
            line_start = false;
            continue;
        }
        line_start = c == '\n';
        out += c;
    }
    return out;
}

std::string inline_src_body(std::string_view source) {
    const std::size_t open = source.find('{');
    // The first opening brace and the last character bound the code, so "src_c{a{b}}" gives
    // "a{b}"; text without that shape comes back whole.
    if (open == std::string_view::npos || !source.ends_with('}')) return std::string(source);
    return std::string(source.substr(open + 1, source.size() - open - 2));
}

}  // namespace preview::export_walk
