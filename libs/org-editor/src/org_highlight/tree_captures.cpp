/*
 * Turns a parsed Org tree into named highlight captures for a byte range, and into line ranges
 * that can be folded. For captures, the nodes are walked in pre-order and those meeting the range
 * go to a collector, which picks names by node kind, field and parent; the result is then sorted
 * and shifted to its place in the larger text. For folds, nodes are visited in the same order and
 * their byte offsets become line numbers through an index of the line feeds.
 */
#include "org_editor/tree_captures.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "org_syntax/accessors.hpp"
#include "platform/regex.hpp"

namespace org_highlight {

namespace {

using org_syntax::Field;
using org_syntax::Kind;
using org_syntax::NodeId;
using org_syntax::Tree;

// Pattern numbers in query order; they order captures of one range.
enum class Pattern : std::uint8_t {
    // The position here decides the order of captures with equal ranges: block_name stands before
    // block_directive, so a quote block's name yields "tag" first and "keyword.directive" second.
    // Moving an entry changes the output.
    stars = 1, title, todo, done, priority, tag, tag_colon, plan, timestamp, entry, property_drawer,
    property_name, property_value, directive_mark, directive_name, directive_colon, directive_value, comment,
    block_name, block_end_name, block_parameter, block_contents, block_directive, dynamic_block_name,
    drawer_name, bullet, checkbox, checkbox_status, rule_row, cell_number, footnote_label, latex_env,
};

// Offsets count from the start of the tree's text; the base is added only on output. The names are
// string literals, so the view needs no owner.
struct Found {
    std::size_t start;
    std::size_t end;
    Pattern pattern;
    std::string_view name;
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The blank-separated words of [start, end) of the text, as byte ranges.
template <class F>
void for_each_word(std::string_view text, std::size_t start, std::size_t end, F&& f) {
    std::size_t i = start;
    while (i < end) {
        while (i < end && is_blank(text[i])) ++i;
        std::size_t j = i;
        while (j < end && !is_blank(text[j])) ++j;
        // Trailing blanks leave i and j both at the end. Without this test an empty word would
        // reach the callback, and is_number_word reads the first character unchecked.
        if (j > i) f(i, j);
        i = j;
    }
}

bool is_priority_word(std::string_view word) {
    // Spares most words the regex. "[#A]" is the shortest that passes; "[#10]" passes too, but the
    // regex then rejects it for having two characters after the mark.
    if (word.size() < 4 || word.substr(0, 2) != "[#" || word.back() != ']') return false;
    static const platform::regex::Regex re("^\\[#.\\]$");
    return re.is_match(word);
}

bool is_number_word(std::string_view word) {
    // A cheap test first: digits are ASCII or start with a multi-byte sequence.
    const auto first = static_cast<unsigned char>(word.front());
    if (!(first >= '0' && first <= '9') && first < 0x80) return false;
    // "12", "1.5" and "1,234.5" match; "12." and "3%" do not, as a separator must be followed by
    // digits and nothing else may trail.
    static const platform::regex::Regex re("^\\d+([.,]\\d+)*$");
    return re.is_match(word);
}

bool is_directive_block_name(std::string_view name) {
    // The name token is matched with its "begin_" prefix and in either case, so "BEGIN_quote"
    // matches and "begin_src" does not.
    static const platform::regex::Regex re("(?i)^begin_(VERSE|QUOTE|CENTER)$");
    return re.is_match(name);
}

// The heading's "item": from the first of its keyword, priority cookie and
// title to the end of the last of them, on the headline's own line.
std::optional<std::pair<std::size_t, std::size_t>> heading_item(const Tree& tree, NodeId headline) {
    std::optional<std::pair<std::size_t, std::size_t>> span;
    for (NodeId c = tree.first_child(headline); c != org_syntax::no_node; c = tree.next_sibling(c)) {
        const Kind k = tree.kind(c);
        if (k == Kind::newline || k == Kind::section || k == Kind::headline) break;
        if (k != Kind::todo_keyword && k != Kind::priority && k != Kind::title) continue;
        const auto& n = tree.node(c);
        if (!span) span.emplace(n.start, n.end);
        else span->second = n.end;
    }
    return span;
}

// Collects captures in the order nodes are visited, not yet in output order. It keeps a reference
// to the tree, which must outlive it.
class Collector {
public:
    Collector(const Tree& tree, std::size_t start, std::size_t end) : tree_(tree), start_(start), end_(end) {}

    void node(NodeId id) {
        const auto& n = tree_.node(id);
        // The root has no parent and is treated as if it lay in a document, so the parent tests
        // below need no special case.
        const Kind parent = n.parent == org_syntax::no_node ? Kind::document : tree_.kind(n.parent);
        switch (n.kind) {
            case Kind::headline:
                if (auto item = heading_item(tree_, id)) add(item->first, item->second, Pattern::title, "title");
                break;
            case Kind::stars: add(n, Pattern::stars, "keyword"); break;
            case Kind::todo_keyword:
                // The parser knows the file's own keywords and which of them are done.
                if (n.flags != 0) add(n, Pattern::done, "string.special");
                else add(n, Pattern::todo, "constant");
                break;
            case Kind::priority:
                if (is_priority_word(tree_.source(id))) add(n, Pattern::priority, "label");
                break;
            // The "title" capture comes from the headline case, which covers keyword and cookie as
            // well. Here only priority cookies standing as separate words inside the title are
            // picked out, such as the one in "Call [#B] Bob".
            case Kind::title:
                for_each_word(tree_.text(), n.start, n.end, [&](std::size_t a, std::size_t b) {
                    if (is_priority_word(tree_.text().substr(a, b - a))) add(a, b, Pattern::priority, "label");
                });
                break;
            case Kind::tag: add(n, Pattern::tag, "label"); break;
            case Kind::marker:
                // Markers of many constructs share one kind, so both the parent and the exact text
                // are checked before a name is given.
                if (parent == Kind::tag_list && tree_.source(id) == ":") add(n, Pattern::tag_colon, "label");
                if (parent == Kind::keyword) {
                    if (tree_.source(id) == "#+") add(n, Pattern::directive_mark, "attribute");
                    if (tree_.source(id) == ":") add(n, Pattern::directive_colon, "attribute");
                }
                break;
            case Kind::planning: add(n, Pattern::plan, "comment"); break;
            case Kind::timestamp: add(n, Pattern::timestamp, "number"); break;
            case Kind::property_drawer: add(n, Pattern::property_drawer, "comment"); break;
            case Kind::comment: add(n, Pattern::comment, "comment"); break;
            case Kind::contents:
                if (org_syntax::is_block(parent)) add(n, Pattern::block_contents, "text.literal");
                break;
            case Kind::bullet: add(n, Pattern::bullet, "punctuation.list_marker"); break;
            case Kind::checkbox: add(n, Pattern::checkbox, "boolean"); break;
            case Kind::table_row:
                if (org_syntax::table_row_is_rule(tree_, id)) add(n, Pattern::rule_row, "punctuation.delimiter");
                break;
            case Kind::table_cell:
                // Words are tested one by one, so a cell holding "3 of 12" gives two number
                // captures.
                for_each_word(tree_.text(), n.start, n.end, [&](std::size_t a, std::size_t b) {
                    if (is_number_word(tree_.text().substr(a, b - a))) add(a, b, Pattern::cell_number, "number");
                });
                break;
            case Kind::latex_environment: add(n, Pattern::latex_env, "string.special"); break;
            case Kind::token: token(id, parent); break;
            default: break;
        }
    }

    std::vector<Found>& found() { return found_; }

private:
    // Tokens share one kind too: the field tells the role and the parent the construct. A pair not
    // listed yields nothing.
    void token(NodeId id, Kind parent) {
        const auto& n = tree_.node(id);
        switch (n.field) {
            case Field::name:
                if (parent == Kind::planning) add(n, Pattern::entry, "number");
                else if (parent == Kind::node_property) add(n, Pattern::property_name, "property");
                else if (parent == Kind::keyword) add(n, Pattern::directive_name, "attribute");
                else if (org_syntax::is_block(parent)) {
                    add(n, Pattern::block_name, "tag");
                    // A second capture over the same bytes, in addition to "tag".
                    if (is_directive_block_name(tree_.source(id))) add(n, Pattern::block_directive, "keyword.directive");
                } else if (parent == Kind::dynamic_block) add(n, Pattern::dynamic_block_name, "tag");
                else if (parent == Kind::drawer) add(n, Pattern::drawer_name, "attribute");
                break;
            case Field::value:
                if (parent == Kind::node_property) add(n, Pattern::property_value, "string");
                else if (parent == Kind::keyword) add(n, Pattern::directive_value, "string");
                break;
            case Field::end_name:
                if (org_syntax::is_block(parent)) add(n, Pattern::block_end_name, "tag");
                break;
            case Field::parameter:
                if (org_syntax::is_block(parent)) add(n, Pattern::block_parameter, "string");
                break;
            case Field::status:
                if (parent == Kind::checkbox) add(n, Pattern::checkbox_status, "boolean");
                break;
            case Field::label:
                if (parent == Kind::footnote_definition) add(n, Pattern::footnote_label, "label");
                break;
            default: break;
        }
    }

    void add(const org_syntax::Node& n, Pattern p, std::string_view name) { add(n.start, n.end, p, name); }
    void add(std::size_t a, std::size_t b, Pattern p, std::string_view name) {
        // Drops empty ranges and those outside the query, but does not clip: for [10, 20) a range
        // [5, 11) is kept whole and [5, 10) is dropped. The test is needed although the walk
        // checks nodes, since a word or heading item can miss the range its node meets.
        if (a < b && a < end_ && b > start_) found_.push_back({a, b, p, name});
    }

    const Tree& tree_;
    std::size_t start_;
    std::size_t end_;
    std::vector<Found> found_;
};

// Line index of each offset, from the positions of the line feeds.
class LineIndex {
public:
    explicit LineIndex(std::string_view text) {
        for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1))
            feeds_.push_back(i);
    }
    std::size_t line_of(std::size_t offset) const {
        return static_cast<std::size_t>(std::lower_bound(feeds_.begin(), feeds_.end(), offset) - feeds_.begin());
    }

private:
    std::vector<std::size_t> feeds_;
};

}  // namespace

// The range is in the tree's own offsets, while the captures come out moved by the base. Existing
// entries of the output stay untouched, so the section cache can append piece after piece in text
// order.
void append_tree_captures(const Tree& tree, std::size_t start, std::size_t end, std::size_t base,
                          std::vector<highlighter::NamedCapture>& out) {
    if (tree.size() == 0 || start >= end) return;
    Collector collector(tree, start, end);
    NodeId id = 0;
    while (id < tree.size()) {
        const auto& n = tree.node(id);
        // Pre-order: everything after a node that starts at or past the range does too.
        if (n.start >= end) break;
        if (n.end <= start) {
            // A node ending before the range takes its whole subtree with it. The max guarantees a
            // step forward, so the loop ends.
            id = std::max<NodeId>(n.subtree_end, id + 1);
            continue;
        }
        collector.node(id);
        ++id;
    }
    auto& found = collector.found();
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.start != b.start) return a.start < b.start;
        if (a.end != b.end) return a.end > b.end;
        return a.pattern < b.pattern;
    });
    out.reserve(out.size() + found.size());
    for (const auto& f : found) out.push_back({std::string(f.name), base + f.start, base + f.end});
}

std::vector<highlighter::NamedCapture> tree_captures(const Tree& tree, std::size_t start, std::size_t end) {
    std::vector<highlighter::NamedCapture> out;
    append_tree_captures(tree, start, end, 0, out);
    return out;
}

// Each pair is a start line and the line after the last one, counted from the tree's text. The
// section cache passes false for sections, as a section can run past the piece parsed here; it
// works those out from heading levels.
std::vector<FoldLines> tree_fold_ranges(const Tree& tree, bool sections) {
    std::vector<FoldLines> out;
    const std::string_view text = tree.text();
    std::optional<LineIndex> lines;
    for (NodeId id = 0; id < tree.size(); ++id) {
        const Kind k = tree.kind(id);
        if (!org_syntax::fold_kind(k) || (!sections && k == Kind::headline)) continue;
        // Built at the first node that can fold, so a tree without one is spared the scan for line
        // feeds.
        if (!lines) lines.emplace(text);
        const auto& n = tree.node(id);
        const std::size_t s = lines->line_of(n.start);
        std::size_t e = lines->line_of(n.end);
        // A node ending inside a line takes that whole line.
        if (n.end > 0 && text[n.end - 1] != '\n') ++e;
        if (e < s + 2) continue;
        // Pre-order meets the outer node first, so of several folds starting on one line the
        // outermost is kept.
        if (!out.empty() && out.back().first == s) continue;
        out.emplace_back(s, e);
    }
    return out;
}

}  // namespace org_highlight
