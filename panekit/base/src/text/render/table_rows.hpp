#pragma once
// The body of a table: its rows stacked as a block stacks them. A frame that
// has no kept heights for the table builds every row, lays them out with the
// rest of the tree and keeps their heights, their cells' edges and the width.
// Later frames lay out a box of the kept height and build only the rows
// reaching into the content mask, each laid out where the kept heights put
// it; of a row, only the cells reaching into the mask are built, each where
// the kept edges put it, so a long or a wide table costs what its visible
// cells cost. A row whose height turns out changed, or a new width, corrects
// the kept heights and asks for another frame.
//
// Rows and cells left unbuilt keep the texts an earlier build gave their
// states (a parsed table never changes, and the kept heights belong to this
// very table). Their selections are what painting them would make: cleared as
// an unselected text clears them, or, while the view has a selection gesture
// in force, computed by building and painting every row and cell too.

#include "base/text/render.hpp"
#include "platform/element.hpp"
#include "platform/window.hpp"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace base {

// Which cells of a row to build: all of them when absent, else the cells
// [first, last), each at its kept edges, in a row of the kept height; a bare
// row draws the cells alone, without the row's background and borders.
struct RowCells {
    std::size_t first = 0;
    std::size_t last = 0;
    const std::vector<float>* edges = nullptr;  // cell i spans edges[i]..edges[i + 1] from the row's left
    float height = 0;
    bool bare = false;
};

// Where the cells of a fully built row lie: their layout nodes, caught as the
// row is laid out.
struct CellEdgesProbe {
    std::vector<platform::LayoutId> cells;
};
// A probe for each row that is the first with its number of cells, null for the others.
std::vector<std::shared_ptr<CellEdgesProbe>> cell_edge_probes(const Table& table);
// Cell `index` of a row, its layout node told to the probe.
platform::AnyElement probed_cell(platform::AnyElement cell, std::shared_ptr<CellEdgesProbe> probe, std::size_t index);

// Builds row `r` of the table as the table renderer draws it: the cells
// `cells` names, or every cell (whose edges go to `probe` when one is given).
using TableRowBuilder =
    std::function<platform::AnyElement(std::size_t row, const RowCells* cells,
                                       const std::shared_ptr<CellEdgesProbe>& probe, platform::Window&, platform::App&)>;

// What row heights depend on besides the width: the window's text, the view's
// style and the monospace family of inline code.
struct TableRowsKey {
    std::string font_family;
    float font_size = 0;
    float font_weight = 0;
    int font_style = 0;
    float line_height = 0;
    int white_space = 0;
    float rem_size = 0;
    std::string mono_family;
    bool scroll = false;
    TextViewStyle style;
    bool operator==(const TableRowsKey&) const = default;
};
TableRowsKey table_rows_key(const NodeContext& context, bool scroll, platform::Window& window, platform::App& app);

// Kept between frames in window-keyed state under the table's key.
struct TableRowHeights {
    std::shared_ptr<const Table> table;  // the table measured: a copy sharing its states
    TableRowsKey key;
    std::optional<float> width;  // the width the heights belong to
    std::vector<float> heights;
    // Per number of cells in a row, the cells' edges from the row's left at
    // `width` (a cell's width depends only on its column and the row's cell
    // count, never on its text).
    std::map<std::size_t, std::vector<float>> cell_edges;

    // The same table (every cell holds the same state) drawn under the same key.
    bool holds(const Table& table, const TableRowsKey& key) const;
    bool measured() const { return width.has_value() && table && heights.size() == table->rows.size(); }
};

class TableRows final : public platform::Element {
public:
    // Every row built (the frame that measures them), the probes of the rows
    // whose cell edges are to be kept beside them (null for the others).
    TableRows(std::vector<platform::AnyElement> rows, std::vector<std::shared_ptr<CellEdgesProbe>> probes,
              std::shared_ptr<TableRowHeights> kept);
    // Rows built on demand from the kept heights.
    TableRows(TableRowBuilder build, std::shared_ptr<TableRowHeights> kept);

    platform::LayoutId request_layout(platform::Window& window, platform::App& app) override;
    void prepaint(platform::Bounds bounds, platform::Window& window, platform::App& app) override;
    void paint(platform::Bounds bounds, platform::Window& window, platform::App& app) override;

private:
    platform::AnyElement build_at(std::size_t row, float y, const RowCells* cells,
                                  const std::shared_ptr<CellEdgesProbe>& probe, platform::Window& window,
                                  platform::App& app);
    // The cells of row `r` reaching into [left, right) from the body's left;
    // nothing when that is all of them or their edges are not kept.
    std::optional<RowCells> cells_in_view(std::size_t r, float left, float right) const;
    // Keeps the edges of the cells of a laid out row that was probed.
    void keep_edges(const CellEdgesProbe* probe, platform::LayoutId row, platform::Window& window);

    std::shared_ptr<TableRowHeights> kept_;
    TableRowBuilder build_;
    bool all_built_ = false;
    std::vector<platform::AnyElement> rows_;  // all rows, or the built range
    std::vector<std::shared_ptr<CellEdgesProbe>> probes_;  // beside rows_ while all are built
    std::vector<std::optional<RowCells>> cells_;           // beside rows_: the cells built, when not all
    std::size_t first_ = 0;                   // the row rows_[0] holds
    std::vector<float> tops_;                 // per row, from the body's top
    platform::Point layout_origin_;           // the body's origin before element offsets
    platform::Point offset_;                  // the element offset in force at prepaint
    float width_ = 0;
};

}  // namespace base
