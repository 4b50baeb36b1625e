// The settings screen: the search filter and the indices it keeps, group
// entries that reveal their group once, a selection beyond the pages shown,
// "Reset All" and what it resets, and the wide-page row layout.

#include "component/setting/settings.hpp"

#include <gtest/gtest.h>

#include "base/text/list_state.hpp"
#include "platform/frame_settle.hpp"
#include "input_test_support.hpp"

#include <chrono>
#include <cmath>
#include <map>
#include <string>

namespace settings_screen_test {

namespace {

using component::NumberFieldOptions;
using component::SettingField;
using component::SettingFieldType;
using component::SettingGroup;
using component::SettingItem;
using component::SettingPage;
using component::Settings;
using component::SharedString;
using platform::App;

struct Screen {
    component_test::RootedWindow w;
    std::map<std::string, double> numbers{{"Font Size", 14}, {"Tab Width", 4}};
    std::map<std::string, bool> flags{{"Soft Wrap", true}, {"Autosave", true}, {"Experimental", false}, {"Hidden", false}};
    std::map<std::string, int> writes;

    SettingItem number(const std::string& title, double by_default) {
        return SettingItem(title, SettingField<double>(
                                      SettingFieldType::NumberInput(NumberFieldOptions{std::nullopt, 1, 72, 1}),
                                      [this, title](App&) { return numbers[title]; },
                                      [this, title](double v, App&) {
                                          numbers[title] = v;
                                          ++writes[title];
                                      })
                                      .default_value(by_default));
    }
    SettingItem flag(const std::string& title, bool by_default) {
        return SettingItem(title, SettingField<bool>(
                                      SettingFieldType::Switch(), [this, title](App&) { return flags[title]; },
                                      [this, title](bool v, App&) {
                                          flags[title] = v;
                                          ++writes[title];
                                      })
                                      .default_value(by_default));
    }
    std::vector<SettingPage> pages() {
        SettingGroup editor = SettingGroup().title("Editor").items(
            {flag("Soft Wrap", true), number("Font Size", 14), number("Tab Width", 4)});
        for (int i = 0; i < 8; ++i) editor = std::move(editor).item(flag("Extra " + std::to_string(i), false));
        return {
            SettingPage("General").groups({std::move(editor), SettingGroup().item(flag("Hidden", false)),
                                            SettingGroup().title("Files").item(flag("Autosave", true))}),
            SettingPage("Appearance").group(SettingGroup().title("Theme").item(flag("Dark", false))),
            SettingPage("Advanced").resettable(false).group(SettingGroup().item(flag("Experimental", false))),
            SettingPage("Empty"),
        };
    }

    Screen() {
        w.window->resize({900, 400});
        w.show([this](platform::Window&, App&) {
            return platform::AnyElement(
                platform::div().size_full().child(Settings("s").pages(pages()).into_element()));
        });
    }
    platform::Entity<component::SettingsState> state() { return Settings("s").state(*w.window, w.t.app); }
    void search(std::string_view q) {
        auto input = state().read(w.t.app).search_input;
        input.update(w.t.app, [&](component::SingleLineState& s, component::SingleLineState::Cx& cx) { s.set_value(q, cx); });
        redraw();
    }
    void redraw() {
        w.window->refresh();
        w.t.run_until_parked();
    }
    // After values changed from outside: a flipped switch glides to its place
    // and asks for frames until the clock, which only a test moves, passes the
    // glide's end. Draw the frame that starts it, then move the clock past it.
    void redraw_changed_values() {
        w.window->refresh();
        w.window->draw();
        w.t.advance_clock(std::chrono::seconds(1));
    }
    void click(const platform::ElementId& id) {
        w.window->simulate_click(w.at(id).center());
        w.t.advance_clock(std::chrono::seconds(1));  // past the scrollbar's and the controls' transitions
    }
    std::string sidebar_text() {
        std::string out;
        const platform::Bounds bar = w.at("settings-sidebar");
        const platform::Bounds search = w.at("header");
        for (const auto& item : w.window->scene().items())
            if (const auto* g = std::get_if<platform::GlyphRun>(&item.primitive);
                g && bar.contains(g->origin) && !search.contains(g->origin))
                out += g->text + "|";
        return out;
    }
    base::ListState list(std::size_t page) {
        return w.window->element_state_at<base::ListState>("s/list-state:" + std::to_string(page),
                                                           [] { return base::ListState(); });
    }
};

TEST(SettingsScreen, SearchKeepsItemIndicesAndOnlyMatchingPages) {
    Screen s;
    EXPECT_EQ(s.sidebar_text(), "General|Appearance|Advanced|");  // a page without groups is never shown
    s.search("TAB");
    EXPECT_EQ(s.sidebar_text(), "General|");
    EXPECT_TRUE(s.w.has("item-2"));
    EXPECT_FALSE(s.w.has("item-0"));
    EXPECT_FALSE(s.w.has("group-1"));
    s.search("nothing like it");
    EXPECT_EQ(s.sidebar_text(), "");
    EXPECT_FALSE(s.w.has("group-0"));
}

TEST(SettingsScreen, GroupEntryRevealsItsGroupOnce) {
    Screen s;
    s.click("0-0");  // opens the page's group list
    ASSERT_TRUE(s.w.has("0-0-0"));
    ASSERT_TRUE(s.w.has("0-0-1"));  // "Editor" and "Files"; the untitled group has no entry
    EXPECT_FALSE(s.w.has("0-0-2"));
    EXPECT_EQ(s.list(0).scroll_px(), 0);
    EXPECT_FALSE(s.w.has("group-2"));  // below the view: not built
    s.click("0-0-1");
    EXPECT_EQ(s.state().read(s.w.t.app).selected_group, std::optional<std::size_t>(2));
    EXPECT_FALSE(s.state().read(s.w.t.app).pending_scroll_group);
    EXPECT_GT(s.list(0).scroll_px(), 0);
    ASSERT_TRUE(s.w.has("group-2"));
    EXPECT_LE(s.w.at("group-2").bottom(), s.list(0).viewport_bounds().bottom());
    // Scrolled back by hand, it stays there.
    s.list(0).set_logical_scroll_top({0, 0});
    s.redraw();
    s.redraw();
    EXPECT_EQ(s.list(0).scroll_px(), 0);
}

TEST(SettingsScreen, ASearchThatLeavesOutThePageShownShowsTheFirstResult) {
    Screen s;
    s.click("0-2");  // Advanced
    EXPECT_EQ(s.state().read(s.w.t.app).selected_page, 2u);
    EXPECT_TRUE(s.w.has("group-0"));
    s.search("font");
    EXPECT_EQ(s.sidebar_text(), "General|");
    EXPECT_EQ(s.state().read(s.w.t.app).selected_page, 0u);
    EXPECT_TRUE(s.w.has("group-0"));
    EXPECT_TRUE(s.w.has("item-1"));  // Font Size, without a click
    s.search("nothing like it");
    EXPECT_FALSE(s.w.has("group-0"));
}

TEST(SettingsScreen, ResetAllIsShownWhileSomethingDiffersAndResetsWhatIsShown) {
    Screen s;
    EXPECT_FALSE(s.w.has("reset"));
    s.numbers["Font Size"] = 20;
    s.flags["Soft Wrap"] = false;
    s.redraw_changed_values();
    ASSERT_TRUE(s.w.has("reset"));

    s.search("font");
    s.click("reset");
    EXPECT_EQ(s.numbers["Font Size"], 14);
    EXPECT_FALSE(s.flags["Soft Wrap"]);  // not shown: left alone
    EXPECT_EQ(s.writes["Tab Width"], 0);

    s.search("");
    s.click("reset");
    EXPECT_TRUE(s.flags["Soft Wrap"]);
    EXPECT_EQ(s.writes["Tab Width"], 1);  // written even though it held its default
    EXPECT_EQ(s.writes["Autosave"], 1);
    EXPECT_FALSE(s.w.has("reset"));

    s.flags["Experimental"] = true;
    s.click("0-2");
    EXPECT_TRUE(s.w.has("group-0"));
    EXPECT_FALSE(s.w.has("reset"));  // the page says it is not resettable
}

// The rows follow the pane's width of the frame before. The frame that first
// shows the screen is drawn again before it is shown, so the narrow layout is
// never on screen, reported or pressed.
TEST(SettingsScreen, TheFirstFrameShownHasItsRowsSideBySide) {
    component_test::RootedWindow w;
    w.window->resize({900, 400});
    w.t.run_until_parked();
    bool on = true;
    w.panel.update(w.t.app, [&](component_test::Panel& p, platform::Context<component_test::Panel>& cx) {
        p.body = [&](platform::Window&, App&) {
            SettingItem item("Soft Wrap", SettingField<bool>(SettingFieldType::Switch(), [&](App&) { return on; },
                                                             [&](bool v, App&) { on = v; }));
            return platform::AnyElement(platform::div().size_full().child(
                Settings("s").pages({SettingPage("General").group(SettingGroup().item(std::move(item)))}).into_element()));
        };
        cx.notify();
    });
    ASSERT_TRUE(w.window->is_dirty());
    // One turn of the run loop.
    platform::draw_for_showing(*w.window);
    EXPECT_LT(w.at("field").top(), w.at("item-0").top() + 4);
    EXPECT_FALSE(platform::redraw_requested(*w.window));
}

TEST(SettingsScreen, RowsGoSideBySideAbove480Pixels) {
    Screen s;
    s.click("0-1");  // a page of one row, so "field" names one element
    auto pane_width = [&] { return s.w.at("group-0").size.width + 32; };  // the list is inset by 1 rem on each side
    auto side_by_side = [&] { return s.w.at("field").top() < s.w.at("item-0").top() + 4; };
    // The panes share a change of the window's width: step towards the width wanted.
    float window = 900;
    auto pane_at = [&](float wanted) {
        for (int k = 0; k < 8 && std::abs(pane_width() - wanted) > 0.005f; ++k) {
            window += wanted - pane_width();
            s.w.window->resize({window, 400});
            s.redraw();
        }
        return pane_width();
    };
    // Layout is in floats: step down onto the boundary itself.
    auto at_480 = [&] {
        pane_at(480);
        for (int k = 0; k < 8 && pane_width() > 480; ++k) {
            window -= 0.01f;
            s.w.window->resize({window, 400});
            s.redraw();
        }
        return pane_width();
    };
    ASSERT_NEAR(at_480(), 480, 0.02f);
    ASSERT_LE(pane_width(), 480);
    EXPECT_FALSE(side_by_side());
    ASSERT_NEAR(pane_at(481), 481, 0.01f);
    EXPECT_TRUE(side_by_side());
    ASSERT_LE(at_480(), 480);
    EXPECT_FALSE(side_by_side());
}

}  // namespace

}  // namespace settings_screen_test
