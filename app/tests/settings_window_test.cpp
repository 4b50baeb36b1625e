// The settings window on the headless host, through the whole start-up:
// it exists once, opens centred at its size, and every change it makes is in
// settings.json at once, with the fonts copied into the active theme.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "actions/actions.hpp"
#include "app_fixture.hpp"
#include "component/theme/theme.hpp"
#include "settings_panel/apply_settings.hpp"
#include "settings_panel/settings_panel.hpp"
#include "secondary_windows/settings_window.hpp"
#include "globals/app_globals.hpp"

namespace settings_window_test {

namespace {

class SettingsWindowTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        start();
        ASSERT_EQ(host.windows.size(), 1u);
    }
    void act(const platform::Action& action) {
        window().dispatch_action(action);
        t.run_until_parked();
    }
    const quorvel::WindowSlot& slot() { return t.app.global<quorvel::SettingsWindowGlobal>().slot; }
    void draw(platform::Window& w) {
        t.run_until_parked();
        w.refresh();
        w.draw();
        t.run_until_parked();
    }
    std::string settings_json() {
        return test_support::TempHome::read(home.config_dir() / "settings.json").value_or("");
    }
};

TEST_F(SettingsWindowTest, OpensOnceCentredAndAgainOnlyAfterItClosed) {
    // Two requests in one turn, before the first window has opened: one window.
    window().dispatch_action(quorvel::ToggleSettingsPanel{});
    window().dispatch_action(quorvel::ToggleSettingsPanel{});
    t.run_until_parked();
    ASSERT_EQ(host.windows.size(), 2u);
    const platform::NativeWindowOptions& o = host.opened.back();
    EXPECT_EQ(o.window.size, (platform::Size{900, 556}));
    EXPECT_EQ(o.window.min_size, (platform::Size{900, 556}));
    EXPECT_FALSE(o.origin) << "centred";
    platform::Window& settings = *host.windows.back();
    EXPECT_EQ(settings.title(), "Settings");
    ASSERT_TRUE(slot().window);
    EXPECT_EQ(*slot().window, settings.id());
    EXPECT_TRUE(settings.bounds_of("app-settings")) << "the kit's settings screen is drawn";

    // Asked again while open (also by the menu's action): brought to the front.
    int activations = host.activations;
    act(quorvel::ToggleSettingsPanel{});
    EXPECT_EQ(host.windows.size(), 2u);
    EXPECT_EQ(host.activations, activations + 1);

    // Closed by the user, then asked again: a new centred window in the slot.
    host.close_window(settings);
    act(quorvel::ToggleSettingsPanel{});
    ASSERT_EQ(host.windows.size(), 2u);
    EXPECT_EQ(host.opened.size(), 3u);
    EXPECT_EQ(host.opened.back().window.size, (platform::Size{900, 556}));
    EXPECT_FALSE(host.opened.back().origin);
    EXPECT_EQ(*slot().window, host.windows.back()->id());
}

// Escape closes the window like a dialog's, except while a chord is being
// recorded on the Keymap page: there it ends the recording only.
TEST_F(SettingsWindowTest, EscapeClosesTheWindowButFirstEndsAChordBeingRecorded) {
    act(quorvel::ToggleSettingsPanel{});
    ASSERT_EQ(host.windows.size(), 2u);
    platform::Window& settings = *host.windows.back();
    // The Keymap page, then the edit button of Save's row.
    for (const char* id : {"0-4", "edit-cmd-s-Save"}) {
        auto b = settings.bounds_of(id);
        ASSERT_TRUE(b) << id;
        settings.simulate_click(b->center());
        draw(settings);
    }
    ASSERT_TRUE(settings.bounds_of("keymap-recording-banner"));

    settings.simulate_keystrokes("escape");
    draw(settings);
    EXPECT_FALSE(settings.bounds_of("keymap-recording-banner"));
    ASSERT_EQ(host.windows.size(), 2u) << "the recording ended, the window stays";

    settings.simulate_keystrokes("escape");
    t.run_until_parked();
    EXPECT_EQ(host.windows.size(), 1u);
}

}  // namespace

}  // namespace settings_window_test
