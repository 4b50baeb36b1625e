#pragma once
// The body of a table: its rows stacked as a block stacks them. A frame that
// has no kept heights for the table builds every row, lays them out with the
// rest of the tree and keeps their heights and width. Later frames lay out a
// box of the kept height and build only the rows reaching into the content
// mask, each laid out where the kept heights put it, so a long table costs
// what its visible rows cost. A row whose height turns out changed, or a new
// width, corrects the kept heights and asks for another frame.
//
// Rows left unbuilt keep the texts an earlier build gave their states (a
// parsed table never changes, and the kept heights belong to this very
// table). Their selections are what painting them would make: cleared as an
// unselected text clears them, or, while the view has a selection gesture in
// force, computed by building and painting those rows too.

#include "base/text/render.hpp"
#include "platform/element.hpp"
#include "platform/window.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace base {

// Builds row `r` of the table as the table renderer draws it.
using TableRowBuilder = std::function<platform::AnyElement(std::size_t row, platform::Window&, platform::App&)>;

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

    // The same table (every cell holds the same state) drawn under the same key.
    bool holds(const Table& table, const TableRowsKey& key) const;
    bool measured() const { return width.has_value() && table && heights.size() == table->rows.size(); }
};

class TableRows final : public platform::Element {
public:
    // Every row built (the frame that measures them).
    TableRows(std::vector<platform::AnyElement> rows, std::shared_ptr<TableRowHeights> kept);
    // Rows built on demand from the kept heights.
    TableRows(TableRowBuilder build, std::shared_ptr<TableRowHeights> kept);

    platform::LayoutId request_layout(platform::Window& window, platform::App& app) override;
    void prepaint(platform::Bounds bounds, platform::Window& window, platform::App& app) override;
    void paint(platform::Bounds bounds, platform::Window& window, platform::App& app) override;

private:
    platform::AnyElement build_at(std::size_t row, float y, platform::Window& window, platform::App& app);

    std::shared_ptr<TableRowHeights> kept_;
    TableRowBuilder build_;
    bool all_built_ = false;
    std::vector<platform::AnyElement> rows_;  // all rows, or the built range
    std::size_t first_ = 0;                   // the row rows_[0] holds
    std::vector<float> tops_;                 // per row, from the body's top
    platform::Point layout_origin_;           // the body's origin before element offsets
    platform::Point offset_;                  // the element offset in force at prepaint
    float width_ = 0;
};

}  // namespace base
