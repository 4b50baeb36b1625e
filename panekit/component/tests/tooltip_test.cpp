#include "component/init.hpp"
#include "component/root.hpp"
#include "component/theme/theme.hpp"
#include "component/tooltip.hpp"
#include "base/input/actions.hpp"
#include "platform/div.hpp"
#include "platform/keymap.hpp"
#include "platform/test_app.hpp"

#include <gtest/gtest.h>

namespace tooltip_test {

using platform::div;
using platform::px;

namespace {

// Three tooltip anchors: two side by side in a row, one further down.
struct Toolbar {
    float scrolled = 0;  // every anchor drawn this much higher, as a list scrolled under the pointer
    bool with_cut = true;
    platform::AnyElement render(platform::Window&, platform::Context<Toolbar>&) {
        auto anchor = [this](const char* id, const char* tip, float x, float y) {
            platform::Div d = div().id(id).absolute().inset(px(y - scrolled), platform::auto_length(), platform::auto_length(), px(x))
                                  .w(px(40)).h(px(20));
            return component::managed_tooltip_with_placement(
                std::move(d), popup::Side::Bottom,
                component::Tooltip::text_builder(tip, std::make_shared<input::Copy>(), std::nullopt));
        };
        platform::Div bar = div().size_full();
        if (with_cut) bar = std::move(bar).child(anchor("cut", "Cut", 20, 20));
        return std::move(bar).child(anchor("copy", "Copy", 80, 24)).child(anchor("far", "Far", 20, 120));
    }
};

struct Fixture {
    platform::TestApp t;
    std::unique_ptr<platform::Window> window;
    std::optional<platform::Entity<Toolbar>> bar;
    explicit Fixture(bool with_root = true) {
        component::init(t.app);
        t.app.keymap().add(platform::KeyBinding::make("cmd-c", input::Copy{}).value());
        bar = t.app.new_entity<Toolbar>([](platform::Context<Toolbar>&) { return Toolbar{}; });
        window = with_root ? t.open_window(component::Root::window_root(*bar)) : t.open_window(*bar);
        t.run_until_parked();
    }
    bool shown() const { return window->bounds_of("tooltip-popup").has_value(); }
    std::optional<tooltip::TooltipTransition> transition() const {
        auto o = component::Root::tooltip_overlay(*window, t.app);
        if (!o) return std::nullopt;
        return o->read(t.app).transition();
    }
    void hover(const char* id) { window->simulate_mouse_move(window->bounds_of(id).value().center()); }
};

}  // namespace

// Any button: a right press opens the anchor's context menu, which the
// tooltip must not cover.
TEST(Tooltips, ShowAfterTheDelayAndHideOnPress) {
    for (platform::MouseButton button : {platform::MouseButton::left, platform::MouseButton::right}) {
        Fixture f;
        f.hover("cut");
        f.t.advance_clock(std::chrono::milliseconds(450));
        EXPECT_FALSE(f.shown());
        f.t.advance_clock(std::chrono::milliseconds(100));
        ASSERT_TRUE(f.shown());
        EXPECT_FALSE(f.transition()->switched);
        f.window->simulate_mouse_down(f.window->bounds_of("cut")->center(), button);
        EXPECT_FALSE(f.shown());  // at once, without the hide delay
    }
}

// A wheel scroll moves the anchor away from a pointer that does not move:
// its tooltip goes as if the pointer had left it.
TEST(Tooltips, AnAnchorScrolledAwayFromThePointerHidesItsTooltip) {
    Fixture f;
    f.hover("cut");
    f.t.advance_clock(std::chrono::milliseconds(600));
    ASSERT_TRUE(f.shown());
    f.bar->update(f.t.app, [](Toolbar& b, platform::Context<Toolbar>& cx) {
        b.scrolled = 5;  // still under the pointer
        cx.notify();
    });
    f.t.run_until_parked();
    f.window->draw();
    f.t.advance_clock(std::chrono::milliseconds(600));
    EXPECT_TRUE(f.shown());
    f.bar->update(f.t.app, [](Toolbar& b, platform::Context<Toolbar>& cx) {
        b.scrolled = 60;
        cx.notify();
    });
    f.t.run_until_parked();
    f.window->draw();
    f.t.advance_clock(std::chrono::milliseconds(600));
    f.window->draw();
    EXPECT_FALSE(f.shown());
}

// The anchor under the pointer is no longer drawn (its row was removed):
// its tooltip goes with it.
TEST(Tooltips, AnAnchorNoLongerDrawnTakesItsTooltip) {
    Fixture f;
    f.hover("cut");
    f.t.advance_clock(std::chrono::milliseconds(600));
    ASSERT_TRUE(f.shown());
    f.window->draw();
    EXPECT_TRUE(f.shown());
    f.bar->update(f.t.app, [](Toolbar& b, platform::Context<Toolbar>& cx) {
        b.with_cut = false;
        cx.notify();
    });
    f.t.run_until_parked();
    f.window->draw();
    f.t.run_until_parked();
    f.window->draw();
    EXPECT_FALSE(f.shown());
    // Another anchor still shows its own.
    f.hover("far");
    f.t.advance_clock(std::chrono::milliseconds(600));
    f.window->draw();
    EXPECT_TRUE(f.shown());
}

TEST(Tooltips, SwitchingAnchorsGlidesOnlyWithinARow) {
    Fixture f;
    f.hover("cut");
    f.t.advance_clock(std::chrono::milliseconds(600));
    ASSERT_TRUE(f.shown());
    f.hover("copy");  // tops 4 px apart: the same row
    auto t = f.transition();
    ASSERT_TRUE(t && t->switched);
    EXPECT_EQ(t->switched->first, f.window->bounds_of("cut").value());
    EXPECT_EQ(t->switched->second, f.window->bounds_of("copy").value());
    // The slide starts at the old anchor's centre: 60 px to the left.
    ASSERT_TRUE(f.shown());
    auto popup = f.window->bounds_of("tooltip-popup").value();
    f.t.advance_clock(std::chrono::milliseconds(300));
    auto settled = f.window->bounds_of("tooltip-popup").value();
    EXPECT_NEAR(popup.left() - settled.left(), -60, 1.0f);
    f.hover("far");  // 100 px lower: no animation
    ASSERT_TRUE(f.shown());
    auto far_frame = f.window->bounds_of("tooltip-popup").value();
    f.t.advance_clock(std::chrono::milliseconds(300));
    EXPECT_EQ(f.window->bounds_of("tooltip-popup").value(), far_frame);
}

TEST(Tooltips, NoRootNoTooltip) {
    Fixture f(false);
    f.hover("cut");
    f.t.advance_clock(std::chrono::milliseconds(600));
    EXPECT_FALSE(f.shown());
}

TEST(Tooltips, TheBoundKeysFollowTheTextMuted) {
    Fixture f;
    f.hover("cut");
    f.t.advance_clock(std::chrono::milliseconds(600));
    ASSERT_TRUE(f.shown());
    const auto& theme = component::Theme::global(f.t.app);
    std::string text, keys;
    for (const auto* run : f.window->scene().all<platform::GlyphRun>()) {
        if (run->color == theme.colors.muted_foreground)
            keys += run->text;
        else
            text += run->text;
    }
    EXPECT_EQ(text, "Cut");
    EXPECT_EQ(keys, "Ctrl+Alt+C");
    // Plain glyphs: no key cap behind them.
    for (const auto* q : f.window->scene().all<platform::Quad>())
        EXPECT_NE(q->background, platform::Background(theme.colors.muted_background));
}

}  // namespace tooltip_test
