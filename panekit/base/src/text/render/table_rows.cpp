/*
 * Draws a table's rows while building only what is in view once all have been measured. In the
 * measuring frame the finished rows go through layout as children, and prepaint writes their
 * heights, cell edges and width into the shared TableRowHeights. A later frame reads these back:
 * request_layout sums the heights into a box and row tops, prepaint picks the rows and cells
 * reaching the mask and lays each row out on its own, and paint settles the selections of the
 * rest. The phases must run in that order, since each uses what the one before stored in the
 * element.
 */
#include "text/render/table_rows.hpp"

#include <algorithm>
#include <cmath>

#include "base/text/inline.hpp"
#include "base/theme.hpp"
#include "platform/app.hpp"
#include "text/render/paragraph_selection.hpp"

namespace base {

using platform::AnyElement;
using platform::App;
using platform::Bounds;
using platform::Point;
using platform::Window;

// Reads the text style in force at the call, so it belongs where the table itself is drawn. Every
// field takes part in the defaulted comparison; a new influence on row heights has to be added
// here and to the struct, or stale heights would pass as current.
TableRowsKey table_rows_key(const NodeContext& context, bool scroll, Window& window, App& app) {
    const platform::TextStyle& text = window.text_style();
    TableRowsKey key;
    key.font_family = text.font_family;
    key.font_size = text.font_size;
    key.font_weight = text.font_weight.value;
    key.font_style = static_cast<int>(text.font_style);
    key.line_height = text.line_height_px();
    key.white_space = static_cast<int>(text.white_space);
    key.rem_size = window.rem_size();
    const auto mono = Theme::global(app).tokens.typography.mono_font_family;  // held: the theme is a copy
    key.mono_family = mono ? *mono : std::string();
    key.scroll = scroll;
    key.style = context.style;
    return key;
}

// Cell texts are not compared, only their states, so a table with the same words but new states
// fails and is measured again. The size checks come first because both tables are then indexed
// with the same r and c.
bool TableRowHeights::holds(const Table& other, const TableRowsKey& other_key) const {
    if (!table || !(key == other_key) || table->rows.size() != other.rows.size()) return false;
    for (std::size_t r = 0; r < other.rows.size(); ++r) {
        const TableRow& a = table->rows[r];
        const TableRow& b = other.rows[r];
        if (a.size() != b.size()) return false;
        for (std::size_t c = 0; c < a.size(); ++c)
            if (a[c].paragraph.state != b[c].paragraph.state) return false;
    }
    return true;
}

namespace {

// Whether painting computes the selections of what it paints from a gesture
// (select all, a multi-click, a drag) rather than clearing them.
struct SelectionPainting {
    bool selectable = false;
    bool gesture = false;
};
// Both flags stay false without a current text view, and a view that is not selectable reports no
// gesture whatever else it holds.
SelectionPainting selection_painting(App& app) {
    const auto frame = current_text_view(app);
    SelectionPainting out;
    out.selectable = frame && frame->selectable;
    out.gesture = out.selectable && (frame->select_all || frame->multi_click_kind != MultiClickKind::None ||
                                     frame->has_multi_click_text || frame->window_points.has_value());
    return out;
}

// Lays out, prepaints and paints its cell, telling the probe the cell's layout node.
class ProbedCell final : public platform::Element {
public:
    ProbedCell(AnyElement cell, std::shared_ptr<CellEdgesProbe> probe, std::size_t index)
        : cell_(std::move(cell)), probe_(std::move(probe)), index_(index) {}
    // Returns the cell's own node, so the wrapper adds no box to the row. The slot goes by index,
    // not by order of arrival: cell 2 told to an empty probe grows the list to three, with 0 in
    // the slots not yet told.
    platform::LayoutId request_layout(Window& window, App& app) override {
        const platform::LayoutId id = cell_.request_layout(window, app);
        if (probe_->cells.size() <= index_) probe_->cells.resize(index_ + 1, 0);
        probe_->cells[index_] = id;
        return id;
    }
    void prepaint(Bounds, Window& window, App& app) override { cell_.prepaint(window, app); }
    void paint(Bounds, Window& window, App& app) override { cell_.paint(window, app); }

private:
    AnyElement cell_;
    std::shared_ptr<CellEdgesProbe> probe_;
    std::size_t index_;
};

}  // namespace

// One probe per cell count is enough because edges are kept by count. Rows of 3, 3, 2 and 3 cells
// get probes at rows 0 and 2 and null elsewhere. `seen` is indexed by the count itself, hence its
// one extra slot.
std::vector<std::shared_ptr<CellEdgesProbe>> cell_edge_probes(const Table& table) {
    std::vector<std::shared_ptr<CellEdgesProbe>> probes(table.rows.size());
    std::vector<bool> seen;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const std::size_t count = table.rows[r].size();
        if (seen.size() <= count) seen.resize(count + 1, false);
        if (seen[count]) continue;
        seen[count] = true;
        probes[r] = std::make_shared<CellEdgesProbe>();
    }
    return probes;
}

AnyElement probed_cell(AnyElement cell, std::shared_ptr<CellEdgesProbe> probe, std::size_t index) {
    return ProbedCell(std::move(cell), std::move(probe), index);
}

TableRows::TableRows(std::vector<AnyElement> rows, std::vector<std::shared_ptr<CellEdgesProbe>> probes,
                     std::shared_ptr<TableRowHeights> kept)
    : kept_(std::move(kept)), all_built_(true), rows_(std::move(rows)), probes_(std::move(probes)) {}

// Leaves all_built_ false, which sends each phase down the path of the kept heights. With no
// heights kept, the body is a box of height 0 without rows.
TableRows::TableRows(TableRowBuilder build, std::shared_ptr<TableRowHeights> kept)
    : kept_(std::move(kept)), build_(std::move(build)) {}

platform::LayoutId TableRows::request_layout(Window& window, App& app) {
    platform::Style style;
    if (all_built_) {
        std::vector<platform::LayoutId> ids;
        ids.reserve(rows_.size());
        for (auto& row : rows_) ids.push_back(row.request_layout(window, app));
        return window.request_layout(style, std::move(ids));
    }
    // Summed as the block layout stacks the rows, so every row lands where it would.
    tops_.assign(kept_->heights.size() + 1, 0);
    float y = 0;
    // Heights 20, 30 and 25 give tops 0, 20, 50 and 75: row r spans tops_[r] to tops_[r + 1], and
    // the last entry is the body's height.
    for (std::size_t r = 0; r < kept_->heights.size(); ++r) tops_[r + 1] = y += kept_->heights[r];
    style.height = platform::px(y);
    // No children are passed: the rows are laid out apart in prepaint, once the width and the mask
    // are known, and this box alone holds their place in the tree.
    return window.request_layout(style, {});
}

// Lays one row out as a tree of its own, at the body's width, without a limit on height, its top
// `y` below the body's. It uses width_ and layout_origin_, so prepaint must have set them. The
// element comes back laid out but not prepainted; a caller that only measures can drop it there.
AnyElement TableRows::build_at(std::size_t row, float y, const RowCells* cells,
                               const std::shared_ptr<CellEdgesProbe>& probe, Window& window, App& app) {
    AnyElement element = build_(row, cells, probe, window, app);
    platform::LayoutId id = element.request_layout(window, app);
    window.compute_layout(id, {width_, INFINITY}, {layout_origin_.x, layout_origin_.y + y});
    return element;
}

std::optional<RowCells> TableRows::cells_in_view(std::size_t r, float left, float right) const {
    if (!kept_->table || r >= kept_->table->rows.size()) return std::nullopt;
    const std::size_t count = kept_->table->rows[r].size();
    const auto found = kept_->cell_edges.find(count);
    if (found == kept_->cell_edges.end()) return std::nullopt;
    // The edges ascend, so two binary searches find the range. With edges 0, 100, 200, 300, `left`
    // 120 and `right` 190, cell 1 is the first to end past 120 and cell 2 the first to start at or
    // past 190, which gives [1, 2).
    const std::vector<float>& edges = found->second;
    // The first cell whose right lies past `left`, the first whose left lies at or past `right`.
    const std::size_t first = static_cast<std::size_t>(std::upper_bound(edges.begin() + 1, edges.end(), left) -
                                                       (edges.begin() + 1));
    // An inverted view such as `left` 250 and `right` 50 would give first 2 and last 1; the max
    // turns that into the empty range [2, 2).
    const std::size_t last = std::max(
        first, static_cast<std::size_t>(std::lower_bound(edges.begin(), edges.end() - 1, right) - edges.begin()));
    if (first == 0 && last == count) return std::nullopt;
    // The edges pointer leads into the kept map, whose entries do not move when others are added,
    // so it holds until that entry is removed.
    return RowCells{first, last, &edges, kept_->heights[r]};
}

// Stores one edge more than there are cells. A row at x 50 whose cells start at 50 and 150 and end
// at 250 gives 0, 100, 200; a row without cells gives the single edge 0. The row must already be
// laid out.
void TableRows::keep_edges(const CellEdgesProbe* probe, platform::LayoutId row, Window& window) {
    if (!probe) return;
    const float left = window.layout_bounds(row).left();
    std::vector<float> edges;
    edges.reserve(probe->cells.size() + 1);
    for (platform::LayoutId cell : probe->cells) edges.push_back(window.layout_bounds(cell).left() - left);
    edges.push_back(probe->cells.empty() ? 0 : window.layout_bounds(probe->cells.back()).right() - left);
    kept_->cell_edges[probe->cells.size()] = std::move(edges);
}

void TableRows::prepaint(Bounds bounds, Window& window, App& app) {
    offset_ = window.element_offset();
    width_ = bounds.size.width;
    // The bounds include the element offset, while build_at places rows before offsets, so it is
    // taken out here.
    layout_origin_ = {bounds.origin.x - offset_.x, bounds.origin.y - offset_.y};
    TableRowHeights& kept = *kept_;
    if (all_built_) {
        // Everything kept is replaced, so no height or edge from an earlier measure lingers beside
        // the new ones.
        kept.heights.clear();
        kept.cell_edges.clear();
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            rows_[r].prepaint(window, app);
            kept.heights.push_back(window.layout_bounds(rows_[r].layout_id()).size.height);
            if (r < probes_.size()) keep_edges(probes_[r].get(), rows_[r].layout_id(), window);
        }
        kept.width = width_;
        first_ = 0;
        return;
    }

    const std::size_t count = kept.heights.size();
    bool changed = false;
    // An empty width differs from every number, so heights without a width are measured here too.
    if (kept.width != width_) {
        // Another width: every row measured again, and the cells' edges; the
        // next frame lays the body out at the new height.
        const auto probes = kept.table ? cell_edge_probes(*kept.table) : std::vector<std::shared_ptr<CellEdgesProbe>>();
        kept.cell_edges.clear();
        float y = 0;
        // `y` runs over the new heights, so each row is laid out at its corrected place. These
        // elements serve only to measure and are dropped; the rows in view are built again below.
        for (std::size_t r = 0; r < count; ++r) {
            const auto& probe = r < probes.size() ? probes[r] : nullptr;
            AnyElement element = build_at(r, y, nullptr, probe, window, app);
            kept.heights[r] = window.layout_bounds(element.layout_id()).size.height;
            keep_edges(probe.get(), element.layout_id(), window);
            y += kept.heights[r];
        }
        kept.width = width_;
        changed = true;
        // The tops from request_layout rest on the old heights, and the search below would pick
        // the wrong rows with them.
        tops_.assign(count + 1, 0);
        y = 0;
        for (std::size_t r = 0; r < count; ++r) tops_[r + 1] = y += kept.heights[r];
    }

    // The rows reaching into the mask and the window, a pixel or two around
    // them for the edges.
    const Bounds shown = window.content_mask()
                             .intersect(Bounds{{0, 0}, window.viewport_size()})
                             .value_or(Bounds{bounds.origin, {0, 0}});
    // Distances from the body's top, to compare with tops_. If nothing shows, the empty box at the
    // body's origin gives -2 and 2, so a table with rows still builds its first.
    const float top = shown.top() - 2 - bounds.origin.y, bottom = shown.bottom() + 2 - bounds.origin.y;
    // Skips rows that end at or above `top`, then stops at the first that starts at or below
    // `bottom`. With tops 0, 20, 50, 75 and a view from 28 to 62, rows 1 and 2 are built.
    std::size_t first = 0;
    while (first < count && tops_[first + 1] <= top) ++first;
    std::size_t last = first;
    while (last < count && tops_[last] < bottom) ++last;
    first_ = first;
    rows_.clear();
    cells_.clear();
    // Of each row, the cells reaching into the mask.
    const float left = shown.left() - 2 - bounds.origin.x, right = shown.right() + 2 - bounds.origin.x;
    for (std::size_t r = first; r < last; ++r) {
        std::optional<RowCells> cells = cells_in_view(r, left, right);
        AnyElement element = build_at(r, tops_[r], cells ? &*cells : nullptr, nullptr, window, app);
        const float height = window.layout_bounds(element.layout_id()).size.height;
        // tops_ is left alone here, so the rows below keep their old places for this frame; the
        // next request_layout sums the corrected heights.
        if (height != kept.heights[r]) kept.heights[r] = height, changed = true;
        element.prepaint(window, app);
        rows_.push_back(std::move(element));
        // Pushed for every row, empty when the whole row was built, so that cells_ and rows_ stay
        // paired for paint.
        cells_.push_back(cells);
    }
    if (changed) window.refresh();
}

void TableRows::paint(Bounds, Window& window, App& app) {
    for (auto& row : rows_) row.paint(window, app);
    // With every row built, each has painted its own selection and nothing is left to settle.
    if (all_built_ || !kept_->table) return;

    // The rows and cells not built: their selections as painting them would leave them.
    const auto [selectable, gesture] = selection_painting(app);
    const std::size_t count = kept_->heights.size();
    const std::size_t last = first_ + rows_.size();
    if (gesture) {
        // Built, laid out and painted where they stand: they lie outside the
        // mask, so they add no pixels, only their selections.
        window.push_element_offset({offset_.x - window.element_offset().x, offset_.y - window.element_offset().y});
        // The element lives only for this call; what matters is the selection its painting leaves
        // behind.
        auto build_and_paint = [&](std::size_t r, const RowCells* cells) {
            AnyElement element = build_at(r, tops_[r], cells, nullptr, window, app);
            element.prepaint(window, app);
            element.paint(window, app);
        };
        for (std::size_t r = 0; r < count; ++r) {
            if (r < first_ || r >= last) {
                build_and_paint(r, nullptr);
                continue;
            }
            // A row built in part: the cells left out on either side, bare
            // so that nothing of the row is painted twice.
            const std::optional<RowCells>& built = cells_[r - first_];
            if (!built) continue;
            // There is one edge more than there are cells. For a row of 5 with [1, 3) built, the
            // loop paints [0, 1) and [3, 5); an empty side is skipped.
            const std::size_t cells = built->edges->size() - 1;
            for (auto [from, to] : {std::pair{std::size_t{0}, built->first}, std::pair{built->last, cells}}) {
                if (from >= to) continue;
                const RowCells part{from, to, built->edges, built->height, true};
                build_and_paint(r, &part);
            }
        }
        // Balances the push above, which brought the element offset back to its value at prepaint,
        // the one layout_origin_ was reckoned from.
        window.pop_element_offset();
        return;
    }
    // Without a gesture nothing needs building: the kept table shares its cells' states with the
    // one drawn, so clearing through it is enough.
    const Table& table = *kept_->table;
    for (std::size_t r = 0; r < count && r < table.rows.size(); ++r) {
        const TableRow& row = table.rows[r];
        if (r < first_ || r >= last) {
            for (const auto& cell : row) clear_painted_selection(cell.paragraph, selectable);
            continue;
        }
        const std::optional<RowCells>& built = cells_[r - first_];
        // No range means the whole row was built and painted. In a partly built row the painted
        // cells are passed over too, since clearing them would undo what painting just set.
        if (!built) continue;
        for (std::size_t c = 0; c < row.size(); ++c)
            if (c < built->first || c >= built->last) clear_painted_selection(row[c].paragraph, selectable);
    }
}

}  // namespace base
