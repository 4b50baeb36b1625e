#include "org_text_passes.hpp"

#include "platform/unicode.hpp"
#include "text_lines.hpp"

namespace preview {

namespace {

// "<l>", "<c10>", "<r5>", or a width alone, "<10>".
bool is_cookie(std::string_view cell) {
    if (cell.size() < 3 || cell.front() != '<' || cell.back() != '>') return false;
    if (cell[1] == 'l' || cell[1] == 'c' || cell[1] == 'r') return true;
    for (const char c : cell.substr(1, cell.size() - 2))
        if (c < '0' || c > '9') return false;
    return true;
}

// A cell left empty: the pass before has put a zero-width space in it.
bool is_empty_cell(std::string_view cell) {
    return cell.empty() || cell == "\u200B";
}

// The alignments of an alignment row; empty when the row is not one.
std::optional<TableAlignment> alignment_row(std::string_view t) {
    std::string_view inner = t.substr(1);
    if (t.size() > 1 && t.back() == '|') inner.remove_suffix(1);
    TableAlignment row;
    bool any_cookie = false;  // a row of empty cells is a row of the table
    std::size_t pos = 0;
    while (true) {
        const std::size_t bar = inner.find('|', pos);
        const std::string_view cell = lines::trim(
            inner.substr(pos, bar == std::string_view::npos ? inner.size() - pos : bar - pos));
        const bool cookie = is_cookie(cell);
        if (!cookie && !is_empty_cell(cell)) return std::nullopt;
        any_cookie = any_cookie || cookie;
        row += cell.starts_with("<r") ? 'r' : cell.starts_with("<c") ? 'c' : 'l';
        if (bar == std::string_view::npos) break;
        pos = bar + 1;
    }
    if (!any_cookie) return std::nullopt;
    return row;
}

}  // namespace

std::string collect_table_alignments(std::string_view text, std::vector<TableAlignment>& alignments) {
    std::string out;
    out.reserve(text.size() + 16);
    bool in_table = false;
    bool has_alignment = false;
    lines::BlockTracker blocks;
    lines::for_each(text, [&](std::string_view line) {
        // Code lines starting with "|" are no table: the writer shows them as code.
        const bool verbatim = blocks.verbatim(line);
        const std::string_view t = lines::trim(line);
        if (!verbatim && t.starts_with("|")) {
            if (!t.starts_with("|-")) {
                if (auto row = alignment_row(t)) {
                    alignments.push_back(std::move(*row));
                    in_table = has_alignment = true;
                    return;
                }
            }
            if (!in_table) has_alignment = false;
            in_table = true;
        } else {
            if (in_table && !has_alignment) alignments.emplace_back();
            in_table = has_alignment = false;
        }
        out += line;
        out += '\n';
    });
    if (in_table && !has_alignment) alignments.emplace_back();
    return out;
}

}  // namespace preview
