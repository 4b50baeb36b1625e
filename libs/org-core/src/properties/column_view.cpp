// Column formats, column-view rows and their writing as an Org table.
#include "org_core/properties.hpp"
#include "platform/numbers.hpp"
#include "platform/regex.hpp"
#include "properties/patterns.hpp"

#include <string>

namespace properties {

namespace {

using platform::regex::Regex;

const Regex& column_re() {
    // Only the name after the percent sign is required: `%25ITEM(Task){+}` gives width 25,
    // property ITEM, title Task and summary `+`, while `%ITEM` gives the name alone.
    static const Regex re(R"(%(\d+)?([A-Za-z_][A-Za-z0-9_]*)(?:\(([^)]*)\))?(?:\{([^}]*)\})?)");
    return re;
}

const Regex& columns_line_re() {
    // The flags let the anchors work on each line and the name match in any case. The lazy group
    // stops ahead of trailing white space, a CR included, so the captured format ends in a visible
    // character.
    static const Regex re(R"((?mi)^#\+COLUMNS:[^\S\n]+(\S.*?)[^\S\n]*$)");
    return re;
}

// Every heading of the text with its drawer and its ancestors, found in one
// pass, so a view costs one scan of the text rather than one per cell. Values
// follow the inheritance rule of resolve_inherited_property exactly.
class Outline {
public:
    explicit Outline(std::string_view text)
        : text_(text), headings_(collect_heading_offsets_and_levels(text)), buffer_(parse_buffer_properties(text)) {
        drawers_.reserve(headings_.size());
        ancestors_.resize(headings_.size());
        std::vector<std::size_t> open;  // indices, levels rising
        for (std::size_t i = 0; i < headings_.size(); ++i) {
            drawers_.push_back(find_property_drawer_for_heading(text, headings_[i].offset));
            while (!open.empty() && headings_[open.back()].level >= headings_[i].level) open.pop_back();
            // Read from the top of the stack, so the nearest ancestor comes first. For levels 1,
            // 2, 3, 2 the last heading has dropped the 3 and the earlier 2, leaving the first
            // heading as its only ancestor.
            ancestors_[i].assign(open.rbegin(), open.rend());
            open.push_back(i);
        }
    }

    const std::vector<Heading>& headings() const { return headings_; }

    ColumnViewRow row(std::size_t i, const std::vector<ColumnDef>& columns) const {
        ColumnViewRow row;
        row.level = headings_[i].level;
        row.offset = headings_[i].offset;
        row.values.reserve(columns.size());
        std::vector<const PropertyDrawer*> chain;
        // The chain starts with the row's own drawer and goes outward; a heading without a drawer
        // is held as null, so there is one entry per heading. The pointers lead into `drawers_`,
        // which does not change after construction.
        chain.push_back(drawers_[i] ? &*drawers_[i] : nullptr);
        for (std::size_t a : ancestors_[i]) chain.push_back(drawers_[a] ? &*drawers_[a] : nullptr);
        for (const ColumnDef& c : columns) {
            // A special property is asked for first, so the drawers are consulted only when there
            // is none. A value found nowhere becomes an empty string, which keeps the cells in
            // step with the columns.
            if (auto special = get_special_property(text_, row.offset, c.property)) {
                row.values.push_back(std::move(*special));
            } else {
                row.values.push_back(detail::inherited_value(chain, c.property, buffer_).value_or(std::string()));
            }
        }
        return row;
    }

private:
    // Only a view, so the text must outlive the outline.
    std::string_view text_;
    std::vector<Heading> headings_;
    BufferProperties buffer_;
    // This list and `ancestors_` run parallel to `headings_`; the numbers in `ancestors_` are
    // indices into it.
    std::vector<std::optional<PropertyDrawer>> drawers_;
    std::vector<std::vector<std::size_t>> ancestors_;
};

// A "|" in a cell would start another column of the table; Org reads
// "\vert{}" as the bar itself.
std::string table_cell_text(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c == '|') out += "\\vert{}";
        else out += c;
    }
    return out;
}

// The width must be at least the cell's size, because the unsigned subtraction would otherwise
// wrap. The table writer ensures this by measuring the header and all cells of a column first.
void pad_cell(std::string& line, std::string_view cell, std::size_t width) {
    line += ' ';
    line.append(cell);
    line.append(width - cell.size(), ' ');
    line += " |";
}

}  // namespace

std::optional<SummaryType> parse_summary_type(std::string_view text) {
    using K = SummaryType;
    struct Named {
        std::string_view written;
        SummaryType::Kind kind;
    };
    static constexpr Named kNames[] = {
        {"+", K::Sum},       {"$", K::Currency},          {"min", K::Min},          {"max", K::Max},
        {"mean", K::Mean},   {"X", K::Checkbox},          {"X/", K::CheckboxFraction},
        {"X%", K::CheckboxPercent}, {":", K::Time},       {":min", K::TimeMin},     {":max", K::TimeMax},
        {":mean", K::TimeMean},     {"@min", K::AtMin},   {"@max", K::AtMax},       {"@mean", K::AtMean},
        {"est+", K::Estimate},
    };
    // Handled apart from the table, which compares whole texts: `+;%.2f` keeps `%.2f` as its
    // format.
    if (text.substr(0, 2) == "+;") return SummaryType{K::SumFormat, std::string(text.substr(2))};
    for (const Named& n : kNames) {
        if (n.written == text) return SummaryType{n.kind, {}};
    }
    // An unknown name leaves the column without a summary, so its cells are later left as they
    // are.
    return std::nullopt;
}

std::vector<ColumnDef> parse_column_format(std::string_view format) {
    std::vector<ColumnDef> out;
    column_re().for_each(format, [&](const platform::regex::Captures& m) {
        ColumnDef def;
        if (m.has(1)) def.width = platform::numbers::parse_usize(m.get(1));
        def.property = std::string(m.get(2));
        if (m.has(3)) def.title = std::string(m.get(3));
        if (m.has(4)) def.summary = parse_summary_type(m.get(4));
        out.push_back(std::move(def));
        return true;
    });
    return out;
}

// An inherited `COLUMNS` property comes first, then a `#+COLUMNS:` line from anywhere in the text,
// then the default format. An empty property counts as unset.
std::vector<ColumnDef> resolve_columns_format(std::string_view text, std::size_t heading_offset) {
    const auto property = resolve_inherited_property(text, heading_offset, "COLUMNS", parse_buffer_properties(text));
    if (property && !property->empty()) return parse_column_format(*property);
    if (auto line = columns_line_re().captures(text)) return parse_column_format(line->get(1));
    return parse_column_format(DEFAULT_COLUMNS_FORMAT);
}

std::vector<ColumnViewRow> build_column_view(std::string_view text, std::size_t heading_offset,
                                             const std::vector<ColumnDef>& columns) {
    const Outline outline(text);
    const auto& headings = outline.headings();
    std::vector<ColumnViewRow> rows;
    for (std::size_t i = 0; i < headings.size(); ++i) {
        // The offset must be exactly the start of a heading; any other offset gives no rows.
        if (headings[i].offset != heading_offset) continue;
        rows.push_back(outline.row(i, columns));
        // The subtree is the unbroken run of deeper headings that follows; a heading of the same
        // or a lower level number ends it.
        for (std::size_t j = i + 1; j < headings.size() && headings[j].level > headings[i].level; ++j) {
            rows.push_back(outline.row(j, columns));
        }
        break;
    }
    return rows;
}

std::vector<ColumnViewRow> build_column_view_for_buffer(std::string_view text, const std::vector<ColumnDef>& columns) {
    const Outline outline(text);
    std::vector<ColumnViewRow> rows;
    for (std::size_t i = 0; i < outline.headings().size(); ++i) rows.push_back(outline.row(i, columns));
    return rows;
}

void apply_column_summaries(std::vector<ColumnViewRow>& rows, const std::vector<ColumnDef>& columns) {
    for (std::size_t col = 0; col < columns.size(); ++col) {
        if (!columns[col].summary) continue;
        // Rows are taken from the bottom up, so a child's cell already holds its own summary when
        // its parent gathers it.
        for (std::size_t r = rows.size(); r-- > 0;) {
            const std::size_t level = rows[r].level;
            std::vector<std::string> gathered;
            for (std::size_t k = r + 1; k < rows.size() && rows[k].level > level; ++k) {
                // Only rows exactly one level deeper are gathered. With levels 1, 2, 3, 3 the two
                // deepest cells are summarised into the level 2 cell, and the top row then reads
                // just that cell, so nothing counts twice.
                if (rows[k].level != level + 1 || col >= rows[k].values.size()) continue;
                if (!rows[k].values[col].empty()) gathered.push_back(rows[k].values[col]);
            }
            // With nothing gathered, as for a heading without children, the row keeps its own
            // value.
            if (gathered.empty() || col >= rows[r].values.size()) continue;
            rows[r].values[col] = compute_summary(gathered, *columns[col].summary);
        }
    }
}

std::string column_view_to_org_table(const std::vector<ColumnDef>& columns, const std::vector<ColumnViewRow>& rows) {
    if (columns.empty() || rows.empty()) return {};
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> cells(rows.size());
    std::vector<std::size_t> widths;
    for (const ColumnDef& c : columns) {
        headers.push_back(table_cell_text(c.title ? *c.title : c.property));
        widths.push_back(headers.back().size());
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            std::string cell = c < rows[r].values.size() ? table_cell_text(rows[r].values[c]) : std::string();
            // Two blanks for each level below the first show the depth, so a level 3 item is
            // indented by four. This comes before measuring, so the column is wide enough for it.
            if (columns[c].property == "ITEM" && rows[r].level > 1) cell.insert(0, 2 * (rows[r].level - 1), ' ');
            widths[c] = std::max(widths[c], cell.size());
            cells[r].push_back(std::move(cell));
        }
    }
    std::string out;
    out += '|';
    for (std::size_t c = 0; c < columns.size(); ++c) pad_cell(out, headers[c], widths[c]);
    out += "\n|";
    for (std::size_t c = 0; c < columns.size(); ++c) {
        // The extra two dashes match the blanks that `pad_cell` puts around a cell: widths 4 and 2
        // give `|------+----|`.
        out.append(widths[c] + 2, '-');
        out += c + 1 < columns.size() ? '+' : '|';
    }
    out += '\n';
    for (const auto& row : cells) {
        out += '|';
        for (std::size_t c = 0; c < columns.size(); ++c) pad_cell(out, row[c], widths[c]);
        out += '\n';
    }
    return out;
}

// The id and level limit are only written into the opening line; the rows are not filtered here,
// so the caller must pass rows that fit them. Without rows or columns the block has no table
// between its two lines.
std::string generate_columnview_dblock(const std::vector<ColumnDef>& columns, const std::vector<ColumnViewRow>& rows,
                                       std::optional<std::string_view> id, std::optional<std::size_t> max_level) {
    std::string out = "#+BEGIN: columnview";
    if (id) {
        out += " :id ";
        out.append(*id);
    }
    if (max_level) out += " :maxlevel " + std::to_string(*max_level);
    out += '\n';
    out += column_view_to_org_table(columns, rows);
    out += "#+END:\n";
    return out;
}

}  // namespace properties
