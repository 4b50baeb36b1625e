// Block constructs the CommonMark parser reads as ordinary text: alert block
// quotes, definition lists and heading attributes.

#include "md_import/md_tree.hpp"
#include "md_import/text_util.hpp"

#include <array>

namespace md_import {
namespace {

// Rewrites a parsed Markdown tree in place, recognising three constructs that arrive as plain
// text. Each public pass at the end walks the tree with for_each_node and hands the nodes of its
// kind to one worker: mark_alert, apply_definition_lists_in or strip_attributes. The workers test
// the first or last text node of a run, so they depend on adjacent texts having been merged when
// the tree was built. For definition lists a paragraph is taken apart into lines at its soft
// breaks, sorted into terms and definitions, and put back together if it turns out to hold none.
bool is_container(NodeKind kind) {
    return kind == NodeKind::Document || kind == NodeKind::BlockQuote || kind == NodeKind::Item ||
           kind == NodeKind::FootnoteDefinition;
}

template <class F>
void for_each_node(MdNode& node, const F& visit) {
    // Children come before their parent, so a visitor may add or erase the children of its own
    // node without disturbing the loop that walks them. It must not touch the node's siblings,
    // which an outer loop is still walking.
    for (MdNode& child : node.children) for_each_node(child, visit);
    visit(node);
}

// ---- Alerts: a quote whose first line is "[!NOTE]", "[!TIP]", ... ----------

AlertKind alert_kind(std::string_view line) {
    static const std::array<std::pair<std::string_view, AlertKind>, 5> kinds{{
        {"[!note]", AlertKind::Note},
        {"[!tip]", AlertKind::Tip},
        {"[!important]", AlertKind::Important},
        {"[!warning]", AlertKind::Warning},
        {"[!caution]", AlertKind::Caution},
    }};
    // The whole trimmed line has to equal a marker, so "[!NOTE] Title" is no alert. The markers
    // are stored in lowercase to match the lowered line.
    const std::string lower = ascii_lower(trim(line));
    for (const auto& [marker, kind] : kinds) {
        if (lower == marker) return kind;
    }
    return AlertKind::None;
}

void mark_alert(MdNode& quote) {
    if (quote.children.empty() || quote.children.front().kind != NodeKind::Paragraph) return;
    MdNode& paragraph = quote.children.front();
    auto& inlines = paragraph.children;
    if (inlines.empty() || inlines.front().kind != NodeKind::Text) return;
    // The marker must stand alone on its line: either nothing follows the text node or a line
    // break does.
    const bool whole_line = inlines.size() == 1 || inlines[1].kind == NodeKind::SoftBreak ||
                            inlines[1].kind == NodeKind::HardBreak;
    if (!whole_line) return;
    const AlertKind kind = alert_kind(inlines.front().text);
    if (kind == AlertKind::None) return;
    quote.alert = kind;
    // Takes the break along with the marker, so that the remaining text does not begin with an
    // empty line.
    inlines.erase(inlines.begin(), inlines.begin() + (inlines.size() > 1 ? 2 : 1));
    // This frees the paragraph that `paragraph` and `inlines` refer to, so neither may be used
    // afterwards. A quote holding just the marker ends up with no children.
    if (inlines.empty()) quote.children.erase(quote.children.begin());
}

// ---- Definition lists: "Term" then ": definition" lines ---------------------

using Line = NodeList;

// Gives one line more than there are soft breaks, hence one empty line for empty input. Hard
// breaks stay inside their line. The nodes are moved out, so the caller must refill or replace the
// source list.
std::vector<Line> split_lines(NodeList&& inlines) {
    std::vector<Line> lines(1);
    for (MdNode& node : inlines) {
        if (node.kind == NodeKind::SoftBreak) {
            lines.emplace_back();
        } else {
            lines.back().push_back(std::move(node));
        }
    }
    return lines;
}

NodeList join_lines(std::vector<Line>&& lines) {
    NodeList inlines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) inlines.push_back(make_node(NodeKind::SoftBreak));
        for (MdNode& node : lines[i]) inlines.push_back(std::move(node));
    }
    return inlines;
}

bool is_definition_line(const Line& line) {
    if (line.empty() || line.front().kind != NodeKind::Text) return false;
    const std::pmr::string& text = line.front().text;
    // The colon needs a blank after it: ": text" counts, ":text" and a lone ":" do not.
    // has_definition_line repeats this test and must stay in step with it.
    return text.size() >= 2 && text[0] == ':' && (text[1] == ' ' || text[1] == '\t');
}

MdNode definition_from(Line&& line) {
    std::pmr::string& text = line.front().text;
    // Starts past the colon, which is_definition_line has already checked; ":  text" is cut at 3
    // and leaves "text".
    std::size_t cut = 1;
    while (cut < text.size() && (text[cut] == ' ' || text[cut] == '\t')) ++cut;
    text.erase(0, cut);
    // In ": **bold**" the first text node holds nothing but the marker, so it is dropped and the
    // definition starts with the bold node.
    if (text.empty()) line.erase(line.begin());
    MdNode definition = make_node(NodeKind::Definition);
    definition.children = std::move(line);
    return definition;
}

MdNode term_from(Line&& line) {
    MdNode term = make_node(NodeKind::DefinitionTerm);
    term.children = std::move(line);
    return term;
}

// Terms and definitions from lines[from...]; lines[from] is a definition line.
void add_entries(MdNode& list, std::vector<Line>& lines, std::size_t from) {
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (is_definition_line(lines[i])) {
            list.children.push_back(definition_from(std::move(lines[i])));
        } else if (i + 1 < lines.size() && is_definition_line(lines[i + 1])) {
            // One line of lookahead decides: a plain line is a term if a definition follows it.
            // After ": a", the lines "more", "Term", ": b" continue a, open a term and define it.
            list.children.push_back(term_from(std::move(lines[i])));
        } else if (!list.children.empty()) {
            // A lazy continuation line of the definition above.
            auto& last = list.children.back().children;
            // The last entry is a definition here, never a term, because a term is added just when
            // the next line is a definition.
            last.push_back(make_node(NodeKind::SoftBreak));
            for (MdNode& node : lines[i]) last.push_back(std::move(node));
        }
    }
}

// Whether a line of the paragraph starts with ": " (checked in place: most
// paragraphs have none and need not be taken apart into lines).
bool has_definition_line(const NodeList& inlines) {
    bool line_start = true;
    for (const MdNode& node : inlines) {
        if (node.kind == NodeKind::SoftBreak) {
            line_start = true;
            continue;
        }
        if (line_start && node.kind == NodeKind::Text && node.text.size() >= 2 && node.text[0] == ':' &&
            (node.text[1] == ' ' || node.text[1] == '\t'))
            return true;
        // After the first node of a line, a colon further along it no longer counts.
        line_start = false;
    }
    return false;
}

void apply_definition_lists_in(NodeList& blocks) {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].kind != NodeKind::Paragraph || !has_definition_line(blocks[i].children)) continue;
        std::vector<Line> lines = split_lines(std::move(blocks[i].children));
        std::size_t first_definition = 0;
        while (first_definition < lines.size() && !is_definition_line(lines[first_definition])) ++first_definition;
        if (first_definition == lines.size()) {
            // split_lines has emptied the nodes, so the paragraph must be rebuilt even though
            // nothing changes.
            blocks[i].children = join_lines(std::move(lines));
            continue;
        }

        MdNode list = make_node(NodeKind::DefinitionList);
        bool extends_previous = false;
        if (first_definition > 0) {
            // The line right above the first definition is its term; lines
            // before it stay a paragraph of their own.
            std::vector<Line> before(std::make_move_iterator(lines.begin()),
                                     std::make_move_iterator(lines.begin() + static_cast<long>(first_definition - 1)));
            list.children.push_back(term_from(std::move(lines[first_definition - 1])));
            add_entries(list, lines, first_definition);
            if (!before.empty()) {
                MdNode paragraph = make_node(NodeKind::Paragraph);
                paragraph.children = join_lines(std::move(before));
                blocks[i] = std::move(list);
                blocks.insert(blocks.begin() + static_cast<long>(i), std::move(paragraph));
                // The inserted paragraph pushed the list to i + 1; stepping onto it keeps the loop
                // from visiting it again. No merge is tried, as the paragraph now separates this
                // list from whatever stood above.
                ++i;
                continue;
            }
        } else if (i > 0 && blocks[i - 1].kind == NodeKind::DefinitionList) {
            extends_previous = true;
            add_entries(list, lines, 0);
        } else if (i > 0 && blocks[i - 1].kind == NodeKind::Paragraph && !blocks[i - 1].children.empty()) {
            // "Term", a blank line, then ": definition".
            std::vector<Line> above = split_lines(std::move(blocks[i - 1].children));
            // `above` has at least one line, since split_lines never returns an empty vector. Its
            // last line is the term, and earlier lines remain a paragraph.
            list.children.push_back(term_from(std::move(above.back())));
            above.pop_back();
            add_entries(list, lines, 0);
            if (above.empty()) {
                blocks.erase(blocks.begin() + static_cast<long>(i - 1));
                // Erasing the block above moved the current paragraph down by one, so the index
                // follows it.
                --i;
            } else {
                blocks[i - 1].children = join_lines(std::move(above));
            }
        } else {
            // Definitions with no term, for instance right after a heading, go back to being a
            // paragraph.
            blocks[i].children = join_lines(std::move(lines));
            continue;
        }

        // Joins neighbouring groups into one list. The list above may have become adjacent just
        // now, when the paragraph holding the term was erased.
        if (!extends_previous && i > 0 && blocks[i - 1].kind == NodeKind::DefinitionList) extends_previous = true;
        if (extends_previous) {
            auto& previous = blocks[i - 1].children;
            for (MdNode& entry : list.children) previous.push_back(std::move(entry));
            blocks.erase(blocks.begin() + static_cast<long>(i));
            // The following block has moved into this slot, so the loop's increment must land on
            // it. There is a block above, so i cannot wrap below zero.
            --i;
        } else {
            blocks[i] = std::move(list);
        }
    }
}

// ---- Heading attributes: "# Title {#id .class key=value}" -------------------

bool is_attribute_block(std::string_view inner) {
    bool any = false;
    std::size_t pos = 0;
    while (pos < inner.size()) {
        while (pos < inner.size() && is_space(inner[pos])) ++pos;
        std::size_t end = pos;
        while (end < inner.size() && !is_space(inner[end])) ++end;
        if (end == pos) break;
        const std::string_view token = inner.substr(pos, end - pos);
        const bool id_or_class = (token[0] == '#' || token[0] == '.') && token.size() > 1;
        const std::size_t equals = token.find('=');
        // One token of another shape rejects the whole block: "#id .note k=v" passes, but "#id
        // draft" and "=v" do not, so ordinary braces in a title survive. `any` stays false for
        // empty or blank braces.
        if (!id_or_class && (equals == std::string_view::npos || equals == 0)) return false;
        any = true;
        pos = end;
    }
    return any;
}

void strip_attributes(MdNode& heading) {
    if (heading.children.empty() || heading.children.back().kind != NodeKind::Text) return;
    std::pmr::string& text = heading.children.back().text;
    std::string_view view = text;
    while (!view.empty() && is_space(view.back())) view.remove_suffix(1);
    if (view.empty() || view.back() != '}') return;
    const std::size_t open = view.rfind('{');
    if (open == std::string_view::npos) return;
    // Passes on what lies between the braces. "Title {#id}" has size 11 and open 6, so 3
    // characters, "#id", are tested.
    if (!is_attribute_block(view.substr(open + 1, view.size() - open - 2))) return;
    std::size_t cut = open;
    while (cut > 0 && is_space(text[cut - 1])) --cut;
    // Erases from the blanks before the brace to the end of the text, trailing blanks included.
    // The attributes are discarded, not stored on the heading.
    text.erase(cut);
    // In "**Bold** {#id}" the last text node is used up entirely, so it is removed rather than
    // left empty.
    if (text.empty()) heading.children.pop_back();
}

}  // namespace

void apply_alerts(MdNode& document) {
    for_each_node(document, [](MdNode& node) {
        if (node.kind == NodeKind::BlockQuote) mark_alert(node);
    });
}

void apply_definition_lists(MdNode& document) {
    for_each_node(document, [](MdNode& node) {
        // Limited to nodes whose children are blocks, because terms are looked for in neighbouring
        // paragraphs. A list is left out, as its children are items, and those are visited
        // themselves.
        if (is_container(node.kind)) apply_definition_lists_in(node.children);
    });
}

void strip_heading_attributes(MdNode& document) {
    for_each_node(document, [](MdNode& node) {
        if (node.kind == NodeKind::Heading) strip_attributes(node);
    });
}

}  // namespace md_import
