// Keeping the formula lines of a table pointing at the same cells when rows
// or columns are inserted, deleted or moved.
#include "org_core/org_ops/table_formulas.hpp"
#include "org_core/org_ops/tables.hpp"

#include "table_util.hpp"
#include "text_util.hpp"

#include <algorithm>
#include <cstdint>

namespace org_ops {

namespace {

// Leading blanks are allowed, and the keyword must be all upper or all lower case; a mixed
// spelling such as "#+Tblfm:" is not recognised.
bool is_formula_line(std::string_view line) {
    std::string_view t = detail::trim_start(line);
    return detail::starts_with(t, "#+TBLFM:") || detail::starts_with(t, "#+tblfm:");
}

// The new number of an absolute reference; absent when its row or column is gone.
std::optional<std::size_t> renumbered(std::size_t n, const TableRenumbering& change) {
    // With first = 3, Insert leaves 2 alone and turns 3 into 4, Delete makes 3 absent and turns 4
    // into 3, and Swap exchanges only the two named numbers.
    switch (change.kind) {
    case TableRenumbering::Kind::Insert: return n >= change.first ? n + 1 : n;
    case TableRenumbering::Kind::Delete:
        if (n == change.first) return std::nullopt;
        return n > change.first ? n - 1 : n;
    case TableRenumbering::Kind::Swap:
        if (n == change.first) return change.second;
        if (n == change.second) return change.first;
        return n;
    }
    return n;
}

}  // namespace

// Makes one pass and rewrites only the digits behind the sigil of the changed axis; references on
// the other axis are copied. Deleting row 3 turns "@4$3" into "@3$3".
std::string renumber_formula_references(std::string_view formula_text, const TableRenumbering& change) {
    const char sigil = change.axis == TableRenumbering::Axis::Row ? '@' : '$';
    std::string out;
    out.reserve(formula_text.size() + 8);
    for (std::size_t i = 0; i < formula_text.size();) {
        const char ch = formula_text[i];
        // The sigil is written before its number is looked at, so a deleted reference comes out as
        // sigil plus deleted_reference_mark. table_formula_refusal relies on that pair.
        out += ch;
        ++i;
        if (ch != sigil) continue;
        // Only plain numbers are absolute: "@<", "@>", "@-1", "@I", "$>",
        // "$+1", "@0" and names keep pointing where they did.
        std::size_t end = i;
        while (end < formula_text.size() && detail::is_ascii_digit(formula_text[end])) ++end;
        if (end == i) continue;
        const std::string_view digits = formula_text.substr(i, end - i);
        std::size_t n = 0;
        bool fits = true;
        for (char d : digits) {
            // Tested before multiplying: up to this limit n * 10 + 9 still fits. After that n may
            // wrap, but it is not used once fits is false.
            if (n > (SIZE_MAX - 9) / 10) fits = false;
            n = n * 10 + static_cast<std::size_t>(d - '0');
        }
        if (!fits || n == 0) {
            out += digits;
        } else if (auto moved = renumbered(n, change)) {
            // Leading zeros are lost here even if the number did not change: "@03" becomes "@3".
            out += std::to_string(*moved);
        } else {
            out += deleted_reference_mark;
        }
        i = end;
    }
    return out;
}

// Returns the text unchanged when the offset is not at a table. Replacements happen only behind
// the table's end, so offsets up to that point stay valid.
std::string renumber_formulas_after_table(std::string_view text, std::size_t offset_in_table,
                                          const TableRenumbering& change) {
    std::string out(text);
    auto extent = find_table_extent(text, std::min(offset_in_table, text.size()));
    if (!extent) return out;
    std::size_t at = extent->end;
    // Every formula line directly below the table belongs to it.
    while (at < out.size() && out[at] == '\n') {
        const std::size_t start = at + 1;
        std::size_t nl = out.find('\n', start);
        if (nl == std::string::npos) nl = out.size();
        // This view points into out, so fixed has to be complete before the replace below changes
        // the buffer.
        const std::string_view line(out.data() + start, nl - start);
        if (!is_formula_line(line)) break;
        const std::size_t prefix = line.find(':') + 1;
        std::string fixed = std::string(line.substr(0, prefix)) +
                            renumber_formula_references(line.substr(prefix), change);
        out.replace(start, nl - start, fixed);
        // Goes on from the end of the new text, because its length can differ from the old: "$9"
        // to "$10" adds a character.
        at = start + fixed.size();
    }
    return out;
}

// An empty result means there is no objection. Only the line directly below the table is examined,
// the same one table_recalculate takes its formulas from.
std::optional<std::string> table_formula_refusal(std::string_view text, std::size_t cursor) {
    auto extent = find_table_extent(text, std::min(cursor, text.size()));
    if (!extent || extent->end >= text.size() || text[extent->end] != '\n') return std::nullopt;
    const std::size_t start = extent->end + 1;
    std::size_t nl = text.find('\n', start);
    std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (!detail::starts_with(line, "#+TBLFM:") && !detail::starts_with(line, "#+tblfm:")) return std::nullopt;
    std::string_view formulas = strip_cr(line.substr(8));
    for (std::size_t from = 0; from <= formulas.size();) {
        std::size_t sep = formulas.find("::", from);
        std::string_view piece = detail::trim(formulas.substr(from, sep == std::string_view::npos ? sep : sep - from));
        for (std::size_t mark = piece.find(deleted_reference_mark); mark != std::string_view::npos;
             mark = piece.find(deleted_reference_mark, mark + 1)) {
            // The mark counts only directly behind "@" or "$"; elsewhere in a formula it is
            // ordinary text and the search goes on.
            if (mark == 0 || (piece[mark - 1] != '@' && piece[mark - 1] != '$')) continue;
            const char* what = piece[mark - 1] == '@' ? "row" : "column";
            return "Formula " + std::string(piece) + " refers to a deleted " + what + "; the table is not recalculated";
        }
        if (sep == std::string_view::npos) break;
        from = sep + 2;
    }
    return std::nullopt;
}

}  // namespace org_ops
