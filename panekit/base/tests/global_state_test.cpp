/*
 * Checks the state that the base widgets keep per app: popover tokens, focus traps, actions, key
 * bindings and the theme. Tests that need an app build their own `TestApp`, so globals set in one
 * do not show up in another. The startup test ties the parts together: it runs `base::init` twice
 * and looks at which globals survive and how the keymap grows.
 */
#include "base/actions.hpp"
#include "base/focus_trap.hpp"
#include "base/global_state.hpp"
#include "base/init.hpp"
#include "base/theme.hpp"
#include "platform/keymap.hpp"
#include "platform/test_app.hpp"
#include "platform/json.hpp"

#include <gtest/gtest.h>

namespace global_state_test {

using base::GlobalState;

TEST(GlobalState, DeferredPopoverTokens) {
    platform::TestApp t;
    GlobalState::init(t.app);
    EXPECT_FALSE(GlobalState::is_in_deferred_context(t.app));
    auto first = GlobalState::register_deferred_popover(t.app);
    auto second = GlobalState::register_deferred_popover(t.app);
    EXPECT_TRUE(GlobalState::is_in_deferred_context(t.app));
    // The caller's token is the only owner, because the global list holds weak references.
    // Releasing the token is therefore all it takes to close a popover's entry.
    first.reset();
    EXPECT_TRUE(GlobalState::is_in_deferred_context(t.app));  // the second still holds its token
    second.reset();
    EXPECT_FALSE(GlobalState::is_in_deferred_context(t.app));
    EXPECT_EQ(t.app.global<GlobalState>().deferred_popovers.size(), 2u);  // dead entries wait for the next opening

    // Registering `a` drops the two dead entries from above. Registering `c` then drops `a`, which
    // leaves `b` and `c` in the order they were opened.
    auto a = GlobalState::register_deferred_popover(t.app);
    auto b = GlobalState::register_deferred_popover(t.app);
    a.reset();
    auto c = GlobalState::register_deferred_popover(t.app);
    const auto& list = t.app.global<GlobalState>().deferred_popovers;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].lock(), b);
    EXPECT_EQ(list[1].lock(), c);

    GlobalState::suppress_text_selection(t.app);
    EXPECT_TRUE(t.app.global<GlobalState>().suppress_selection);
}

TEST(FocusTrap, LookupInRegistrationOrder) {
    platform::TestApp t;
    focus_trap::FocusTrapManager manager;
    // Accepts every handle, so a lookup that still finds nothing shows that the manager is empty.
    auto none = [](const platform::FocusHandle&) { return true; };
    EXPECT_FALSE(manager.active(none));
    auto outer = std::make_shared<platform::FocusHandle>(t.app);
    auto inner = std::make_shared<platform::FocusHandle>(t.app);
    // Keys chosen so that a hashed map would visit them the other way round often enough.
    for (int i = 0; i < 50; ++i) manager.register_trap("trap-" + std::to_string(i), std::make_shared<platform::FocusHandle>(t.app));
    // The manager does not keep handles alive, so the fifty before this are already dead and must
    // be passed over. The names sort against the registration order: a map sorted by key would
    // find "a-inner" first.
    manager.register_trap("z-outer", outer);
    manager.register_trap("a-inner", inner);
    // The ids are copied because `holds` is still called after `outer.reset()`, when reading the
    // id through `outer` would dereference a null pointer.
    platform::FocusId outer_id = outer->id(), inner_id = inner->id();
    auto holds = [&](const platform::FocusHandle& h) { return h.id() == outer_id || h.id() == inner_id; };
    ASSERT_TRUE(manager.active(holds));
    EXPECT_EQ(manager.active(holds)->id(), outer_id);  // the first registered wins, every time
    outer.reset();
    EXPECT_EQ(manager.active(holds)->id(), inner_id);  // a dropped container is skipped
    EXPECT_FALSE(manager.active([](const platform::FocusHandle&) { return false; }));
    // The assignment inside the call leaves `outer` owning the new handle; a bare temporary would
    // expire at the end of the statement and the lookup below would find nothing.
    manager.register_trap("a-inner", outer = std::make_shared<platform::FocusHandle>(t.app));  // re-pointed in place
    EXPECT_EQ(*manager.active([&](const platform::FocusHandle& h) { return h == *outer; }), *outer);
}

TEST(UiActions, NamesJsonAndEquality) {
    auto& reg = platform::ActionRegistry::instance();
    for (const char* name : {"ui::Cancel", "ui::SelectUp", "ui::SelectPageDown", "ui::SelectPrevColumn",
                             "number_input::Increment", "number_input::Decrement"}) {
        // The number 42 is a payload these actions have no use for; they carry no data, and
        // building them must succeed regardless.
        auto built = reg.build(name, platform::json::Value(42));
        ASSERT_TRUE(built) << name;
        EXPECT_EQ((*built)->name(), name);
    }
    // `Confirm` carries a flag, and building it by name is refused with an error even for a
    // well-formed JSON object.
    auto confirm = reg.build("ui::Confirm", platform::json::Value::object());
    ASSERT_FALSE(confirm);
    EXPECT_EQ(confirm.error().message(), "ui::Confirm cannot be built from JSON");
    EXPECT_FALSE(ui::Confirm(true).equals(ui::Confirm(false)));
    EXPECT_TRUE(ui::Confirm(true).equals(ui::Confirm(true)));
    EXPECT_TRUE(ui::Cancel{}.equals(ui::Cancel{}));
    // Two actions without data are equal only when their types match as well.
    EXPECT_FALSE(ui::Cancel{}.equals(ui::SelectUp{}));
}

namespace {

// The best binding's action for `keys` in `context`.
const platform::Action* resolve(platform::App& app, const char* keys, const char* context) {
    // Gives null when the keys or the context do not parse or when no binding matches, so callers
    // assert the result before using it. The pointer does not own the action; the binding does.
    auto strokes = platform::parse_keystrokes(keys);
    auto ctx = platform::KeyContext::parse(context);
    if (!strokes || !ctx) return nullptr;
    platform::KeyMatch m = app.keymap().match(*strokes, {*ctx});
    if (m.bindings.empty()) return nullptr;
    return m.bindings.front()->action.get();
}

}  // namespace

TEST(KitStartup, InstallsOnceAndBindsTheBaseWidgets) {
    platform::TestApp t;
    EXPECT_FALSE(t.app.has_global<base::Theme>());
    base::init(t.app);
    EXPECT_TRUE(t.app.has_global<base::Theme>());
    EXPECT_TRUE(t.app.has_global<GlobalState>());
    // Kept for the end of the test, where the second run must double it: 94 bindings become 188.
    std::size_t count = t.app.keymap().bindings().size();
    EXPECT_EQ(count, 26u + 66u + 2u);  // the base widgets, the text input (with the Linux editing keys) and the text view

    auto* up_number = resolve(t.app, "up", "NumberInput");
    ASSERT_TRUE(up_number);
    EXPECT_TRUE(up_number->equals(number_input::Increment{}));
    for (const char* ctx : {"Combobox", "Select", "Tree"}) {
        auto* up = resolve(t.app, "up", ctx);
        ASSERT_TRUE(up) << ctx;
        EXPECT_TRUE(up->equals(ui::SelectUp{})) << ctx;
    }
    // Both enter chords lead to the same action type, and only the flag tells them apart, so
    // comparing the type alone would miss a mix-up.
    auto* secondary = resolve(t.app, "secondary-enter", "Select");
    ASSERT_TRUE(secondary);
    EXPECT_TRUE(secondary->equals(ui::Confirm(true)));
    auto* plain = resolve(t.app, "enter", "Select");
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->equals(ui::Confirm(false)));
    auto* space = resolve(t.app, "space", "Popover");
    ASSERT_TRUE(space);
    EXPECT_TRUE(space->equals(ui::Confirm(false)));

    // A second run keeps theme and state, empties the trap map and binds again.
    base::Theme::global_mut(t.app).mode = base::ThemeMode::Dark;
    GlobalState::suppress_text_selection(t.app);
    // The handle stays owned for the rest of the test, so an empty manager after the second run
    // means the entry was removed and not merely that its handle had died.
    auto keep = std::make_shared<platform::FocusHandle>(t.app);
    t.app.default_global<focus_trap::FocusTrapManager>().register_trap("x", keep);
    base::init(t.app);
    EXPECT_EQ(base::Theme::global(t.app).mode, base::ThemeMode::Dark);
    EXPECT_TRUE(t.app.global<GlobalState>().suppress_selection);
    EXPECT_TRUE(t.app.global<focus_trap::FocusTrapManager>().empty());
    EXPECT_EQ(t.app.keymap().bindings().size(), 2 * count);
}

TEST(BaseTheme, DefaultsAndAccess) {
    platform::TestApp t;
    // This is a copy, so the changes made to `fresh` further down do not reach the app.
    base::Theme fresh = base::Theme::global(t.app);
    EXPECT_FALSE(t.app.has_global<base::Theme>());  // reading installs nothing
    EXPECT_EQ(*fresh.tokens.typography.font_family, ".SystemUIFont");
    EXPECT_EQ(*fresh.tokens.typography.mono_font_family, "Menlo");
    EXPECT_EQ(fresh.tokens.typography.code.size, 13);
    EXPECT_TRUE(fresh.tokens.shadows.sm.empty() && fresh.tokens.shadows.md.empty() && fresh.tokens.shadows.lg.empty());
    EXPECT_EQ(fresh.tokens.radius.full, 9999);
    EXPECT_EQ(fresh.tokens.spacing.xxl, 32);
    EXPECT_EQ(fresh.scrollbar_hide_delay, std::chrono::seconds(2));
    EXPECT_FALSE(fresh.scrollbar_thumb.idle.width);

    // #55a0fc: r 0.333, g 0.627, b 0.988 → hue (r − g)/d + 4 over 6, lightness (max + min)/2.
    const base::Hsla& sel = fresh.tokens.colors.selection;
    // Blue is the largest channel, hence the + 4 in the hue. With d 0.655 the hue is (-0.449 + 4)
    // / 6 = 0.592, the lightness 0.661 and the saturation 0.655 / 0.678 = 0.965. That divisor
    // applies to lightness above one half.
    float r = 0x55 / 255.0f, g = 0xa0 / 255.0f, b = 0xfc / 255.0f, d = b - r;
    EXPECT_NEAR(sel.h, ((r - g) / d + 4) / 6, 1e-4);
    EXPECT_NEAR(sel.l, (b + r) / 2, 1e-4);
    EXPECT_NEAR(sel.s, d / (2 - b - r), 1e-4);
    EXPECT_EQ(sel.a, 0.3f);

    // The handle colours fall back to border and ring.
    EXPECT_EQ(fresh.resize_handle(), fresh.tokens.colors.border);
    EXPECT_EQ(fresh.resize_handle_active(), fresh.tokens.colors.ring);
    fresh.resize_handle_color = base::Hsla{0.5f, 1, 0.5f, 1};
    EXPECT_EQ(fresh.resize_handle(), (base::Hsla{0.5f, 1, 0.5f, 1}));

    // Asking for write access is what installs the theme, in contrast to the read at the top. With
    // a first argument of 0 even the `full` radius becomes 0 instead of 9999.
    base::Theme::global_mut(t.app).tokens.radius = base::RadiusScale::from(0, 8);
    EXPECT_TRUE(t.app.has_global<base::Theme>());
    EXPECT_EQ(base::Theme::global(t.app).tokens.radius.full, 0);
    EXPECT_EQ(base::RadiusScale::from(6, 8), base::RadiusScale{});

    // Shadows are empty by default and appear only when built from a colour, here with a single
    // layer for `md`.
    base::ShadowTokens on = base::ShadowTokens::elevations(base::Hsla{0, 0, 0, 0.18f});
    ASSERT_EQ(on.md.size(), 1u);
    EXPECT_EQ(on.md[0].spread_radius, -2);
    EXPECT_EQ(on.lg[0].offset_y, 12);
}

}  // namespace global_state_test
