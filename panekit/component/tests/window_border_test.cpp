/*
 * Checks the frame around a window: its resize zones, shadow, border colour and cursors. A pure
 * function that maps a pointer to an edge is tested with a table of points. The other tests open a
 * 200 by 100 window with given decorations and read back the scene, the element bounds, the cursor
 * and the recorded resize requests. With server-side decorations there is only a backdrop. With
 * client-side ones the tiling decides which zones exist and whether a shadow is drawn.
 */
#include "component/init.hpp"
#include "component/root.hpp"
#include "component/theme/theme.hpp"
#include "component/window_border.hpp"
#include "platform/div.hpp"
#include "platform/test_app.hpp"

#include <gtest/gtest.h>

namespace window_border_test {

using platform::Decorations;
using platform::ResizeEdge;
using platform::Tiling;

namespace {

// Fills the window without a background or shadow of its own, so what the tests find in the scene
// comes from the root around it.
struct Blank {
    platform::AnyElement render(platform::Window&, platform::Context<Blank>&) { return platform::div().size_full(); }
};

// Opens the window first and sets the decorations afterwards, then runs pending work so that the
// scene reflects them before a test reads it. A test that changes decorations, theme or activation
// later must run pending work again.
struct Fixture {
    platform::TestApp t;
    std::unique_ptr<platform::Window> window;

    explicit Fixture(Decorations decorations) {
        component::init(t.app);
        auto blank = t.app.new_entity<Blank>([&](platform::Context<Blank>&) { return Blank{}; });
        platform::WindowOptions options;
        // The expected bounds and pointer positions in the window tests are worked out from this
        // size.
        options.size = {200, 100};
        window = t.open_window(component::Root::window_root(blank), options);
        window->set_window_decorations(decorations);
        t.run_until_parked();
    }
    // The pointers lead into the current scene, so fetch them again after a redraw and do not keep
    // them.
    std::vector<const platform::Shadow*> shadows() const { return window->scene().all<platform::Shadow>(); }
    // The quad painted exactly over `b`, last first.
    const platform::Quad* quad_at(platform::Bounds b) const {
        auto quads = window->scene().all<platform::Quad>();
        // Several quads can share the same bounds. Searching backwards finds the one painted last,
        // which lies on top.
        for (auto it = quads.rbegin(); it != quads.rend(); ++it)
            if ((*it)->bounds == b) return *it;
        // Null when no quad has exactly these bounds; callers check before they dereference.
        return nullptr;
    }
};

// All the zone ids a window can have. Looking up the whole list lets a test also notice zones that
// should be absent.
const char* const kZones[] = {"resize-top",      "resize-bottom",    "resize-left",         "resize-right",
                              "resize-top-left", "resize-top-right", "resize-bottom-left", "resize-bottom-right"};

}  // namespace

TEST(WindowBorder, ResizeEdgeOfAPointer) {
    struct Case {
        const char* name;
        platform::Point pointer;
        Tiling tiling;
        float inset;
        std::optional<ResizeEdge> expected;
    };
    const Tiling none{};
    // The frame is 100 by 80 and zones reach 4 px to either side of an edge, so the bottom band
    // starts at y 76: 77 hits it and 75 does not. In the tiling braces the second flag is left and
    // the fourth is bottom, unlike the top, right, bottom, left order of the insets. Next to a
    // tiled edge a corner falls back to its other edge.
    const Case cases[] = {
        {"top-left corner, h outside", {-4, -4}, none, 0, ResizeEdge::top_left},
        {"just past the corner zone", {-4.5f, -4}, none, 0, std::nullopt},
        {"top-right corner, h outside", {104, -4}, none, 0, ResizeEdge::top_right},
        {"bottom-left corner, h outside", {-4, 84}, none, 0, ResizeEdge::bottom_left},
        {"bottom-right corner, h outside", {104, 84}, none, 0, ResizeEdge::bottom_right},
        {"centre", {50, 40}, none, 0, std::nullopt},
        {"above the bottom band", {50, 75}, none, 0, std::nullopt},
        {"mid left band", {2, 40}, none, 0, ResizeEdge::left},
        {"mid right band", {97, 40}, none, 0, ResizeEdge::right},
        {"top band", {50, 3}, none, 0, ResizeEdge::top},
        {"bottom band", {50, 77}, none, 0, ResizeEdge::bottom},
        {"left tiled: left band", {2, 40}, {false, true, false, false}, 0, std::nullopt},
        {"left tiled: top-left is top", {0, 0}, {false, true, false, false}, 0, ResizeEdge::top},
        {"bottom tiled: bottom band", {50, 78}, {false, false, false, true}, 0, std::nullopt},
        {"bottom tiled: bottom-left is left", {0, 80}, {false, false, false, true}, 0, ResizeEdge::left},
        {"fully tiled", {0, 0}, Tiling::tiled(), 0, std::nullopt},
        {"inset: corner zone", {6, 6}, none, 10, ResizeEdge::top_left},
        {"inset: the shadow room outside it", {5, 5}, none, 10, std::nullopt},
    };
    for (const Case& c : cases) {
        // A tiled edge has no shadow room, so its inset is 0. With an inset of 10 the frame's
        // corner sits at (10, 10) and its zone begins at 6: (6, 6) is a hit and (5, 5) is not.
        SCOPED_TRACE(c.name);
        platform::Edges<float> insets{c.tiling.top ? 0 : c.inset, c.tiling.right ? 0 : c.inset,
                                      c.tiling.bottom ? 0 : c.inset, c.tiling.left ? 0 : c.inset};
        EXPECT_EQ(window_border::resize_edge(insets, c.tiling, c.pointer, {100, 80}, 4), c.expected);
    }
}

TEST(WindowBorder, ServerSideIsTheBackdropWithTheBackground) {
    Fixture f(Decorations::server_side());
    auto backdrop = f.window->bounds_of("window-backdrop");
    ASSERT_TRUE(backdrop);
    EXPECT_EQ(*backdrop, platform::bounds(0, 0, 200, 100));
    const platform::Quad* q = f.quad_at(*backdrop);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->background, platform::Background(component::Theme::global(f.t.app).colors.background));
    EXPECT_TRUE(f.shadows().empty());
    // No inset is set at all here, unlike the client-side case, where it is set and equals 0.
    EXPECT_FALSE(f.window->client_inset());
    for (const char* z : kZones) EXPECT_FALSE(f.window->bounds_of(z)) << z;
    // This point would lie in the top-left corner zone under client-side decorations; here the
    // press must request nothing.
    f.window->simulate_mouse_down({1, 1});
    EXPECT_TRUE(f.window->resize_requests().empty());
}

TEST(WindowBorder, ClientSideZonesPerTiling) {
    struct Case {
        const char* name;
        Tiling tiling;
        std::vector<std::pair<const char*, platform::Bounds>> zones;
    };
    using platform::bounds;
    // Each band is 8 px thick, 4 px on either side of the window edge, and runs 4 px past both
    // ends: 200 + 8 is 208 and 100 + 8 is 108. Tiling the left edge removes its band and both its
    // corners but does not shorten the top and bottom bands.
    const Case cases[] = {
        {"untiled: eight zones straddling the window edges",
         {},
         {{"resize-top", bounds(-4, -4, 208, 8)},
          {"resize-bottom", bounds(-4, 96, 208, 8)},
          {"resize-left", bounds(-4, -4, 8, 108)},
          {"resize-right", bounds(196, -4, 8, 108)},
          {"resize-top-left", bounds(-4, -4, 8, 8)},
          {"resize-top-right", bounds(196, -4, 8, 8)},
          {"resize-bottom-left", bounds(-4, 96, 8, 8)},
          {"resize-bottom-right", bounds(196, 96, 8, 8)}}},
        {"left tiled: no left zone, no left corners",
         {false, true, false, false},
         {{"resize-top", bounds(-4, -4, 208, 8)},
          {"resize-bottom", bounds(-4, 96, 208, 8)},
          {"resize-right", bounds(196, -4, 8, 108)},
          {"resize-top-right", bounds(196, -4, 8, 8)},
          {"resize-bottom-right", bounds(196, 96, 8, 8)}}},
        {"fully tiled: none", Tiling::tiled(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(Decorations::client_side(c.tiling));
        std::size_t found = 0;
        for (const char* z : kZones) found += f.window->bounds_of(z).has_value();
        // The count and the lookups work together: the lookups prove that the listed zones are in
        // place, and the count proves that there are no others.
        EXPECT_EQ(found, c.zones.size());
        for (const auto& [id, b] : c.zones) EXPECT_EQ(f.window->bounds_of(id), b) << id;
        EXPECT_EQ(f.window->client_inset(), 0.0f);
    }
}

TEST(WindowBorder, ClientSideFrameAndShadowFollowModeAndActivation) {
    Fixture f(Decorations::client_side());
    // Reads the scene on each call, so the same lambda serves before and after the window is
    // deactivated.
    auto alphas = [&] {
        std::vector<float> out;
        for (const auto* s : f.shadows()) out.push_back(s->color.a);
        return out;
    };
    // Stops the test if a shadow is missing, since both are indexed below.
    ASSERT_EQ(f.shadows().size(), 2u);
    EXPECT_EQ(f.shadows()[0]->offset, (platform::Point{0, 2}));
    EXPECT_EQ(f.shadows()[0]->blur_radius, 10);
    EXPECT_EQ(f.shadows()[0]->spread_radius, -1);
    EXPECT_EQ(f.shadows()[1]->offset, (platform::Point{0, 1}));
    EXPECT_EQ(f.shadows()[1]->blur_radius, 3);
    EXPECT_EQ(alphas(), (std::vector<float>{0.18f, 0.18f}));
    f.window->deactivate();
    f.t.run_until_parked();
    // An inactive window keeps both shadows at 70% of their strength: 0.18 * 0.7 is 0.126.
    EXPECT_EQ(alphas(), (std::vector<float>{0.126f, 0.126f}));

    auto frame = [&] {
        const platform::Quad* q = f.quad_at(platform::bounds(0, 0, 200, 100));
        // The content box is the last quad over the whole window: its border is the frame.
        return q ? q->border_color.l : -1.0f;
    };
    // The window is still inactive here, so the two lightness checks differ only in the theme
    // mode: 0.8 in light and 0.2 in dark.
    EXPECT_FLOAT_EQ(frame(), 0.8f);
    component::Theme::change(theme::ThemeMode::dark, f.window.get(), f.t.app);
    f.t.run_until_parked();
    EXPECT_FLOAT_EQ(frame(), 0.2f);

    // Any tiled edge takes the shadow away.
    f.window->set_window_decorations(Decorations::client_side({true, false, false, false}));
    f.t.run_until_parked();
    EXPECT_TRUE(f.shadows().empty());
}

TEST(WindowBorder, APressStartsTheResizeOfItsEdge) {
    {
        Fixture f(Decorations::client_side());
        // x 199 lies in the right band, which spans 196 to 204, and y 50 is far from both corners.
        f.window->simulate_mouse_down({199, 50});
        f.window->simulate_mouse_down({100, 50});  // the middle: no edge
        f.window->simulate_mouse_down({1, 99});
        // The press in the middle leaves no entry. The one at (1, 99) lies in the left band, the
        // bottom band and their corner zone, and must give one corner request, not two edge
        // requests.
        EXPECT_EQ(f.window->resize_requests(), (std::vector<ResizeEdge>{ResizeEdge::right, ResizeEdge::bottom_left}));
    }
    {
        Fixture f(Decorations::client_side(Tiling::tiled()));
        // The same kind of press that started a resize above does nothing once all edges are
        // tiled.
        f.window->simulate_mouse_down({199, 50});
        f.window->simulate_mouse_down({0, 0});
        EXPECT_TRUE(f.window->resize_requests().empty());
    }
}

TEST(WindowBorder, ZonesShowTheirResizeCursors) {
    Fixture f(Decorations::client_side());
    using platform::CursorStyle;
    // (1, 1) is covered by the top band, the left band and the corner zone; the corner's diagonal
    // cursor must win.
    EXPECT_EQ(f.window->cursor_style_at({1, 1}), CursorStyle::resize_up_left_down_right);
    EXPECT_EQ(f.window->cursor_style_at({198, 1}), CursorStyle::resize_up_right_down_left);
    EXPECT_EQ(f.window->cursor_style_at({100, 1}), CursorStyle::resize_up_down);
    EXPECT_EQ(f.window->cursor_style_at({1, 50}), CursorStyle::resize_left_right);
    // Away from the zones the default arrow remains.
    EXPECT_EQ(f.window->cursor_style_at({100, 50}), CursorStyle::arrow);
}

}  // namespace window_border_test
