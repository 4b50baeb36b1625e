// Tables: proportional columns by the byte length of their longest cell, or
// measured columns in a horizontally scrolling area whose offset lives in
// window-keyed state under the table's span.
#include <fmt/format.h>

#include <algorithm>

#include "base/scrollable_mask.hpp"
#include "base/text/copy.hpp"
#include "base/text/render.hpp"
#include "base/theme.hpp"
#include "text/render/table_rows.hpp"
#include "platform/app.hpp"
#include "platform/div.hpp"
#include "platform/scroll.hpp"
#include "platform/unicode.hpp"
#include "platform/window.hpp"

namespace base {

using platform::AnyElement;
using platform::percent;
using platform::px;
using platform::rems;

// Each column starts at 5, so short columns keep some weight, and grows to its longest cell in
// bytes. Rows may differ in length: the rows "id", "description" and "7" alone give 5 and 11.
std::vector<std::size_t> table_column_lengths(const Table& table) {
    std::vector<std::size_t> lengths;
    for (const auto& row : table.rows)
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (lengths.size() <= c) lengths.resize(c + 1, 5);
            lengths[c] = std::max(lengths[c], row[c].paragraph.text().size());
        }
    return lengths;
}

namespace {

// The width of one cell's widest line, shaped as the paragraph would draw it.
float cell_width(const Paragraph& paragraph, const NodeContext& context, const platform::TextStyle& base,
                 platform::App& app) {
    TextGroup group;
    // Images and pills add nothing to the measured width; only text runs are shaped.
    for (const auto& run : paragraph.children)
        if (!run.image && !run.tag) group.add_run(run, context, app);
    const std::string& text = group.text;
    float widest = 0;
    std::size_t start = 0;
    // The bound includes the end of the text, so an empty text or one ending in a newline gets a
    // last pass over an empty line. The loop then leaves through the break, when no newline is
    // left.
    while (start <= text.size()) {
        std::size_t nl = text.find('\n', start);
        std::size_t end = nl == std::string::npos ? text.size() : nl;
        std::string_view line(text.data() + start, end - start);
        std::string_view kept = platform::unicode::trim(line);
        if (!kept.empty()) {
            // Maps the trimmed line back to offsets in the group, where the highlights live. A
            // line " ab " that starts at 4 gives a = 5 and b = 7.
            std::size_t a = start + static_cast<std::size_t>(kept.data() - line.data()), b = a + kept.size();
            auto hs = inline_text::highlights_within(group.highlights, a, b);
            float width = 0;
            // One line can mix font sizes, and each shaping call takes a single size, so the line
            // is split where the size changes and the part widths are added up.
            for (const auto& part : inline_text::text_size_ranges(b - a, hs)) {
                auto part_hs = inline_text::highlights_within(hs, part.range.start, part.range.end);
                auto runs = inline_text::text_runs(part.range.length(), base, part_hs);
                width += app.text_system()
                             .shape_line(std::string_view(text).substr(a + part.range.start, part.range.length()),
                                         base.font_size * part.size, runs)
                             .width;
                // A set size marks a code part, since mark_highlight sets it for code only; such a
                // part is counted 4 pixels wider than its glyphs.
                bool code = std::any_of(part_hs.begin(), part_hs.end(), [](const auto& h) { return h.second.size.has_value(); });
                if (code) width += 4;
            }
            widest = std::max(widest, width);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return widest;
}

// The measured widths of a table kept between frames: a parsed table never
// changes, so the same cells in the same text style measure the same.
struct WidthsCache {
    // Address of the first cell's paragraph state, compared as an identity and not read through.
    const void* first_cell = nullptr;
    std::size_t rows = 0;
    std::string font_family;
    float font_size = 0;
    float weight = 0;
    bool nowrap = false;
    ColumnWidths widths;
};

// Row r of the table with its cells: all of them, or those `part` names at
// their kept edges.
AnyElement render_table_row(const Table& table, std::size_t r, const std::vector<std::size_t>& lengths,
                            const ColumnWidths& widths, bool scroll, const NodeContext& context, platform::Window& window,
                            platform::App& app, const RowCells* part, const std::shared_ptr<CellEdgesProbe>& probe) {
    const TextViewStyle& style = context.style;
    const TableRow& cells = table.rows[r];
    platform::Div row = platform::div().id("row").w(percent(100)).flex_row();
    // The last row has no line below it unless another piece of the same table follows.
    if (r + 1 < table.rows.size() || joins_below(table.piece))
        row = std::move(row).border_color(style.border).style([](platform::StyleRefinement& s) { s.border_bottom = 1; });
    // A piece of a long table counts its rows as the whole table does.
    const std::size_t whole_r = table.first_row + r;
    // Only row 0 of the whole table is a header. In a piece whose first row is 100, local row 0
    // counts as 100: it is no header, and being even it takes the striped background if there is
    // one.
    if (whole_r == 0) {
        row = std::move(row).bg(style.code_background).text_color(style.foreground);
        row.style().refine(style.table_head);
    } else if (whole_r % 2 == 0 && style.table_background) {
        row = std::move(row).bg(*style.table_background);
    }
    if (part && part->bare) {
        // Laid out as the row is, painting nothing of its own.
        row.style().background = std::optional<platform::Background>();
        row.style().border_color = platform::transparent_black();
        row.style().box_shadows = std::vector<platform::BoxShadow>();
    }
    std::size_t first = 0, last = cells.size();
    // Without a part the whole row is built. The bounds are cut to this row's cells, since rows
    // may be shorter than the table is wide.
    if (part) {
        first = std::min(part->first, cells.size());
        last = std::min(part->last, cells.size());
        row = std::move(row).h(px(part->height));
        // The cells before the first one built keep their room.
        if (first > 0)
            row = std::move(row).child(platform::div().flex_grow(0).flex_shrink(0).w(px((*part->edges)[first])));
    }
    // i stays the real column number even when the first cells are left out, so alignment,
    // borders, ids and widths still match the column.
    for (std::size_t i = first; i < last; ++i) {
        platform::Div cell = platform::div().id(platform::ElementId("cell", i)).overflow_hidden().style(
            [](platform::StyleRefinement& s) {
                s.padding_top = s.padding_bottom = rems(0.25f);
                s.padding_left = s.padding_right = rems(0.5f);
            });
        auto align = table.alignment(i);
        if (align == platform::TextAlign::center || align == platform::TextAlign::right)
            cell = std::move(cell).text_align(align);
        if (i + 1 < cells.size())
            cell = std::move(cell).border_color(style.border).style([](platform::StyleRefinement& s) { s.border_right = 1; });
        if (part) {
            // Edges are running offsets from the row's start: with 0, 60 and 150, cell 1 is 90
            // wide. Growing and shrinking are off, so the cell lands where it was when the edges
            // were kept.
            const float w = (*part->edges)[i + 1] - (*part->edges)[i];
            cell = std::move(cell).flex_basis(px(w)).flex_grow(0).flex_shrink(0).min_w(px(0));
        } else if (scroll) {
            float w = i < widths.measured.size() ? widths.measured[i] : 48;
            float k = i < widths.clamped.size() ? widths.clamped[i] : w;
            // The cell starts at its measured width, shares spare room in proportion to it, and
            // shrinks no further than the clamped width. Columns without a measurement use 48, the
            // same floor as table_column_widths.
            cell = std::move(cell).flex_basis(px(w)).flex_grow(w).flex_shrink(1).min_w(px(k));
        } else {
            // Lengths act as proportions rather than real sizes: 10 and 30 ask for 1000% and 3000%
            // of the row, a ratio of 1 to 3. The cap at 150 limits what one very long cell can
            // claim from its neighbours.
            float l = static_cast<float>(std::min<std::size_t>(i < lengths.size() ? lengths[i] : 5, 150));
            cell = std::move(cell).w(percent(l * 100)).min_w(rems(4));
        }
        // Refined last, so the table's cell style wins over the padding, borders and sizes set
        // above.
        cell.style().refine(style.table_cell);
        AnyElement built = std::move(cell).child(render_paragraph(cells[i].paragraph, context, window, app));
        // The probe is attached under the column number; rows built without one add the bare cell.
        row = std::move(row).child(probe ? probed_cell(std::move(built), probe, i) : std::move(built));
    }
    return row;
}

// Every field of a text style, so a pushed refinement replaces what is in force.
platform::TextStyleRefinement whole_text_style(const platform::TextStyle& style) {
    platform::TextStyleRefinement all;
// The platform's field list drives the copy, so a field added to that list is carried over without
// a change here.
#define QUORVEL_SET_FIELD(type, name, init) all.name = style.name;
    PLATFORM_TEXT_STYLE_FIELDS(QUORVEL_SET_FIELD)
#undef QUORVEL_SET_FIELD
    return all;
}

}  // namespace

// Works in two passes: the widest cell of each column first, then the width each column may shrink
// to. The sum of the shrunken widths, plus 2, is the content width that render_table gives the
// scrolling area.
ColumnWidths table_column_widths(const Table& table, const NodeContext& context, platform::Window& window,
                                 platform::App& app) {
    ColumnWidths out;
    std::size_t columns = 0;
    for (const auto& row : table.rows) columns = std::max(columns, row.size());
    // Sized by the longest row, with 48 as the least width, so a column of empty or image-only
    // cells still has room.
    out.measured.assign(columns, 48);
    const platform::TextStyle& base = window.text_style();
    for (const auto& row : table.rows)
        for (std::size_t c = 0; c < row.size(); ++c) {
            // 16 matches the cell's two paddings of 0.5 rem at a 16 pixel rem, and 1 the right
            // border, which the last column lacks.
            float w = cell_width(row[c].paragraph, context, base, app) + 16 + (c + 1 == columns ? 0 : 1);
            out.measured[c] = std::max(out.measured[c], w);
        }
    const bool nowrap = context.style.table_cell.text.white_space == platform::WhiteSpace::nowrap;
    out.content_width = 2;
    for (float w : out.measured) {
        // Wrapping text may shrink to half its width, held between 160 and 480 but not above the
        // measured width: 120 stays 120, 200 gives 160, 600 gives 300 and 1200 gives 480. With
        // nowrap nothing can wrap, so the full width is kept.
        float k = nowrap ? w : std::min(std::clamp(w / 2, 160.0f, 480.0f), w);
        out.clamped.push_back(k);
        out.content_width += k;
    }
    return out;
}

AnyElement render_table(const Table& table, BlockRenderOptions options, const NodeContext& context,
                        platform::Window& window, platform::App& app) {
    const TextViewStyle& style = context.style;
    const bool scroll = style.table.overflow_x == platform::Overflow::scroll;
    const Theme theme = Theme::global(app);
    std::vector<std::size_t> lengths;
    ColumnWidths widths;
    // Names this table's window state: the scroll handle sits under the key itself, widths and row
    // heights under suffixes. A table without a span is told apart by its block index.
    const std::string key = window.element_path() + "-table-scroll-" +
                            (table.span ? fmt::format("{}:{}", table.span->start, table.span->end) : std::to_string(options.ix));
    if (scroll) {
        const platform::TextStyle& base = window.text_style();
        const void* first = table.rows.empty() || table.rows[0].empty() ? nullptr : table.rows[0][0].paragraph.state.get();
        const bool nowrap = style.table_cell.text.white_space == platform::WhiteSpace::nowrap;
        auto& cached = window.element_state_at<WidthsCache>(key + "-widths", [] { return WidthsCache{}; });
        // Widths are measured again when the table, its row count or a compared text property
        // changes. A table without a first cell has no identity to compare, so it is measured each
        // time.
        if (!first || cached.first_cell != first || cached.rows != table.rows.size() || cached.font_family != base.font_family ||
            cached.font_size != base.font_size || cached.weight != base.font_weight.value || cached.nowrap != nowrap) {
            cached = WidthsCache{first, table.rows.size(), base.font_family, base.font_size, base.font_weight.value, nowrap,
                                 table_column_widths(table, context, window, app)};
        }
        widths = cached.widths;
    } else {
        // Lengths that come with the table are used as they are; otherwise its own rows are
        // scanned.
        lengths = table.column_lengths ? *table.column_lengths : table_column_lengths(table);
    }

    // Rows are built here while the table has no kept heights, later only
    // those in view (TableRows), from a copy of the context since the rows
    // are built after this call returns.
    auto& kept = window.element_state_at<std::shared_ptr<TableRowHeights>>(
        key + "-rows", [] { return std::make_shared<TableRowHeights>(); });
    const TableRowsKey rows_key = table_rows_key(context, scroll, window, app);
    AnyElement body;
    // Rows are built on demand only once heights are measured for this very table and key. Until
    // then the branch below builds every row, with probes on its cells.
    if (!table.rows.empty() && kept->holds(table, rows_key) && kept->measured()) {
        // Built later where the text style differs: the rows see the one in force here.
        auto build_style = std::make_shared<const platform::TextStyleRefinement>(whole_text_style(window.text_style()));
        auto shared_context = std::make_shared<const NodeContext>(context);
        // The builder owns the kept copy of the table, as the caller's reference may be gone when
        // a row is built. The other captures are held by value or shared for the same reason.
        std::shared_ptr<const Table> rows_of = kept->table;
        body = TableRows(
            [rows_of, shared_context, build_style, lengths, widths, scroll](
                std::size_t r, const RowCells* part, const std::shared_ptr<CellEdgesProbe>& probe, platform::Window& w,
                platform::App& a) {
                // The push and the pop must stay paired around the row, or the style would leak
                // into whatever is built next.
                w.push_text_style(*build_style);
                AnyElement row =
                    render_table_row(*rows_of, r, lengths, widths, scroll, *shared_context, w, a, part, probe);
                w.pop_text_style();
                return row;
            },
            kept);
    } else {
        // A different table or key gets a fresh object instead of a reset one, so a body still
        // holding the old pointer keeps consistent heights. When both match but nothing is
        // measured yet, the same object is used again.
        if (!kept->holds(table, rows_key)) {
            kept = std::make_shared<TableRowHeights>();
            kept->table = std::make_shared<const Table>(table);
            kept->key = rows_key;
        }
        std::vector<std::shared_ptr<CellEdgesProbe>> probes = cell_edge_probes(table);
        std::vector<AnyElement> rows;
        // Probes are matched to rows by index, so the list needs one entry for each row of this
        // table.
        for (std::size_t r = 0; r < table.rows.size(); ++r)
            rows.push_back(render_table_row(table, r, lengths, widths, scroll, context, window, app, nullptr, probes[r]));
        body = TableRows(std::move(rows), std::move(probes), kept);
    }

    AnyElement frame;
    if (scroll) {
        platform::StyleRefinement area;
        area.background = platform::Background(theme.tokens.colors.popover);
        area.border_top = area.border_right = area.border_bottom = area.border_left = 1;
        area.border_color = style.border;
        area.refine(style.table);
        platform::ScrollHandle handle =
            window.element_state_at<platform::ScrollHandle>(key, [] { return platform::ScrollHandle(); });
        // The content is at least as wide as the area and otherwise takes its own width. In a 600
        // pixel area, content of 900 scrolls, while content of 300 is stretched and its columns
        // grow to fill it.
        frame = horizontal_scroll_area(platform::ElementId("table", options.ix), handle, area,
                                       platform::div().min_w(percent(100)).w(px(widths.content_width)).child(std::move(body)));
    } else {
        platform::Div d = platform::div()
                              .id(platform::ElementId("table", options.ix))
                              .w(percent(100))
                              .bg(theme.tokens.colors.popover)
                              .border(1)
                              .border_color(style.border)
                              .overflow_hidden()
                              .child(std::move(body));
        // Has to come before the joining below, which reads the corner radii this may set and must
        // have the last word on borders.
        d.style().refine(style.table);
        // The pieces of one long table join into one box.
        const bool above = joins_above(table.piece), below = joins_below(table.piece);
        // A middle piece loses both horizontal borders and all four rounded corners; a first piece
        // keeps its top ones and a last piece its bottom ones.
        if (above || below) {
            platform::Corners<float> corners = d.style().corner_radii.value_or(platform::Corners<float>{});
            if (above) {
                d.style().border_top = 0;
                corners.top_left = corners.top_right = 0;
            }
            if (below) {
                d.style().border_bottom = 0;
                corners.bottom_left = corners.bottom_right = 0;
            }
            d.style().corner_radii = corners;
        }
        frame = std::move(d);
    }
    // Only the last piece, or a table in one piece, leaves space below, so joined pieces touch.
    const bool gap = !joins_below(table.piece);
    platform::Div wrapper = platform::div().w(percent(100)).style([gap](platform::StyleRefinement& s) {
        s.padding_bottom = gap ? rems(1) : px(0);
    }).child(std::move(frame));
    // The actions sit below the frame, outside the scrolling area, and are given the table's data
    // rather than its elements.
    if (context.table_actions && *context.table_actions)
        wrapper = std::move(wrapper).child(platform::div()
                                               .id(platform::ElementId("table-actions", options.ix))
                                               .style([](platform::StyleRefinement& s) { s.margin_top = rems(0.25f); })
                                               .child((*context.table_actions)(table_data(table), window, app)));
    return wrapper;
}

}  // namespace base
