// The kit's sidebar: widths and their animation in each collapse mode, the
// content dropped after an off-canvas collapse, the border side, row
// identifiers and their open flags, the caret and row clicks, disabled rows.

#include "component/sidebar/menu.hpp"
#include "component/sidebar/sidebar.hpp"
#include "component/theme/theme.hpp"

#include <gtest/gtest.h>

#include "input_test_support.hpp"

#include <algorithm>
#include <chrono>

namespace sidebar_test {

namespace {

using component::Sidebar;
using component::SidebarCollapsible;
using component::SidebarMenu;
using component::SidebarMenuItem;
using component::SidebarSide;
using platform::App;
using namespace std::chrono_literals;

struct Bar {
    component_test::RootedWindow w;
    SidebarCollapsible mode = SidebarCollapsible::IconOnly;
    SidebarSide side = SidebarSide::Left;
    bool collapsed = false;
    std::optional<platform::Length> width;
    int row_clicks = 0;
    int child_clicks = 0;
    bool open_on_click = false;
    bool toggle_on_click = false;
    bool disabled = false;

    Bar() { show(); }
    void show() {
        w.show([this](platform::Window&, App&) {
            auto row = SidebarMenuItem("Pages")
                           .icon(component::Icon::build(component::IconName::File))
                           .open_on_click(open_on_click)
                           .toggle_on_click(toggle_on_click)
                           .on_click([this](const platform::ClickEvent&, platform::Window&, App&) { ++row_clicks; })
                           .child(SidebarMenuItem("Child").on_click(
                               [this](const platform::ClickEvent&, platform::Window&, App&) { ++child_clicks; }));
            auto menu = SidebarMenu()
                            .child(std::move(row))
                            .child(SidebarMenuItem("Second").disabled(disabled).on_click(
                                [this](const platform::ClickEvent&, platform::Window&, App&) { ++row_clicks; }));
            platform::StyleRefinement style;
            if (width) style.width = *width;
            Sidebar bar = Sidebar("sb").collapsible(mode).side(side).collapsed(collapsed).style(style).item(std::move(menu));
            return platform::AnyElement(platform::div().flex_row().w(platform::px(600)).h(platform::px(400)).child(
                std::move(bar).into_element()));
        });
    }
    void redraw() {
        w.window->refresh();
        w.t.run_until_parked();
    }
    // A slide asks for frames until the clock passes its end, and only the test
    // moves the clock: while one runs, frames are drawn one at a time, each
    // after the clock moved (the body reads the fields above in every frame).
    void frame_after(std::chrono::milliseconds d) {
        w.t.dispatcher->advance_clock(d);
        w.t.dispatcher->run_until_parked();  // the hide task, once it is due
        w.window->draw();
    }
    float wrapper_width() { return w.at("sb-anim").size.width; }
    bool content_built() { return w.has("sb"); }
    // Near the top edge: an open row's box also holds its submenu.
    void click(const char* id) {
        const platform::Bounds b = w.at(id);
        w.window->simulate_click({b.center().x, b.top() + std::min(10.0f, b.size.height / 2)});
        w.t.advance_clock(1s);  // past the buttons' transitions
    }
};

TEST(Sidebar, IconOnlyCollapseAnimatesFrom255To48) {
    Bar b;
    EXPECT_FALSE(b.w.window->is_dirty());  // at rest it asks for no frame
    EXPECT_FLOAT_EQ(b.w.at("sb").size.width, 255);
    EXPECT_FLOAT_EQ(b.wrapper_width(), 255);
    b.collapsed = true;
    b.frame_after(0ms);
    b.frame_after(100ms);
    const float mid = b.wrapper_width();
    EXPECT_GT(mid, 48);
    EXPECT_LT(mid, 255);
    EXPECT_NEAR(mid, 255 - (255 - 48) * 0.5f, 1);  // the cubic ease is at one half at half time
    b.frame_after(110ms);
    EXPECT_FLOAT_EQ(b.wrapper_width(), 48);
    EXPECT_FLOAT_EQ(b.w.at("sb").size.width, 48);
    // Rows show their icon alone, centred, without the label.
    EXPECT_EQ(b.w.window->scene().text().find("Pages"), std::string::npos);
    const platform::Bounds row = b.w.at("0-0");
    const auto icons = b.w.icons_in(row);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_FALSE(b.w.has("0-0-0"));
}

TEST(Sidebar, OffcanvasDropsItsContentAfterTheSlideAndQuickToggleKeepsIt) {
    Bar b;
    b.mode = SidebarCollapsible::Offcanvas;
    b.show();
    b.collapsed = true;
    b.frame_after(0ms);
    b.frame_after(100ms);
    EXPECT_TRUE(b.content_built());
    EXPECT_LT(b.wrapper_width(), 255);
    b.frame_after(110ms);
    EXPECT_FLOAT_EQ(b.wrapper_width(), 0);
    EXPECT_FALSE(b.content_built());

    b.collapsed = false;
    b.frame_after(0ms);
    EXPECT_TRUE(b.content_built());
    b.frame_after(210ms);
    EXPECT_FLOAT_EQ(b.wrapper_width(), 255);

    // Collapsed and expanded again before the hide task runs: it finds a
    // newer generation and leaves the sidebar shown.
    b.collapsed = true;
    b.frame_after(0ms);
    b.frame_after(50ms);
    b.collapsed = false;
    b.frame_after(0ms);
    b.frame_after(300ms);
    EXPECT_TRUE(b.content_built());
    EXPECT_FLOAT_EQ(b.wrapper_width(), 255);
}

TEST(Sidebar, RelativeWidthIsNotAnimatedAndNeverIgnoresCollapse) {
    {
        Bar b;
        b.width = platform::percent(50);
        b.collapsed = true;
        b.show();
        EXPECT_FLOAT_EQ(b.w.at("sb").size.width, 48);  // at once
        EXPECT_FALSE(b.w.has("sb-anim"));
        b.mode = SidebarCollapsible::Offcanvas;
        b.show();
        EXPECT_FLOAT_EQ(b.wrapper_width(), 0);
        EXPECT_FALSE(b.content_built());
    }
    {
        Bar b;
        b.mode = SidebarCollapsible::Never;
        b.collapsed = true;
        b.show();
        b.w.t.advance_clock(300ms);
        EXPECT_FLOAT_EQ(b.w.at("sb").size.width, 255);
        EXPECT_NE(b.w.window->scene().text().find("Pages"), std::string::npos);
    }
}

TEST(Sidebar, BorderIsOnTheInnerEdge) {
    for (SidebarSide side : {SidebarSide::Left, SidebarSide::Right}) {
        Bar b;
        b.side = side;
        b.show();
        const platform::Bounds bar = b.w.at("sb");
        const platform::Hsla border = component::Theme::global(b.w.t.app).colors.sidebar_border;
        bool found = false;
        for (const auto& item : b.w.window->scene().items()) {
            const auto* q = std::get_if<platform::Quad>(&item.primitive);
            if (!q || q->bounds != bar || q->border_color != border) continue;
            found = true;
            EXPECT_EQ(q->border_widths.right, side == SidebarSide::Left ? 1 : 0);
            EXPECT_EQ(q->border_widths.left, side == SidebarSide::Left ? 0 : 1);
        }
        EXPECT_TRUE(found);
    }
}

TEST(Sidebar, CaretOpensWithoutTheRowHandlerAndRowsFollowTheirFlags) {
    Bar b;
    EXPECT_TRUE(b.w.has("0-0"));
    EXPECT_TRUE(b.w.has("0-1"));
    EXPECT_FALSE(b.w.has("0-0-0"));
    b.click("caret");
    EXPECT_EQ(b.row_clicks, 0);
    ASSERT_TRUE(b.w.has("0-0-0"));
    b.redraw();
    EXPECT_TRUE(b.w.has("0-0-0"));  // the open flag lives on under the row's id
    b.click("caret");
    EXPECT_FALSE(b.w.has("0-0-0"));

    // A plain row click runs the handler only.
    b.click("0-0");
    EXPECT_EQ(b.row_clicks, 1);
    EXPECT_FALSE(b.w.has("0-0-0"));
    b.toggle_on_click = true;
    b.show();
    b.click("0-0");
    EXPECT_TRUE(b.w.has("0-0-0"));
    b.click("0-0");
    EXPECT_FALSE(b.w.has("0-0-0"));
    EXPECT_EQ(b.row_clicks, 3);
    b.toggle_on_click = false;
    b.open_on_click = true;
    b.show();
    b.click("0-0");
    b.click("0-0");
    EXPECT_TRUE(b.w.has("0-0-0"));  // open on click only opens
    b.click("0-0-0");
    EXPECT_EQ(b.child_clicks, 1);
}

TEST(Sidebar, DisabledRowIsInertAndMuted) {
    Bar b;
    b.disabled = true;
    b.show();
    b.w.window->simulate_mouse_move(b.w.at("0-1").center());
    b.w.t.run_until_parked();
    b.click("0-1");
    EXPECT_EQ(b.row_clicks, 0);
    const auto& colors = component::Theme::global(b.w.t.app).colors;
    const platform::Hsla muted = colors.muted_foreground;
    const platform::Background hover(colors.sidebar_accent_background.opacity(0.8f));
    const platform::Bounds row = b.w.at("0-1");
    bool muted_label = false;
    for (const auto& item : b.w.window->scene().items()) {
        if (const auto* g = std::get_if<platform::GlyphRun>(&item.primitive); g && g->text == "Second")
            muted_label = g->color == muted;
        if (const auto* q = std::get_if<platform::Quad>(&item.primitive); q && row.contains(q->bounds.center()))
            EXPECT_FALSE(q->background == hover) << "a hover fill on a disabled row";
    }
    EXPECT_TRUE(muted_label);
}

}  // namespace

}  // namespace sidebar_test
