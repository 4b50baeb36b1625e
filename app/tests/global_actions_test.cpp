/*
 * Dispatches the app-wide actions on a test app and checks what each leaves behind: the flag in
 * the settings global, the saved settings file, the menus and the log. One table drives two
 * passes, the first with a writable settings file, the second with one that cannot be replaced.
 * The settings global is set before the handlers are registered, and the log is emptied before
 * each dispatch so that its counts belong to one action.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "actions/actions.hpp"
#include "app_fixture.hpp"
#include "menu/build_menus.hpp"
#include "org_core/settings.hpp"
#include "platform/app.hpp"
#include "platform/menu.hpp"
#include "globals/app_globals.hpp"
#include "startup/global_actions.hpp"

namespace global_actions_test {

namespace {

class GlobalActionsTest : public AppTest {
protected:
    const settings::AppSettings& current() { return t.app.global<quorvel::SettingsGlobal>().settings; }
};

TEST_F(GlobalActionsTest, SevenHandlers) {
    struct Case {
        std::shared_ptr<platform::Action> action;
        bool settings::AppSettings::*flag;  // null: no setting
        bool menus_follow;
        const char* log;  // expected log line (for a toggle: when the save fails)
    };
    using S = settings::AppSettings;
    const Case cases[] = {
        {std::make_shared<quorvel::ToggleFocusMode>(), &S::focus_mode, true, "Failed to save focus_mode setting: "},
        {std::make_shared<quorvel::ToggleLineNumbers>(), &S::line_numbers, true, "Failed to save setting: "},
        {std::make_shared<quorvel::ToggleAnimations>(), &S::animations, false, "Failed to save setting: "},
        {std::make_shared<quorvel::ToggleSyntaxHighlighting>(), &S::syntax_highlighting, true, "Failed to save setting: "},
        {std::make_shared<quorvel::About>(), nullptr, false, "No window host: the about window cannot open"},
        {std::make_shared<quorvel::ShareFeedback>(), nullptr, false, "No window host: the feedback window cannot open"},
        {std::make_shared<quorvel::CheckForUpdates>(), nullptr, false, "Update check not configured"},
    };
    for (bool read_only : {false, true}) {
        platform::TestApp t2;
        // Loaded before the file is blocked below, so the second pass starts from what the first
        // one saved. That is why the checks compare with the value before the dispatch and not
        // with defaults.
        t2.app.set_global(quorvel::SettingsGlobal{settings::AppSettings::load()});
        auto subs = quorvel::register_global_actions(t2.app);
        if (read_only) {
            // A settings.json that cannot be replaced.
            std::filesystem::remove_all(home.config_dir() / "settings.json");
            // The child x makes settings.json a folder that is not empty, so a file can be neither
            // written nor renamed onto it.
            std::filesystem::create_directories(home.config_dir() / "settings.json" / "x");
        }
        for (const Case& c : cases) {
            logs.clear();
            bool before = c.flag ? t2.app.global<quorvel::SettingsGlobal>().settings.*(c.flag) : false;
            EXPECT_TRUE(t2.app.dispatch_action(*c.action)) << c.action->name();
            t2.run_until_parked();
            const settings::AppSettings& now = t2.app.global<quorvel::SettingsGlobal>().settings;
            if (c.flag) {
                // The flag flips in memory even when the save fails; the failure shows as exactly
                // one error line.
                EXPECT_EQ(now.*(c.flag), !before) << c.action->name();
                if (!read_only) EXPECT_EQ(settings::AppSettings::load().*(c.flag), !before) << c.action->name();
                int errors = 0;
                for (const LogLine& l : logs)
                    if (l.level == platform::log::Level::Error) ++errors;
                EXPECT_EQ(errors, read_only ? 1 : 0) << c.action->name();
            }
            // Actions without a setting log their line in both passes, toggles are checked for
            // theirs when the save fails.
            if (!c.flag || read_only) EXPECT_EQ(count_logs(c.log), 1) << c.action->name();
            if (c.menus_follow)
                EXPECT_EQ(platform::app_menus(t2.app),
                          quorvel::build_menus(now.focus_mode, now.line_numbers, false, false, false, false, now.syntax_highlighting));
        }
    }
}

}  // namespace

}  // namespace global_actions_test
