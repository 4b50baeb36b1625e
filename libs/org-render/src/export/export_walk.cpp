#include "export_walk.hpp"

#include <algorithm>

#include "html_passes.hpp"
#include "org_render/prepasses.hpp"
#include "org_syntax/accessors.hpp"

namespace preview::export_walk {

std::string run_export_prepasses(std::string_view input) {
    std::string text = preprocess_fixed_width(input);
    text = preprocess_block_star_escape(text);
    text = preprocess_captions(text);
    text = preprocess_table_empty_cells(text);
    text = preprocess_angle_bracket_links(text);
    return preprocess_special_symbols(text);
}

void ListStacks::open(bool ordered, bool descriptive) {
    ordered_.push_back(ordered);
    descriptive_.push_back(descriptive);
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
    return std::string(std::max(minimum, longest + 1), '`');
}

std::string_view link_target(std::string_view path) {
    while (path.starts_with("file:")) path.remove_prefix(5);
    return path;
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
    if (open == std::string_view::npos || !source.ends_with('}')) return std::string(source);
    return std::string(source.substr(open + 1, source.size() - open - 2));
}

}  // namespace preview::export_walk
