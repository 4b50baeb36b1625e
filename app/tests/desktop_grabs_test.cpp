// No default key of the program may be one the Linux desktops take for
// themselves: such a key never reaches the window.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "app_fixture.hpp"
#include "platform/keymap.hpp"
#include "test_support/desktop_key_grabs.hpp"

namespace desktop_grabs_test {

namespace {

using test_support::DesktopGrab;

bool takes(const DesktopGrab& g, const platform::Keystroke& k) {
    const platform::Modifiers& m = k.modifiers;
    return g.key == k.key && g.control == m.control && g.alt == m.alt && g.shift == m.shift &&
           g.super == m.platform && !m.function;
}

TEST(DesktopGrabs, ReadFromTheSchemasAndTheKdeTable) {
    auto gnome = test_support::gnome_default_grabs();
    ASSERT_TRUE(gnome) << gnome.error().message();
    auto has = [](const std::vector<DesktopGrab>& grabs, std::string_view written, bool control, bool alt,
                  bool shift, bool super, std::string_view key) {
        for (const DesktopGrab& g : grabs)
            if (g.written == written)
                return g.control == control && g.alt == alt && g.shift == shift && g.super == super && g.key == key;
        return false;
    };
    // The grabs the Mac's command key read as Super ran into.
    EXPECT_TRUE(has(*gnome, "<Super>v", false, false, false, true, "v"));
    EXPECT_TRUE(has(*gnome, "<Super>l", false, false, false, true, "l"));
    EXPECT_TRUE(has(*gnome, "<Super><Alt>Up", false, true, false, true, "up"));
    EXPECT_TRUE(has(*gnome, "<Control><Alt>Left", true, true, false, false, "left"));
    EXPECT_TRUE(has(*gnome, "<Super>Page_Up", false, false, false, true, "pageup"));
    EXPECT_TRUE(has(*gnome, "<Shift><Super>Above_Tab", false, false, true, true, "`"));
    EXPECT_TRUE(has(*gnome, "<Ctrl><Shift><Alt>R", true, true, true, false, "r"));
    const auto& kde = test_support::kde_default_grabs();
    EXPECT_TRUE(has(kde, "Meta+Ctrl+Left", true, false, false, true, "left"));
    EXPECT_TRUE(has(kde, "Meta+=", false, false, false, true, "="));
    EXPECT_TRUE(has(kde, "Ctrl+Alt+Shift+PgDown", true, true, true, false, "pagedown"));
}

TEST(DesktopGrabs, SchemasMissingIsAnError) {
    EXPECT_FALSE(test_support::gnome_default_grabs("/nonexistent-schema-folder"));
}

class DefaultKeysTest : public AppTest {};

// Every binding of every default table (the kit's, the text input's, the
// application's), each keystroke of a chord, against GNOME's and KDE Plasma's
// default grabs. The failure lists every clash.
TEST_F(DefaultKeysTest, NoneIsTakenByGnomeOrKdePlasma) {
    start();
    auto gnome = test_support::gnome_default_grabs();
    ASSERT_TRUE(gnome) << gnome.error().message();
    std::vector<DesktopGrab> grabs = *gnome;
    for (const DesktopGrab& g : test_support::kde_default_grabs()) grabs.push_back(g);
    ASSERT_FALSE(t.app.keymap().bindings().empty());
    std::vector<std::string> clashes;
    for (const platform::KeyBinding& b : t.app.keymap().bindings()) {
        if (b.is_disabled()) continue;
        for (const platform::Keystroke& k : b.keystrokes)
            for (const DesktopGrab& g : grabs)
                if (takes(g, k))
                    clashes.push_back(fmt::format("{} ({}) is taken by {} \"{}\"",
                                                  platform::keystrokes_to_string(b.keystrokes), b.action->name(),
                                                  g.origin, g.written));
    }
    std::string listed;
    for (const std::string& c : clashes) listed += c + "\n";
    EXPECT_TRUE(clashes.empty()) << listed;
}

}  // namespace

}  // namespace desktop_grabs_test
