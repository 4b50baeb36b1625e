/*
 * Drives a dropdown menu through a test window: clicks on its trigger, keystrokes and outside
 * presses go in, and element bounds, build counts and the trigger's selected state come out. The
 * popover is constructed anew on every render, so what lasts between frames cannot live in it; the
 * tests count builder calls to show that an open menu is kept. Most use a probe trigger centred in
 * the window, and the last uses a real button. Input is followed by a settled frame before
 * geometry is read.
 */
#include "hosted_view.hpp"
#include "component/menu/dropdown_menu.hpp"
#include "platform/div.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace dropdown_menu_test {

using component::DropdownMenuPopover;
using component::PopupMenu;
using component::PopupMenuItem;

namespace {

// A trigger that records whether the popover drew it selected.
struct Probe {
    // Shared with the test because the probe itself is consumed by each render.
    std::shared_ptr<bool> shown_selected;
    bool on = false;
    // Works on an rvalue and returns it, so the popover can set the state on its way to drawing
    // the trigger.
    Probe selected(bool s) && {
        on = s;
        return std::move(*this);
    }
    platform::AnyElement into_element() && {
        *shown_selected = on;
        return platform::AnyElement(platform::div().id("trigger").w(platform::px(120)).h(platform::px(30)));
    }
};

struct Dropdown {
    // Held by shared pointer so that the render, builder and click closures all reach the same
    // counters.
    struct Shared {
        popup::Anchor anchor = popup::Anchor::TopLeft;
        int builds = 0;
        std::shared_ptr<bool> selected = std::make_shared<bool>(false);
        int chosen = 0;
    };
    // Must stay declared before the view: the view's initialiser captures it, and members are
    // initialised in declaration order.
    std::shared_ptr<Shared> s = std::make_shared<Shared>();
    component_test::HostedView view;

    explicit Dropdown(popup::Anchor anchor = popup::Anchor::TopLeft)
        : view([s = s]() -> platform::AnyElement {
              auto builder = [s](PopupMenu m, platform::Window&, PopupMenu::Context&) {
                  ++s->builds;
                  return std::move(m)
                      .item(PopupMenuItem::Item("Rename").on_click(
                          [s](const platform::ClickEvent&, platform::Window&, platform::App&) { ++s->chosen; }))
                      .item(PopupMenuItem::Item("Delete"));
              };
              // Rebuilt on every render under the same id, with the anchor read afresh each time.
              auto dropdown = DropdownMenuPopover(platform::ElementId("actions"), s->anchor, Probe{s->selected}, builder);
              // Centring leaves room for the menu on every side, so that it can hang above or
              // below without being pushed back.
              return platform::AnyElement(platform::div()
                                              .size_full()
                                              .flex_col()
                                              .items(platform::Align::center)
                                              .justify(platform::Justify::center)
                                              .child(std::move(dropdown).into_element()));
          }) {
        // The view already exists by now, so the requested anchor takes effect only with the frame
        // that settle() draws.
        s->anchor = anchor;
        settle();
    }
    platform::Window& window() { return *view.window; }
    // The refresh forces a new frame even when nothing was marked as changed.
    void settle() {
        view.window->refresh();
        view.t.run_until_parked();
    }
    void click_trigger() {
        const platform::Bounds b = view.at("trigger");
        window().simulate_click({b.left() + 10, b.top() + 10});
        settle();
    }
    // An element that was not drawn has no bounds, so this reflects the last frame.
    bool open() { return window().bounds_of("popup-menu").has_value(); }
};

}  // namespace

TEST(DropdownMenu, BuildsOncePerOpening) {
    Dropdown d;
    EXPECT_EQ(d.s->builds, 0);
    EXPECT_FALSE(*d.s->selected);
    d.click_trigger();
    ASSERT_TRUE(d.open());
    EXPECT_EQ(d.s->builds, 1);
    EXPECT_TRUE(*d.s->selected);
    // Two extra frames, one after a mouse move, would each raise the count if rendering rebuilt
    // the menu.
    d.settle();
    d.window().simulate_mouse_move({5, 5});
    d.settle();
    EXPECT_EQ(d.s->builds, 1);  // re-rendered while open: the same menu
    d.window().simulate_keystrokes("escape");
    EXPECT_FALSE(d.open());
    EXPECT_FALSE(*d.s->selected);
    d.click_trigger();
    EXPECT_TRUE(d.open());
    EXPECT_EQ(d.s->builds, 2);
}

TEST(DropdownMenu, ChoosingOrAnOutsidePressClosesIt) {
    Dropdown d;
    d.click_trigger();
    // The first Down selects the first row, Rename, which is the only item that counts its clicks.
    d.window().simulate_keystrokes("down enter");
    EXPECT_EQ(d.s->chosen, 1);
    EXPECT_FALSE(d.open());
    d.click_trigger();
    ASSERT_TRUE(d.open());
    // Near the window's corner, away from both the centred trigger and its menu.
    d.window().simulate_click({5, 5});
    d.settle();
    EXPECT_FALSE(d.open());
    EXPECT_FALSE(*d.s->selected);
}

TEST(DropdownMenu, HangsFromItsAnchorCorner) {
    struct Case {
        popup::Anchor anchor;
        bool below;
        bool right_aligned;
    };
    // Two opposite corners cover both directions on both axes.
    for (Case c : {Case{popup::Anchor::TopRight, true, true}, Case{popup::Anchor::BottomLeft, false, false}}) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        Dropdown d(c.anchor);
        d.click_trigger();
        const platform::Bounds trigger = d.view.at("trigger");
        const platform::Bounds menu = d.view.at("popup-menu");
        // A quarter of a rem, so 4 px at 16 px per rem. It separates the menu vertically only; the
        // side edges line up exactly.
        const float inset = 0.25f * d.window().rem_size();
        if (c.below)
            EXPECT_EQ(menu.top(), trigger.bottom() + inset);
        else
            EXPECT_EQ(menu.bottom(), trigger.top() - inset);
        if (c.right_aligned)
            EXPECT_EQ(menu.right(), trigger.right());
        else
            EXPECT_EQ(menu.left(), trigger.left());
    }
}

TEST(DropdownMenu, IdIsMadeFromTheGivenOne) {
    // A null builder will do because these popovers are never rendered, only asked for their id.
    const auto probe = [] { return Probe{std::make_shared<bool>(false)}; };
    EXPECT_EQ(DropdownMenuPopover(platform::ElementId(0), popup::Anchor::TopLeft, probe(), nullptr).id(),
              platform::ElementId("dropdown-menu:0"));
    EXPECT_EQ(DropdownMenuPopover(platform::ElementId("sort"), popup::Anchor::TopLeft, probe(), nullptr).id(),
              platform::ElementId("dropdown-menu:sort"));
}

TEST(DropdownMenu, FromAKitButton) {
    using component::Button;
    // Captured by reference by the render closure, so it is declared before the view and outlives
    // it.
    int builds = 0;
    component_test::HostedView v([&]() -> platform::AnyElement {
        platform::StyleRefinement wide;
        wide.width = platform::px(160);
        auto builder = [&builds](PopupMenu m, platform::Window&, PopupMenu::Context&) {
            ++builds;
            return std::move(m).item(PopupMenuItem::Item("Rename"));
        };
        auto dropdown = component::DropdownMenu::dropdown_menu_with_anchor(
            Button("sort").label("Sort").style(wide), popup::Anchor::TopLeft, builder);
        // Checked inside the render, before the element conversion consumes the dropdown.
        EXPECT_EQ(dropdown.id(), platform::ElementId("dropdown-menu:sort"));
        return platform::AnyElement(platform::div().p(platform::px(20)).child(std::move(dropdown).into_element()));
    });
    // The accessibility tree stands in for the look. The state must be listed exactly once, and a
    // missing node counts as not selected.
    auto selected = [&] {
        auto a11y = v.window->accessibility_of("sort");
        return a11y && std::count(a11y->states.begin(), a11y->states.end(), "selected") == 1;
    };
    EXPECT_EQ(v.at("sort").size.width, 160);  // the button keeps its own style
    EXPECT_FALSE(selected());
    v.window->simulate_click(v.at("sort").center());
    v.t.run_until_parked();
    ASSERT_TRUE(v.window->bounds_of("popup-menu"));
    EXPECT_TRUE(selected());  // the button looks selected while its menu is open
    EXPECT_EQ(builds, 1);
    EXPECT_GE(v.at("popup-menu").top(), v.at("sort").bottom());
    v.window->simulate_keystrokes("escape");
    v.t.run_until_parked();
    EXPECT_FALSE(v.window->bounds_of("popup-menu"));
    EXPECT_FALSE(selected());
}

}  // namespace dropdown_menu_test
