// Long and wide tables drawn from kept row heights and cell edges: the first
// frame builds every row, later frames only the rows and, of a row, the cells
// in view. Each later frame is checked against one that built every cell: the
// same pixels, the same copied text and the same selections left in the rows
// and cells that were not built.
// Headless window, fake text system: 16 px text, 8 px a character, 20 px rows.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/copy.hpp"
#include "base/text/inline.hpp"
#include "base/text/render.hpp"
#include "platform/app.hpp"
#include "platform/raster.hpp"
#include "rich_text_scene.hpp"
#include "text/render/table_rows.hpp"

namespace rich_text_table_rows_test {

namespace {

using platform::AnyElement;
using platform::App;
using platform::Window;

constexpr int kRows = 200;

// Rows of different heights when cells wrap: plain words, inline code (drawn
// as an inline flow), bold, empty cells.
std::string long_table_html() {
    std::string html = "<table><tr><th>Name</th><th>Notes</th><th>Mark</th></tr>";
    for (int r = 1; r <= kRows; ++r) {
        std::string notes;
        if (r % 3 == 0) notes = "a <code>call()</code> and words after it";
        else
            for (int k = 0; k < r % 5; ++k) notes += "plain words that go on and on ";
        html += "<tr><td>row " + std::to_string(r) + "</td><td>" + notes + "</td><td>" +
                (r % 7 == 0 ? std::string() : "<b>x" + std::to_string(r) + "</b>") + "</td></tr>";
    }
    return html + "</table>";
}

// Paints its child inside a rich text view's frame, as the view does.
struct InView final : platform::Element {
    AnyElement child;
    std::shared_ptr<base::TextViewFrame> frame;
    InView(AnyElement c, std::shared_ptr<base::TextViewFrame> f) : child(std::move(c)), frame(std::move(f)) {}
    platform::LayoutId request_layout(Window& w, App& a) override { return child.request_layout(w, a); }
    void prepaint(platform::Bounds, Window& w, App& a) override { child.prepaint(w, a); }
    void paint(platform::Bounds, Window& w, App& a) override {
        if (frame) base::push_text_view(a, frame);
        child.paint(w, a);
        if (frame) base::pop_text_view(a);
    }
};

// Four rows of many columns, some cells bold, one row short of cells.
constexpr int kColumns = 400;
std::string wide_table_html() {
    std::string html = "<table>";
    for (int r = 0; r < 4; ++r) {
        html += "<tr>";
        for (int c = 0; c < (r == 2 ? kColumns / 2 : kColumns); ++c) {
            const std::string text = "r" + std::to_string(r) + "c" + std::to_string(c);
            html += (r == 0 ? "<th>" : "<td>") + (c % 9 == 4 ? "<b>" + text + "</b>" : text) + (r == 0 ? "</th>" : "</td>");
        }
        html += "</tr>";
    }
    return html + "</table>";
}

struct LongTable {
    platform::TestApp t;
    base::ParsedDocument document;
    base::NodeContext context;
    std::shared_ptr<base::TextViewFrame> frame;  // a fresh copy per frame
    std::optional<base::TextViewFrame> frame_template;
    std::unique_ptr<Window> window;

    LongTable(bool scroll, bool nowrap, float top, std::optional<base::TextViewFrame> in_view = std::nullopt,
              const std::string& html = long_table_html())
        : document(rich_text_scene::parse(html)), frame_template(std::move(in_view)) {
        if (scroll) context.style.table.overflow_x = platform::Overflow::scroll;
        if (nowrap) context.style.table_cell.text.white_space = platform::WhiteSpace::nowrap;
        window = t.open_window([this, top](Window& w, App& app) {
            auto render = base::render_root(document, context);
            platform::Div column = platform::div().w(platform::px(600)).flex_col().style(
                [top](platform::StyleRefinement& s) { s.margin_top = platform::px(top); });
            for (std::size_t i = 0; i < document.blocks->size(); ++i) column = std::move(column).child(render(i, w, app));
            frame = frame_template ? std::make_shared<base::TextViewFrame>(*frame_template) : nullptr;
            return AnyElement(InView(AnyElement(std::move(column)), frame));
        });
        t.run_until_parked();
    }
    void redraw() {
        window->refresh();
        t.run_until_parked();
    }
    platform::RasterImage pixels() {
        return platform::rasterize_scene(window->scene(), window->viewport_size(), &t.app.text_system());
    }
    const base::BlockNode& table() const { return (*document.blocks)[0]; }
    // The next frame builds every row again, as the first one did.
    void forget_heights() {
        auto& kept = window->element_state_at<std::shared_ptr<base::TableRowHeights>>(
            "-table-scroll-0-rows", [] { return std::make_shared<base::TableRowHeights>(); });
        ASSERT_TRUE(kept && kept->measured());
        kept->width.reset();
    }
    // Every state's selection, cell by cell.
    std::vector<std::optional<base::ByteRange>> selections() const {
        std::vector<std::optional<base::ByteRange>> out;
        for (const auto& row : table().get<base::Table>()->rows)
            for (const auto& cell : row) {
                for (const auto& run : cell.paragraph.children) out.push_back(run.state->selection());
                out.push_back(cell.paragraph.state->selection());
            }
        return out;
    }
};

// A frame that builds only what is in view leaves the selections a frame
// that builds everything leaves (every state selected before each frame).
void expect_selections_of_a_full_frame(LongTable& s, bool select_all) {
    rich_text_scene::select_all(s.table());
    s.forget_heights();
    s.redraw();  // everything built
    const auto full = s.selections();
    rich_text_scene::select_all(s.table());
    s.redraw();
    EXPECT_EQ(s.selections(), full);
    if (select_all) EXPECT_TRUE(full.back().has_value());  // the last cell, far out of view
}

struct Mode {
    const char* name;
    bool scroll;
    bool nowrap;
};
const Mode kModes[] = {{"proportional", false, false}, {"scroll", true, false}, {"scroll nowrap", true, true}};

TEST(RichTextTableRows, RowsInViewDrawTheSamePixelsAsEveryRow) {
    for (const Mode& mode : kModes) {
        for (float top : {0.0f, -1003.5f, -2600.25f}) {
            SCOPED_TRACE(std::string(mode.name) + " at " + std::to_string(top));
            LongTable s(mode.scroll, mode.nowrap, top);
            s.forget_heights();
            s.redraw();
            const std::string every_row = s.window->scene().text();
            ASSERT_NE(every_row.find("x" + std::to_string(kRows - 1)), std::string::npos);
            const auto full = s.pixels();
            s.redraw();
            EXPECT_LT(s.window->scene().text().size(), every_row.size() / 4);  // only the rows in view were built
            EXPECT_TRUE(s.pixels().pixels == full.pixels);
            if (!mode.scroll) continue;
            // Scrolled sideways: the rows follow the scroll as built ones do.
            s.window->simulate_scroll({200, 300}, platform::ScrollDelta{{-90, 0}, false});
            s.t.run_until_parked();
            const auto scrolled = s.pixels();
            s.forget_heights();
            s.redraw();
            ASSERT_NE(s.window->scene().text().find("x" + std::to_string(kRows - 1)), std::string::npos);
            EXPECT_TRUE(s.pixels().pixels == scrolled.pixels);
        }
    }
}

TEST(RichTextTableRows, ACopyOfTheWholeTableHoldsEveryRow) {
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        LongTable s(mode.scroll, mode.nowrap, 0);
        rich_text_scene::select_all(s.table());
        const std::string text = base::text_by_kind(s.table(), base::TextKind::SelectedText);
        const std::string source = base::text_by_kind(s.table(), base::TextKind::SelectedSource);
        s.redraw();
        ASSERT_EQ(s.window->scene().text().find("x" + std::to_string(kRows - 1)), std::string::npos);  // not built
        rich_text_scene::select_all(s.table());
        EXPECT_EQ(base::text_by_kind(s.table(), base::TextKind::SelectedText), text);
        EXPECT_EQ(base::text_by_kind(s.table(), base::TextKind::SelectedSource), source);
        for (int r = 1; r <= kRows; ++r)
            EXPECT_NE(text.find("row " + std::to_string(r) + " "), std::string::npos) << r;
        EXPECT_NE(source.find("| row " + std::to_string(kRows - 1) + " | plain words"), std::string::npos);
    }
}

TEST(RichTextTableRows, RowsNotBuiltKeepTheSelectionsPaintingWouldGive) {
    struct Case {
        const char* name;
        bool in_view;
        base::TextViewFrame frame;
    };
    std::vector<Case> cases;
    cases.push_back({"outside a view", false, {}});
    cases.push_back({"a view without a selection", true, {}});
    base::TextViewFrame not_selectable;
    not_selectable.selectable = false;
    cases.push_back({"a view that does not select", true, not_selectable});
    base::TextViewFrame all;
    all.select_all = true;
    cases.push_back({"select all", true, all});
    base::TextViewFrame dragged;  // from the second row to far below the window
    dragged.window_points = std::make_pair(platform::Point{30, 45}, platform::Point{120, 2500});
    cases.push_back({"a drag", true, dragged});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto frame = c.in_view ? std::optional<base::TextViewFrame>(c.frame) : std::nullopt;
        LongTable s(false, false, 0, frame);
        expect_selections_of_a_full_frame(s, c.frame.select_all);
    }
}

TEST(RichTextTableRows, CellsInViewDrawTheSamePixelsAsEveryCell) {
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        LongTable s(mode.scroll, mode.nowrap, 0, std::nullopt, wide_table_html());
        s.forget_heights();
        s.redraw();
        const std::string every_cell = s.window->scene().text();
        ASSERT_NE(every_cell.find("r3c" + std::to_string(kColumns - 1)), std::string::npos);
        const auto full = s.pixels();
        s.redraw();
        const std::string in_view = s.window->scene().text();
        EXPECT_LT(in_view.size(), every_cell.size() / 10);  // only the cells in view were built
        EXPECT_NE(in_view.find("r1c0"), std::string::npos);
        EXPECT_TRUE(s.pixels().pixels == full.pixels);
        if (!mode.scroll) continue;
        // Scrolled far sideways: the cells now in view are built, where a
        // frame of every cell draws them.
        for (float dx : {-2500.0f, -40.0f, 1300.0f}) {
            SCOPED_TRACE(dx);
            s.window->simulate_scroll({200, 30}, platform::ScrollDelta{{dx, 0}, false});
            s.t.run_until_parked();
            const std::string scrolled_text = s.window->scene().text();
            const auto scrolled = s.pixels();
            EXPECT_EQ(scrolled_text.find("r1c0 "), std::string::npos);
            s.forget_heights();
            s.redraw();
            EXPECT_TRUE(s.pixels().pixels == scrolled.pixels);
            s.redraw();
            EXPECT_EQ(s.window->scene().text(), scrolled_text);
        }
    }
}

TEST(RichTextTableRows, CellsNotBuiltKeepTheSelectionsPaintingWouldGive) {
    struct Case {
        const char* name;
        base::TextViewFrame frame;
    };
    std::vector<Case> cases;
    cases.push_back({"a view without a selection", {}});
    base::TextViewFrame all;
    all.select_all = true;
    cases.push_back({"select all", all});
    base::TextViewFrame dragged;  // from the first row's second cell to far right in the last row
    dragged.window_points = std::make_pair(platform::Point{120, 10}, platform::Point{9000, 70});
    cases.push_back({"a drag", dragged});
    for (const Mode& mode : kModes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(mode.name) + ", " + c.name);
            LongTable s(mode.scroll, mode.nowrap, 0, c.frame, wide_table_html());
            expect_selections_of_a_full_frame(s, c.frame.select_all);
        }
    }
    // A copy of the whole table holds every cell.
    LongTable s(false, false, 0, std::nullopt, wide_table_html());
    s.redraw();
    rich_text_scene::select_all(s.table());
    const std::string text = base::text_by_kind(s.table(), base::TextKind::SelectedText);
    for (const char* cell : {"r0c0", "r1c399", "r2c199", "r3c200", "r3c399"}) EXPECT_NE(text.find(cell), std::string::npos) << cell;
}

}  // namespace

}  // namespace rich_text_table_rows_test
