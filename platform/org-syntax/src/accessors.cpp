/*
 * Answers questions about single nodes of a parsed tree without changing it. Nearly every function
 * first checks the node's kind and gives a neutral answer (empty view, no_node, nullopt, false or
 * 0) when it does not fit. It then reads the flags or data the parser stored on the node, or
 * slices the text of a child leaf, mostly through is() and leaf_text(). The bit and data meanings
 * used here must therefore stay in step with what the element parser writes. Slices point into the
 * tree's shared text; link_path_joined() builds a new string instead.
 */
#include "org_syntax/accessors.hpp"

#include <cstdlib>

#include "scan.hpp"

namespace org_syntax {

namespace {

// Looks at direct children only and returns the first match, so a leaf nested deeper, say inside
// contents, is not found. Field::none acts as a wildcard here, not as a demand for a leaf without
// a field.
std::string_view leaf_text(const Tree& tree, NodeId parent, Kind kind, Field field = Field::none) {
    if (parent == no_node) return {};
    for (NodeId c = tree.first_child(parent); c != no_node; c = tree.next_sibling(c)) {
        const Node& n = tree.node(c);
        if (n.kind == kind && (field == Field::none || n.field == field)) return tree.source(c);
    }
    return {};
}

// The range checks come before tree.kind(), which indexes the node table directly.
bool is(const Tree& tree, NodeId id, Kind kind) { return id != no_node && id < tree.size() && tree.kind(id) == kind; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && detail::is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && detail::is_space(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

int headline_level(const Tree& tree, NodeId headline) {
    return is(tree, headline, Kind::headline) ? static_cast<int>(tree.node(headline).data) : 0;
}

std::optional<std::string_view> headline_keyword(const Tree& tree, NodeId headline) {
    if (!is(tree, headline, Kind::headline)) return std::nullopt;
    const NodeId k = tree.child(headline, Kind::todo_keyword);
    if (k == no_node) return std::nullopt;
    return tree.source(k);
}

bool headline_is_done(const Tree& tree, NodeId headline) {
    if (!is(tree, headline, Kind::headline)) return false;
    const NodeId k = tree.child(headline, Kind::todo_keyword);
    return k != no_node && tree.node(k).flags != 0;
}

std::optional<char> headline_priority(const Tree& tree, NodeId headline) {
    if (!is(tree, headline, Kind::headline)) return std::nullopt;
    const NodeId p = tree.child(headline, Kind::priority);
    if (p == no_node) return std::nullopt;
    // The leaf is always four bytes long, as in "[#A]", so index 2 is the character itself.
    return tree.source(p)[2];
}

NodeId headline_title(const Tree& tree, NodeId headline) {
    return is(tree, headline, Kind::headline) ? tree.child(headline, Kind::title) : no_node;
}

bool headline_is_inline_task_end(const Tree& tree, NodeId headline) {
    constexpr int inline_task_level = 15;
    if (!is(tree, headline, Kind::headline) || headline_level(tree, headline) < inline_task_level) return false;
    if (tree.child(headline, Kind::todo_keyword) != no_node) return false;
    const NodeId title = headline_title(tree, headline);
    if (title == no_node) return false;
    std::string_view text = tree.source(title);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text == "END";
}

std::vector<std::string_view> headline_tags(const Tree& tree, NodeId headline) {
    std::vector<std::string_view> out;
    if (!is(tree, headline, Kind::headline)) return out;
    const NodeId list = tree.child(headline, Kind::tag_list);
    if (list == no_node) return out;
    // The list also holds the ":" markers between tags, so only tag leaves are taken: ":a:b:"
    // gives "a" and "b".
    for (NodeId c = tree.first_child(list); c != no_node; c = tree.next_sibling(c))
        if (tree.kind(c) == Kind::tag) out.push_back(tree.source(c));
    return out;
}

// Also no_node when the body is empty or holds only blank lines, since the parser then opens no
// section node.
NodeId headline_section(const Tree& tree, NodeId headline) {
    return is(tree, headline, Kind::headline) ? tree.child(headline, Kind::section) : no_node;
}

// Bit 1 of the flags means ordered and bit 2 descriptive; the parser decides both from the first
// item alone.
bool list_is_ordered(const Tree& tree, NodeId list) {
    return is(tree, list, Kind::plain_list) && (tree.node(list).flags & 1) != 0;
}

bool list_is_descriptive(const Tree& tree, NodeId list) {
    return is(tree, list, Kind::plain_list) && (tree.node(list).flags & 2) != 0;
}

std::string_view item_bullet(const Tree& tree, NodeId item) {
    return is(tree, item, Kind::item) ? leaf_text(tree, item, Kind::bullet) : std::string_view{};
}

NodeId item_tag(const Tree& tree, NodeId item) {
    return is(tree, item, Kind::item) ? tree.child(item, Kind::item_tag) : no_node;
}

std::optional<char> item_checkbox(const Tree& tree, NodeId item) {
    if (!is(tree, item, Kind::item)) return std::nullopt;
    const NodeId box = tree.child(item, Kind::checkbox);
    if (box == no_node) return std::nullopt;
    // The parser keeps the status character in data, so the result is ' ', 'X', 'x' or '-'.
    return static_cast<char>(tree.node(box).data);
}

// Turns the counter leaf into a number: "[@3]" gives 3, and a single letter gives its place in the
// alphabet, so "[@c]" and "[@C]" give 3. Longer text with a letter in it, such as "[@1a]", gives
// nullopt.
std::optional<long long> item_counter(const Tree& tree, NodeId item) {
    if (!is(tree, item, Kind::item)) return std::nullopt;
    const std::string_view c = leaf_text(tree, item, Kind::counter);
    if (c.size() < 4) return std::nullopt;
    // Drops "[@" in front and "]" behind: for "[@12]" the size is 5, so two bytes from index 2
    // remain.
    const std::string_view inner = c.substr(2, c.size() - 3);
    if (inner.size() == 1 && detail::is_alpha(inner[0])) return detail::lower(inner[0]) - 'a' + 1;
    long long v = 0;
    for (char ch : inner) {
        // The limit is tested before the multiplication, so v stays near ten trillion at most and
        // cannot overflow.
        if (!detail::is_digit(ch) || v > 1'000'000'000'000LL) return std::nullopt;
        v = v * 10 + (ch - '0');
    }
    return v;
}

// The id must be no_node or lie inside the tree, because tree.kind() is called without the size
// check that is() makes.
std::string_view block_name(const Tree& tree, NodeId block) {
    if (block == no_node || !is_block(tree.kind(block))) return {};
    const std::string_view name = leaf_text(tree, block, Kind::token, Field::name);
    return name.size() > 6 ? name.substr(6) : std::string_view{};  // after "begin_"
}

// Returns one slice from the first parameter word to the last, with the blanks between them as
// written. For "#+begin_src python :results output" at offset 0 the words span 12..18, 19..27 and
// 28..34, so the slice is bytes 12 to 34. A dynamic block's name has another field and is left
// out.
std::string_view block_parameters(const Tree& tree, NodeId block) {
    if (block == no_node || (!is_block(tree.kind(block)) && tree.kind(block) != Kind::dynamic_block)) return {};
    std::uint32_t start = 0, end = 0;
    for (NodeId c = tree.first_child(block); c != no_node; c = tree.next_sibling(c)) {
        const Node& n = tree.node(c);
        if (n.kind == Kind::newline) break;
        if (n.kind == Kind::token && n.field == Field::parameter) {
            // Both being zero means no word was seen yet; once one is, end is above zero, so a
            // start of 0 is not set twice.
            if (start == 0 && end == 0) start = n.start;
            end = n.end;
        }
    }
    return tree.text().substr(start, end - start);
}

std::string_view src_block_language(const Tree& tree, NodeId block) {
    if (!is(tree, block, Kind::src_block)) return {};
    // The first of the parameter words: for "#+begin_src python -n" this is "python".
    return leaf_text(tree, block, Kind::token, Field::parameter);
}

std::string_view export_block_backend(const Tree& tree, NodeId block) {
    if (!is(tree, block, Kind::export_block)) return {};
    return leaf_text(tree, block, Kind::token, Field::parameter);
}

// The body exactly as written, including the line end of its last line. A block without body lines
// has no contents node and gives an empty view.
std::string_view block_value(const Tree& tree, NodeId block) {
    if (block == no_node || !is_block(tree.kind(block))) return {};
    const NodeId c = tree.child(block, Kind::contents);
    return c == no_node ? std::string_view{} : tree.source(c);
}

std::string_view drawer_name(const Tree& tree, NodeId drawer) {
    if (drawer == no_node) return {};
    const Kind k = tree.kind(drawer);
    if (k != Kind::drawer && k != Kind::property_drawer && k != Kind::dynamic_block) return {};
    return leaf_text(tree, drawer, Kind::token, Field::name);
}

std::string_view keyword_key(const Tree& tree, NodeId keyword) {
    return is(tree, keyword, Kind::keyword) ? leaf_text(tree, keyword, Kind::token, Field::name) : std::string_view{};
}

std::string_view keyword_value(const Tree& tree, NodeId keyword) {
    return is(tree, keyword, Kind::keyword) ? leaf_text(tree, keyword, Kind::token, Field::value) : std::string_view{};
}

// Compares the key without its bracket part and without regard to case, so "caption[short]" counts
// as CAPTION. Any key that begins with "attr_" counts too.
bool keyword_is_affiliated(const Tree& tree, NodeId keyword) {
    std::string_view key = keyword_key(tree, keyword);
    const std::size_t bracket = key.find('[');
    if (bracket != std::string_view::npos) key = key.substr(0, bracket);
    static constexpr std::string_view names[] = {"CAPTION", "DATA", "HEADER", "HEADERS", "LABEL", "NAME",
                                                 "PLOT", "RESNAME", "RESULT", "RESULTS", "SOURCE", "SRCNAME",
                                                 "TBLNAME"};
    for (std::string_view n : names)
        if (detail::iequals(key, n)) return true;
    return detail::istarts_with(key, "attr_");
}

std::string_view property_name(const Tree& tree, NodeId property) {
    return is(tree, property, Kind::node_property) ? leaf_text(tree, property, Kind::token, Field::name) : std::string_view{};
}

std::string_view property_value(const Tree& tree, NodeId property) {
    return is(tree, property, Kind::node_property) ? leaf_text(tree, property, Kind::token, Field::value) : std::string_view{};
}

bool table_row_is_rule(const Tree& tree, NodeId row) {
    return is(tree, row, Kind::table_row) && tree.node(row).flags != 0;
}

std::string_view footnote_label(const Tree& tree, NodeId node) {
    if (!is(tree, node, Kind::footnote_definition) && !is(tree, node, Kind::footnote_reference)) return {};
    return leaf_text(tree, node, Kind::token, Field::label);
}

LinkForm link_form(const Tree& tree, NodeId link) {
    // A node that is not a link also answers bracket, so check the kind first where the difference
    // matters.
    return is(tree, link, Kind::link) ? static_cast<LinkForm>(tree.node(link).data) : LinkForm::bracket;
}

std::string_view link_path(const Tree& tree, NodeId link) {
    return is(tree, link, Kind::link) ? leaf_text(tree, link, Kind::token, Field::path) : std::string_view{};
}

// Replaces each line break, with the spaces and tabs around it, by one space. Blanks before the
// break are already in the output and are popped; those after it are skipped. A second break pops
// the space left by the first, so "a \n\n  b" becomes "a b".
std::string link_path_joined(const Tree& tree, NodeId link) {
    const std::string_view path = link_path(tree, link);
    if (path.find('\n') == std::string_view::npos) return std::string(path);
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '\n') {
            out += path[i];
            continue;
        }
        while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
        while (i + 1 < path.size() && (path[i + 1] == ' ' || path[i + 1] == '\t')) ++i;
        out += ' ';
    }
    return out;
}

bool link_has_description(const Tree& tree, NodeId link) { return link_description(tree, link) != no_node; }

NodeId link_description(const Tree& tree, NodeId link) {
    return is(tree, link, Kind::link) ? tree.child(link, Kind::description) : no_node;
}

std::string_view export_snippet_backend(const Tree& tree, NodeId snippet) {
    if (!is(tree, snippet, Kind::export_snippet)) return {};
    const std::string_view s = tree.source(snippet);  // @@backend:value@@
    const std::size_t colon = s.find(':');
    // The two "@" are skipped: in "@@html:<b>@@" the colon is at 6, so four bytes from index 2
    // give "html".
    return colon == std::string_view::npos ? std::string_view{} : s.substr(2, colon - 2);
}

std::string_view export_snippet_value(const Tree& tree, NodeId snippet) {
    if (!is(tree, snippet, Kind::export_snippet)) return {};
    const std::string_view s = tree.source(snippet);
    const std::size_t colon = s.find(':');
    if (colon == std::string_view::npos || s.size() < colon + 3) return {};
    // Takes off the closing "@@" as well: with size 12 and the colon at 6, three bytes from index
    // 7 give "<b>". Later colons belong to the value.
    return s.substr(colon + 1, s.size() - colon - 3);
}

// Drops the backslash and an optional closing "{}", so "\alpha{}" and "\alpha" both give "alpha".
std::string_view entity_name(const Tree& tree, NodeId entity) {
    if (!is(tree, entity, Kind::entity)) return {};
    std::string_view s = tree.source(entity).substr(1);
    if (s.size() >= 2 && s.substr(s.size() - 2) == "{}") s.remove_suffix(2);
    return s;
}

std::string_view entity_unicode(const Tree& tree, NodeId entity) {
    const auto text = lookup_entity(entity_name(tree, entity));
    return text ? *text : std::string_view{};
}

std::string_view macro_name(const Tree& tree, NodeId macro) {
    if (!is(tree, macro, Kind::macro)) return {};
    // Skips the three opening braces; the name then runs to the first byte that is no letter,
    // digit, "-" or "_", such as the "(" before the arguments.
    std::string_view s = tree.source(macro).substr(3);
    std::size_t e = 0;
    while (e < s.size() && (detail::is_alnum(s[e]) || s[e] == '-' || s[e] == '_')) ++e;
    return s.substr(0, e);
}

std::string_view target_value(const Tree& tree, NodeId target) {
    if (!is(tree, target, Kind::target) && !is(tree, target, Kind::radio_target)) return {};
    return trim(leaf_text(tree, target, Kind::text));
}

bool timestamp_is_active(const Tree& tree, NodeId timestamp) {
    return is(tree, timestamp, Kind::timestamp) && tree.source(timestamp).front() == '<';
}

}  // namespace org_syntax
