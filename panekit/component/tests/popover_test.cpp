/*
 * Checks the look of popovers and focus rings as numbers, and a popover's behaviour under clicks.
 * The style tests compare shadow lists, style fields and drawn quads with values worked out from
 * the theme and the layout. The last test hosts a real popover, clicks its trigger open and shut
 * and reads the trigger's state from the accessibility data.
 */
#include "hosted_view.hpp"
#include "component/popover.hpp"
#include "component/styled.hpp"
#include "component/theme/theme.hpp"
#include "base/button_elements.hpp"
#include "platform/div.hpp"
#include "platform/test_app.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace popover_test {

using component_test::Host;

TEST(PopoverStyle, ShadowFactors) {
    const platform::Hsla c = platform::hsla(0.5f, 0.5f, 0.5f, 0.4f);
    struct Case {
        float factor;
        float outline_alpha, dark_alpha;
    };
    const Case cases[] = {{0, 0, 0}, {0.5f, 0.2f, 0.05f}, {1, 0.4f, 0.1f}, {2, 0.4f, 0.1f}, {-1, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.factor);
        auto s = styled::popover_shadow(c, k.factor);
        // Fatal, because the checks below index three shadows. The order matters too: the outline
        // comes first, then the dark shadow with offset 4, then the one with offset 2. At a factor
        // of 0 they are still present, with alpha 0.
        ASSERT_EQ(s.size(), 3u);
        EXPECT_FLOAT_EQ(s[0].color.a, k.outline_alpha);
        EXPECT_EQ(s[0].spread_radius, 1);
        EXPECT_EQ(s[0].blur_radius, 0);
        EXPECT_FLOAT_EQ(s[1].color.a, k.dark_alpha);
        EXPECT_EQ(s[1].offset, (platform::Point{0, 4}));
        EXPECT_EQ(s[1].blur_radius, 3);
        EXPECT_EQ(s[1].spread_radius, -1);
        EXPECT_FLOAT_EQ(s[2].color.a, k.dark_alpha);
        EXPECT_EQ(s[2].offset, (platform::Point{0, 2}));
        EXPECT_EQ(s[2].spread_radius, -2);
    }
}

TEST(PopoverStyle, FramedAndUnframedContentFrames) {
    platform::TestApp t;
    component::init(t.app);
    // The empty window is there to supply the Window argument; the frame is inspected through its
    // style and not drawn.
    auto window = t.open_window([](platform::Window&, platform::App&) -> platform::AnyElement { return platform::div(); });
    const auto& theme = component::Theme::global(t.app);
    struct Case {
        popup::Anchor anchor;
        bool framed;
    };
    // Anchor and frame change together: TopLeft with a frame expects its 0.25 rem gap above the
    // content, BottomRight without one expects it below.
    for (Case c : {Case{popup::Anchor::TopLeft, true}, Case{popup::Anchor::BottomRight, false}}) {
        SCOPED_TRACE(c.framed);
        platform::Div frame = component::Popover::render_popover_content(c.anchor, c.framed, *window, t.app);
        const platform::StyleRefinement& s = frame.style();
        EXPECT_EQ(s.flex_direction, platform::FlexDirection::column);
        if (c.framed) {
            EXPECT_EQ(s.background, platform::Background(theme.colors.popover_background));
            EXPECT_EQ(s.text.color, theme.colors.popover_foreground);
            EXPECT_EQ(s.box_shadows->size(), 3u);
            EXPECT_EQ(s.corner_radii, platform::Corners<float>::all(theme.radius));
            EXPECT_EQ(s.padding_left, platform::rems(0.75f));
            EXPECT_EQ(s.margin_top, platform::rems(0.25f));
            EXPECT_FALSE(s.margin_bottom);
        } else {
            // One expression for five optional fields: it fails as soon as one of them is set on
            // an unframed popover.
            EXPECT_FALSE(s.background || s.text.color || s.box_shadows || s.corner_radii || s.padding_left);
            EXPECT_EQ(s.margin_bottom, platform::rems(0.25f));
            EXPECT_FALSE(s.margin_top);
        }
    }
}

TEST(PopoverStyle, FocusRingSitsJustOutsideTheBorder) {
    struct Case {
        const char* name;
        std::function<platform::Div(platform::Div)> shape;
        platform::Bounds ring;
        platform::Corners<float> radii;
    };
    // The wrapper's padding puts the 100 × 40 box at (10, 10). A ring reaching 3 px further out
    // starts at 10 − 3 = 7 and measures 106 × 46, with or without a border. Its radii grow by the
    // same 3 px: 6 + 3 = 9 and 0 + 3 = 3.
    const Case cases[] = {
        {"borders top and bottom, radius 6",
         [](platform::Div d) {
             return std::move(d).rounded(6).style([](platform::StyleRefinement& s) { s.border_top = s.border_bottom = 1.0f; });
         },
         // Insets −4 from the padding edge put the band 3 px outside the 1 px border.
         platform::bounds(10 - 3, 10 - 3, 100 + 6, 40 + 6), platform::Corners<float>::all(9)},
        {"no border, no radius", [](platform::Div d) { return d; }, platform::bounds(7, 7, 106, 46),
         platform::Corners<float>::all(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::TestApp t;
        component::init(t.app);
        auto shape = c.shape;
        auto window = t.open_window(
            [&, shape](platform::Window& w, platform::App& a) -> platform::AnyElement {
                platform::Div box = shape(platform::div().id("box").w(platform::px(100)).h(platform::px(40)));
                return platform::AnyElement(
                    platform::div().p(platform::px(10)).child(component::ThemeStyled::focus_ring_style(std::move(box), w, a)));
            });
        t.run_until_parked();
        // The ring is recognised by a 3 px border on all four sides. The box itself has 1 px on
        // two sides or no border, so it cannot be taken for the ring.
        const platform::Quad* ring = nullptr;
        for (const auto* q : window->scene().all<platform::Quad>())
            if (q->border_widths == platform::Edges<float>::all(3)) ring = q;
        ASSERT_TRUE(ring);
        EXPECT_EQ(ring->bounds, c.ring);
        EXPECT_EQ(ring->corner_radii, c.radii);
        // The band uses the theme's ring colour at half opacity, whatever alpha the theme gives
        // it.
        platform::Hsla band = component::Theme::global(t.app).colors.ring;
        band.a = 0.5f;
        EXPECT_EQ(ring->border_color, band);
    }
}

// The caller marks the trigger as selected itself, so the popover must not clear that mark when it
// opens or when it closes again.
TEST(Popover, ASelectedTriggerStaysSelected) {
    platform::TestApp t;
    component::init(t.app);
    auto host = t.app.new_entity<Host>([&](platform::Context<Host>&) {
        return Host{[] {
            return component::Popover("menu")
                .trigger(base::Button("trigger").selected(true).child(platform::div().w(platform::px(40)).h(platform::px(20))))
                .content([](popover::PopoverState&, platform::Window&, platform::Context<popover::PopoverState>&) {
                    return platform::AnyElement(platform::div().id("inside").h(platform::px(10)));
                })
                .into_element();
        }};
    });
    auto window = t.open_window(host);
    t.run_until_parked();
    // Looks for the "selected" state in the accessibility data. A trigger without such data counts
    // as not selected.
    auto selected = [&] {
        auto a = window->accessibility_of("trigger");
        return a && std::find(a->states.begin(), a->states.end(), "selected") != a->states.end();
    };
    EXPECT_TRUE(selected());
    // The "inside" element has bounds only while the content is drawn, so this lookup tells open
    // from closed.
    EXPECT_FALSE(window->bounds_of("inside"));
    // Measured once, while closed. Both clicks use this point, so the trigger has to stay in place
    // when the content appears.
    auto b = window->bounds_of("trigger").value();
    window->simulate_click(b.center());
    EXPECT_TRUE(window->bounds_of("inside"));
    EXPECT_TRUE(selected());
    window->simulate_click(b.center());
    EXPECT_FALSE(window->bounds_of("inside"));
    EXPECT_TRUE(selected());
}

}  // namespace popover_test
