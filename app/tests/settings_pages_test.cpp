// The settings window's pages on the headless backend after a whole start-up:
// every item writes settings.json through its setter, the theme setters switch
// the active theme, the default-folder picker and its typed fallback, and the
// AI page's model list that never makes the page wait.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "app_fixture.hpp"
#include "component/setting/fields/dropdown.hpp"
#include "component/setting/fields/number.hpp"
#include "component/theme/registry.hpp"
#include "component/theme/theme.hpp"
#include "org_core/settings.hpp"
#include "org_core/state.hpp"
#include "platform/div.hpp"
#include "platform/services.hpp"
#include "platform/text_system.hpp"
#include "settings_panel/apply_settings.hpp"
#include "settings_panel/setting_fields.hpp"
#include "settings_panel/settings_panel.hpp"
#include "settings_panel/theme_setters.hpp"
#include "globals/app_globals.hpp"
#include "test_support/loopback_server.hpp"

namespace settings_pages_test {

namespace {

using component::SettingFieldType;
using component::SettingItem;
using component::SettingPage;
using quorvel::SettingsPanel;
using Kind = SettingFieldType::Kind;

// Each test starts the application, and most show a settings panel in a window of its own and
// compare three places: the pages the panel builds, settings.json on disk and the theme in use. A
// typical path takes pages() for a fresh list, find() for an item, a typed downcast of its field
// and set(), after which settings_json() reads the file back. Fake dialogs, a fake font list and a
// loopback server answer for the system. open_panel must come before pages(), because the panel
// does not exist until then.
class SettingsPagesTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        start();
    }

    // A window showing a new panel; the panel's first build has run unless `park` is false.
    void open_panel(bool park = true) {
        // The panel's constructor needs the window, and the window's root builder needs the panel.
        // The shared optional breaks that circle: the builder gets its own copy of the pointer and
        // draws an empty div until the panel has been put in.
        auto holder = panel_holder;
        platform::WindowOptions options;
        options.size = {900, 556};
        panel_window = t.open_window(
            [holder](platform::Window&, platform::App&) -> platform::AnyElement {
                return *holder ? platform::view(**holder) : platform::AnyElement(platform::div());
            },
            options);
        *panel_holder =
            t.app.new_entity<SettingsPanel>([&](SettingsPanel::Cx& cx) { return SettingsPanel(*panel_window, cx); });
        // The root may have been built as the empty div, so a refresh is asked for before the
        // queue runs. Without parking, work the panel has queued is still pending on return, which
        // the model list tests depend on.
        if (park) {
            panel_window->refresh();
            t.run_until_parked();
        }
    }
    const platform::Entity<SettingsPanel>& panel() { return **panel_holder; }
    // Builds the list anew at each call and returns it by value, so it shows the settings of that
    // moment.
    std::vector<SettingPage> pages() {
        return panel().update(
            t.app, [&](SettingsPanel& p, SettingsPanel::Cx& cx) { return p.setting_pages(*panel_window, cx); });
    }
    // The result points into ps, so ps must outlive it. With a temporary, as in find(pages(),
    // title)->field(), the pointer may be used until the end of that full expression and no
    // longer. A title that is not found gives null.
    static const SettingItem* find(const std::vector<SettingPage>& ps, const std::string& title) {
        for (const SettingPage& p : ps)
            for (const auto& g : p.group_list())
                for (const SettingItem& i : g.item_list())
                    if (i.is_field() && i.title().str() == title) return &i;
        return nullptr;
    }
    static const SettingPage* page(const std::vector<SettingPage>& ps, const std::string& title) {
        for (const SettingPage& p : ps)
            if (p.title().str() == title) return &p;
        return nullptr;
    }
    // settings.json as the program reads it: its comments allowed, what it
    // leaves out at its default.
    nlohmann::json settings_json() {
        // A missing or unparsable file gives a null value, on which at() throws and a comparison
        // with an expected value fails, so a lost file cannot pass unnoticed.
        auto text = test_support::TempHome::read(home.config_dir() / "settings.json");
        if (!text) return nlohmann::json();
        auto parsed = settings::parse_settings(*text);
        if (!parsed.ok()) return nlohmann::json();
        auto written = settings::serialize_settings(*parsed);
        // With exceptions turned off, a text that does not parse gives a discarded value instead
        // of a throw.
        return written.ok() ? nlohmann::json::parse(*written, nullptr, false) : nlohmann::json();
    }
    const settings::AppSettings& in_memory() { return t.app.global<quorvel::SettingsGlobal>().settings; }
    platform::FakeFileDialogs& dialogs() {
        // The cast is unchecked, so this may be called only while the service still is the fake; a
        // test that installs another dialog object must not use it.
        return static_cast<platform::FakeFileDialogs&>(*t.app.services().file_dialogs);
    }

    // Declared before panel_window, because members are destroyed in reverse order: the window
    // goes first, while the holder its root builder reads is still there.
    std::shared_ptr<std::optional<platform::Entity<SettingsPanel>>> panel_holder =
        std::make_shared<std::optional<platform::Entity<SettingsPanel>>>();
    std::unique_ptr<platform::Window> panel_window;
};

TEST_F(SettingsPagesTest, PagesInOrderWithIconsAndOnlyKeymapNotResettable) {
    open_panel();
    auto ps = pages();
    const std::vector<std::pair<std::string, std::string>> expected{
        {"General", "icons/settings.svg"},   {"Appearance", "icons/palette.svg"},     {"Editor", "icons/file.svg"},
        {"Graph View", "icons/network.svg"}, {"Keymap", "icons/square-terminal.svg"}, {"AI", "icons/sparkles.svg"},
        {"Export", "icons/file.svg"}};
    // The loop indexes expected by the page count, so a differing size has to end the test here.
    ASSERT_EQ(ps.size(), expected.size());
    for (std::size_t i = 0; i < ps.size(); ++i) {
        EXPECT_EQ(ps[i].title().str(), expected[i].first);
        ASSERT_TRUE(ps[i].page_icon());
        EXPECT_EQ(ps[i].page_icon()->icon_source().value(), expected[i].second);
        EXPECT_EQ(ps[i].is_resettable_page(), expected[i].first != "Keymap");
        EXPECT_TRUE(t.app.services().assets->load(expected[i].second)) << expected[i].second << " is embedded";
    }
}

// Each item set through its setter, then settings.json read back.
TEST_F(SettingsPagesTest, EveryItemWritesItsKeyAtOnce) {
    // One row of the table: the item is found by title, its field checked against kind and range,
    // then value is set and the JSON at pointer compared with stored. The alternative held in
    // value also picks the type the field is downcast to, so it has to be the field's own type.
    struct Case {
        const char* title;
        Kind kind;
        std::optional<component::NumberFieldOptions> range;
        bool has_default;
        std::variant<bool, double, std::string> value;
        const char* pointer;
        nlohmann::json stored;
    };
    using N = component::NumberFieldOptions;
    const std::optional<N> none;
    // Number ranges read precision, minimum, maximum and step. Where stored differs from value the
    // setting is a whole number and the fraction is cut off, not rounded: 80.9 becomes 80 and 45.7
    // becomes 45. Provider is the one row without a default value.
    const Case cases[] = {
        {"Animations", Kind::Switch, none, true, false, "/animations", false},
        {"Buffer Font Family", Kind::Dropdown, none, true, std::string("IBM Plex Mono"), "/buffer_font_family",
         "IBM Plex Mono"},
        {"Buffer Font Size", Kind::NumberInput, N{std::nullopt, 8, 72, 1}, true, 20.0, "/buffer_font_size", 20.0},
        {"UI Font Family", Kind::Dropdown, none, true, std::string("Inter"), "/ui_font_family", "Inter"},
        {"UI Font Size", Kind::NumberInput, N{std::nullopt, 8, 72, 1}, true, 18.0, "/ui_font_size", 18.0},
        {"Minibuffer Font Size", Kind::NumberInput, N{std::nullopt, 8, 72, 1}, true, 12.0, "/minibuffer_font_size",
         12.0},
        {"Line Numbers", Kind::Switch, none, true, true, "/line_numbers", true},
        {"Soft Wrap", Kind::Switch, none, true, false, "/soft_wrap", false},
        {"Focus Mode", Kind::Switch, none, true, true, "/focus_mode", true},
        {"Tags Column", Kind::NumberInput, N{std::nullopt, 0, 200, 1}, true, 80.9, "/tags_column", 80},
        {"Hide Emphasis Markers", Kind::Switch, none, true, true, "/hide_emphasis_markers", true},
        {"Syntax Highlighting", Kind::Switch, none, true, false, "/syntax_highlighting", false},
        {"Use Sub/Superscripts", Kind::Dropdown, none, true, std::string("CurlyOnly"), "/use_sub_superscripts",
         "CurlyOnly"},
        {"Node Base Radius", Kind::NumberInput, N{1, 1, 20, 0.5}, true, 7.5, "/graph_node_base_radius", 7.5},
        {"Size by Degree", Kind::NumberInput, N{1, 0, 5, 0.1}, true, 1.5, "/graph_node_size_by_degree", 1.5},
        {"Coloring Mode", Kind::Dropdown, none, true, std::string("community"), "/graph_coloring_mode", "community"},
        {"Link Width", Kind::NumberInput, N{1, 0.5, 5, 0.5}, true, 2.5, "/graph_link_width", 2.5},
        {"Show Parent Links", Kind::Switch, none, true, true, "/graph_show_parent_links", true},
        {"Show Arrows", Kind::Switch, none, true, true, "/graph_show_arrows", true},
        {"Label Font Size", Kind::NumberInput, N{std::nullopt, 6, 24, 1}, true, 12.0, "/graph_label_font_size", 12.0},
        {"Max Label Length", Kind::NumberInput, N{std::nullopt, 10, 100, 5}, true, 45.7, "/graph_label_max_chars", 45},
        {"Label Display", Kind::Dropdown, none, true, std::string("never"), "/graph_label_mode", "never"},
        {"Provider", Kind::Dropdown, none, false, std::string("ollama"), "/ai/provider", "ollama"},
        {"Ollama URL", Kind::Input, none, true, std::string("http://127.0.0.1:9"), "/ai/ollama_url",
         "http://127.0.0.1:9"},
        {"Model", Kind::Dropdown, none, true, std::string("llama3"), "/ai/ollama_model", "llama3"},
        {"Page Size", Kind::Dropdown, none, true, std::string("us-letter"), "/pdf_page_size", "us-letter"},
        {"Margins", Kind::NumberInput, N{1, 1, 10, 0.2}, true, 2.4, "/pdf_margin_cm", 2.4},
    };
    open_panel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Built again for each case because the case before has changed the settings. It also has
        // to stay alive for the rest of the body, since item and f refer into it.
        auto ps = pages();
        const SettingItem* item = find(ps, c.title);
        ASSERT_TRUE(item);
        const component::AnySettingField& f = *item->field();
        EXPECT_EQ(f.field_type().kind(), c.kind);
        if (c.range) {
            const N& o = f.field_type().number_options();
            EXPECT_EQ(o.precision, c.range->precision);
            EXPECT_DOUBLE_EQ(o.min, c.range->min);
            EXPECT_DOUBLE_EQ(o.max, c.range->max);
            EXPECT_DOUBLE_EQ(o.step, c.range->step);
        }
        // ASSERT_TRUE inside the lambda returns from the lambda alone. That is enough to keep a
        // null typed from being used; the comparison with the file below still runs and reports
        // the missing write.
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                const auto* typed = f.template downcast<T>();
                ASSERT_TRUE(typed);
                EXPECT_EQ(typed->default_value().has_value(), c.has_default);
                typed->set(v, t.app);
            },
            c.value);
        nlohmann::json stored = settings_json().at(nlohmann::json::json_pointer(c.pointer));
        // The tolerance admits a value that passed through single precision, where 2.4 comes back
        // as about 2.4000001. Whole numbers, booleans and strings have to match exactly.
        if (c.stored.is_number_float())
            EXPECT_NEAR(stored.get<double>(), c.stored.get<double>(), 1e-5);
        else
            EXPECT_EQ(stored, c.stored);
    }
    // Converting a negative number or NaN straight to an unsigned type is undefined in C++, so the
    // helper has to catch both before it cuts off the fraction.
    EXPECT_EQ(quorvel::truncate_to_unsigned(-3), 0u);
    EXPECT_EQ(quorvel::truncate_to_unsigned(std::nan("")), 0u);
}

TEST_F(SettingsPagesTest, NumberFieldsClampThroughTheKitsNumberField) {
    open_panel();
    struct Case {
        const char* title;
        const char* typed;
        const char* pointer;
        double stored;
    };
    for (const Case& c :
         {Case{"Tags Column", "250", "/tags_column", 200}, Case{"Margins", "0.5", "/pdf_margin_cm", 1.0}}) {
        SCOPED_TRACE(c.title);
        auto ps = pages();
        const auto* field = find(ps, c.title)->field()->downcast<double>();
        // on_commit turns the typed text, the current value and the options into the value to
        // write, if there is one. Here 250 is above the maximum of 200 and is stored as 200, and
        // 0.5 is below the minimum of 1 and is stored as 1.0.
        auto outcome = component::number::on_commit(c.typed, field->get(t.app), field->field_type().number_options());
        ASSERT_TRUE(outcome.write);
        field->set(*outcome.write, t.app);
        EXPECT_NEAR(settings_json().at(nlohmann::json::json_pointer(c.pointer)).get<double>(), c.stored, 1e-6);
    }
}

TEST_F(SettingsPagesTest, ResetAllOnAppearanceKeepsTheThemeNames) {
    open_panel();
    auto ps = pages();
    EXPECT_EQ(find(ps, "Mode")->field()->downcast<std::string>()->get(t.app), "light");
    EXPECT_EQ(find(ps, "Light Theme")->field()->downcast<std::string>()->get(t.app), "default-light");
    EXPECT_EQ(find(ps, "Dark Theme")->field()->downcast<std::string>()->get(t.app), "default-dark");
    // The field holds the theme's name, while the button shows the label of the choice with that
    // name.
    EXPECT_EQ(
        component::dropdown::button_label(find(ps, "Light Theme")->field()->field_type().choices(), "default-light"),
        "Default Light");
    // Moves the mode, both theme names and the fonts off their defaults, so the reset below has
    // something to do for each of them and a name that survives was really left alone.
    quorvel::change_settings(t.app, [](settings::AppSettings& s) {
        s.theme.mode = "dark";
        s.theme.light = "Paper";
        s.theme.dark = "Ink";
        s.buffer_font_family = "Menlo";
        s.buffer_font_size = 30;
        s.ui_font_family = "Inter";
        s.ui_font_size = 9;
        s.minibuffer_font_size = 20;
    });
    ps = pages();
    const SettingPage* appearance = page(ps, "Appearance");
    ASSERT_TRUE(appearance->any_resettable(t.app));
    appearance->reset_all(*panel_window, t.app);
    t.run_until_parked();
    // The expected values come from a default-constructed AppSettings, so a changed font default
    // needs no change here.
    const settings::AppSettings defaults;
    auto json = settings_json();
    EXPECT_EQ(json["theme"]["mode"], "light");
    EXPECT_EQ(json["theme"]["light"], "Paper");
    EXPECT_EQ(json["theme"]["dark"], "Ink");
    EXPECT_EQ(json["buffer_font_family"], defaults.buffer_font_family);
    EXPECT_EQ(json["ui_font_family"], defaults.ui_font_family);
    EXPECT_EQ(json["buffer_font_size"], defaults.buffer_font_size);
    EXPECT_EQ(json["ui_font_size"], defaults.ui_font_size);
    EXPECT_EQ(json["minibuffer_font_size"], defaults.minibuffer_font_size);
    // Paper and Ink still differ from the default names, yet the page has nothing left to reset:
    // the two theme names do not count as resettable.
    EXPECT_FALSE(page(pages(), "Appearance")->any_resettable(t.app));
}

TEST_F(SettingsPagesTest, OffMatchesNeitherSubSuperscriptChoiceUntilOneIsChosen) {
    quorvel::change_settings(t.app,
                             [](settings::AppSettings& s) { s.use_sub_superscripts = org_ops::SubSuperMode::Off; });
    open_panel();
    auto ps = pages();
    const auto* field = find(ps, "Use Sub/Superscripts")->field()->downcast<std::string>();
    EXPECT_EQ(field->get(t.app), "Off");
    // No choice carries the value Off, so button_label falls back to the value itself. The button
    // then shows the real state instead of a choice that is not in effect.
    EXPECT_EQ(component::dropdown::button_label(field->field_type().choices(), "Off"), "Off");
    field->set("All", t.app);
    EXPECT_EQ(settings_json()["use_sub_superscripts"], "All");
    // A text that names no mode is stored as Off, not refused, so it replaces the All written just
    // before.
    field->set("anything", t.app);
    EXPECT_EQ(settings_json()["use_sub_superscripts"], "Off");
}

TEST_F(SettingsPagesTest, TheSearchLeavesOutTheThreeCustomRows) {
    open_panel();
    auto ps = pages();
    // Counts the items left over all groups of the filtered page. An empty filter result means
    // that nothing matched and counts as 0.
    auto rows = [&](const char* title, std::string_view query) {
        auto filtered = component::filter_page(*page(ps, title), query, t.app);
        std::size_t n = 0;
        if (filtered)
            for (const auto& g : filtered->group_list()) n += g.item_list().size();
        return n;
    };
    // An empty query keeps all rows, custom ones included. The query "a" then drops one custom row
    // from each page: General goes from 2 to 1, Keymap from 1 to 0 and Export from 3 to 2.
    EXPECT_EQ(rows("General", ""), 2u);
    EXPECT_EQ(rows("Keymap", ""), 1u);
    EXPECT_EQ(rows("Export", ""), 3u);
    EXPECT_EQ(rows("General", "a"), 1u) << "only Animations";
    EXPECT_EQ(rows("Keymap", "a"), 0u);
    EXPECT_EQ(rows("Export", "a"), 2u) << "Page Size and Margins";
}

// ---- applying

// A configuration folder whose files cannot be written, even by root (which
// ignores the folder's mode): the file size limit makes every write fail.
class UnwritableConfig {
public:
    explicit UnwritableConfig(const std::filesystem::path& dir) : dir_(dir) {
        ::chmod(dir_.c_str(), 0555);
        getrlimit(RLIMIT_FSIZE, &saved_);
        // A write past the file size limit raises SIGXFSZ, whose default action ends the process.
        // With the signal ignored the write fails with an error that the program can report.
        old_handler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = saved_;
        // Lowers the soft limit alone. The hard limit keeps its old value, so the destructor may
        // raise the soft one again without privileges.
        tiny.rlim_cur = 1;
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    // The limit goes back before the signal handler. In the other order a write between the two
    // steps could meet the tiny limit with the default action in force and end the process.
    ~UnwritableConfig() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, old_handler_);
        ::chmod(dir_.c_str(), 0755);
    }

private:
    std::filesystem::path dir_;
    // Limit and handler belong to the whole process, so the values found at construction are kept
    // here and put back, whatever they were.
    rlimit saved_{};
    sighandler_t old_handler_{};
};

TEST_F(SettingsPagesTest, AFailedSaveStillAppliesTheFontsAndKeepsTheFile) {
    open_panel();
    // The field, kept alive past the pages it was found in.
    auto field = [&](const char* title) { return find(pages(), title)->field(); };
    field("Buffer Font Size")->downcast<double>()->set(22, t.app);
    EXPECT_EQ(settings_json()["buffer_font_size"], 22.0) << "in settings.json at once";
    EXPECT_EQ(component::Theme::global(t.app).mono_font_size, 22.0f);

    // Taken after the first, successful save, so the comparison below shows a failed save that had
    // cut the file short or written part of it.
    const std::string before = *test_support::TempHome::read(home.config_dir() / "settings.json");
    logs.clear();
    {
        // The limit hits all files the process writes, so the block holds this one set call and
        // ends before the checks.
        UnwritableConfig locked(home.config_dir());
        field("UI Font Size")->downcast<double>()->set(19, t.app);
    }
    EXPECT_EQ(component::Theme::global(t.app).font_size, 19.0f) << "applied although not saved";
    EXPECT_EQ(in_memory().ui_font_size, 19.0f);
    EXPECT_EQ(*test_support::TempHome::read(home.config_dir() / "settings.json"), before);
    int errors = 0;
    // Adds 1 for each line at error level. The logs were cleared before the failing save, so one
    // error and one matching message mean that the failure is reported once.
    for (const LogLine& l : logs) errors += l.level == platform::log::Level::Error;
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(count_logs("Failed to save settings: "), 1);

    // The buffer family reaches only the theme's monospace family.
    static_cast<platform::FakeTextSystem&>(t.app.text_system()).families = {"Sans", "Mono", "Menlo"};
    // A copy, not a reference: the next call changes the global theme, and a reference would
    // compare the theme with itself. Menlo is in the fake font list because a family that is not
    // installed would not reach the theme.
    const component::Theme before_theme = component::Theme::global(t.app);
    field("Buffer Font Family")->downcast<std::string>()->set("Menlo", t.app);
    const component::Theme& after = component::Theme::global(t.app);
    EXPECT_EQ(after.mono_font_family, "Menlo");
    EXPECT_EQ(after.font_family, before_theme.font_family);
    EXPECT_EQ(after.font_size, before_theme.font_size);
    EXPECT_EQ(after.mono_font_size, before_theme.mono_font_size);
    EXPECT_EQ(after.mode, before_theme.mode);
}

TEST_F(SettingsPagesTest, AFamilyThatIsNotInstalledIsMarkedAndTheEditorStaysMonospace) {
    static_cast<platform::FakeTextSystem&>(t.app.text_system()).families = {"Sans", "IBM Plex Mono", "Menlo", "Inter"};
    open_panel();
    // Maps each choice's value to its label. The strings are copied into the map because ps ends
    // with the lambda.
    auto labels = [&](const char* title) {
        std::map<std::string, std::string> out;
        const auto ps = pages();
        for (const auto& [value, label] : find(ps, title)->field()->field_type().choices())
            out[value.str()] = label.str();
        return out;
    };
    auto buffer = labels("Buffer Font Family");
    EXPECT_EQ(buffer["Menlo"], "Menlo");
    EXPECT_EQ(buffer["IBM Plex Mono"], "IBM Plex Mono");
    // The mark is part of the label alone. The value stays the plain family name, which is why the
    // lookup by "Fira Code" finds it.
    EXPECT_EQ(buffer["Fira Code"], "Fira Code (not installed)");
    EXPECT_EQ(buffer["Inconsolata"], "Inconsolata (not installed)");
    auto ui = labels("UI Font Family");
    EXPECT_EQ(ui["Inter"], "Inter");
    EXPECT_EQ(ui["Roboto"], "Roboto (not installed)");

    auto field = [&](const char* title) { return find(pages(), title)->field(); };
    struct Case {
        const char* chosen;
        const char* drawn;
    };
    // The order matters: Cascadia Code comes after Menlo, so falling back to IBM Plex Mono shows
    // that a missing family does not simply leave the previous one in place.
    const Case cases[] = {{"Fira Code", "IBM Plex Mono"}, {"Menlo", "Menlo"}, {"Cascadia Code", "IBM Plex Mono"}};
    for (const Case& c : cases) {
        field("Buffer Font Family")->downcast<std::string>()->set(c.chosen, t.app);
        EXPECT_EQ(component::Theme::global(t.app).mono_font_family, c.drawn) << c.chosen;
        EXPECT_EQ(settings_json()["buffer_font_family"], c.chosen) << "settings.json keeps the name written";
    }
}

// ---- theme setters

// The settings window draws the change at once, not at the next pointer move.
TEST_F(SettingsPagesTest, AThemeOrFontChangeRepaintsTheSettingsWindow) {
    open_panel();
    // Draws, lets two seconds pass for whatever waits on the clock, and draws again. Each change
    // below has to start from a clean window, or is_dirty would prove nothing about the change.
    auto settled = [&] {
        panel_window->draw();
        t.advance_clock(std::chrono::seconds(2));
        panel_window->draw();
        return !panel_window->is_dirty();
    };
    ASSERT_TRUE(settled());
    quorvel::set_theme_mode("dark", t.app);
    EXPECT_TRUE(panel_window->is_dirty()) << "theme mode";
    ASSERT_TRUE(settled());
    find(pages(), "Buffer Font Size")->field()->downcast<double>()->set(20, t.app);
    EXPECT_TRUE(panel_window->is_dirty()) << "font size";
}

// The Mode dropdown shows the mode the window is in: the stored one while
// it holds, the one the View menu's theme toggle switched to otherwise.
TEST_F(SettingsPagesTest, TheModeShownIsTheModeInEffect) {
    using component::ThemeMode;
    struct Case {
        std::string stored;
        ThemeMode active;
        bool system_dark;
        std::string shown;
    };
    // The stored mode is shown while it agrees with the active theme. With "system" stored and a
    // dark system, an active light theme no longer follows the system and shows as "light"; the
    // same theme on a light system shows as "system". A stored text that is no mode gives way to
    // the active one.
    for (const Case& c : std::vector<Case>{{"dark", ThemeMode::dark, false, "dark"},
                                           {"dark", ThemeMode::light, true, "light"},
                                           {"light", ThemeMode::dark, false, "dark"},
                                           {"system", ThemeMode::dark, true, "system"},
                                           {"system", ThemeMode::light, false, "system"},
                                           {"system", ThemeMode::light, true, "light"},
                                           {"nonsense", ThemeMode::dark, false, "dark"}})
        EXPECT_EQ(quorvel::mode_in_effect(c.stored, c.active, c.system_dark), c.shown) << c.stored;
    open_panel();
    quorvel::set_theme_mode("dark", t.app);
    // Goes to the theme directly, past the settings setter, so the dropdown has to look at the
    // active theme to show "light".
    component::Theme::change(ThemeMode::light, nullptr, t.app);  // as the View menu's toggle does
    EXPECT_EQ(find(pages(), "Mode")->field()->downcast<std::string>()->get(t.app), "light");
}

TEST_F(SettingsPagesTest, SystemModeFollowsTheAppearanceAndAHiddenModesThemeWaits) {
    // Paper has to be registered before set_light_theme can find it. Nowhere is left out on
    // purpose for the unknown name at the end.
    theme::ThemeRegistry::global_mut(t.app, [](theme::ThemeRegistry& r) {
        (void)r.load_themes_from_str(R"({"themes": [{"name": "Paper", "mode": "light"}]})");
    });
    t.app.services().preferences.dark_appearance = true;
    quorvel::set_theme_mode("system", t.app);
    EXPECT_EQ(component::Theme::global(t.app).mode, component::ThemeMode::dark);
    EXPECT_EQ(settings_json()["theme"]["mode"], "system");
    // The mode is also kept in the application state, apart from settings.json, and the two have
    // to agree.
    EXPECT_EQ(settings::AppState::load_theme_mode(), "system");

    quorvel::set_light_theme("Paper", t.app);
    const component::Theme& theme = component::Theme::global(t.app);
    EXPECT_EQ(settings_json()["theme"]["light"], "Paper");
    // The light slot is filled at once although the dark theme is on screen, so a later switch to
    // light finds Paper waiting.
    EXPECT_EQ(theme.light_theme->name, "Paper");
    EXPECT_EQ(theme.mode, component::ThemeMode::dark) << "the dark theme stays shown";

    t.app.services().preferences.dark_appearance = false;
    // The test changes the preference flag by itself; setting the same mode again makes the theme
    // look at the new flag.
    quorvel::set_theme_mode("system", t.app);
    EXPECT_EQ(component::Theme::global(t.app).mode, component::ThemeMode::light) << "light when not dark";
    quorvel::set_dark_theme("Nowhere", t.app);
    // The name is written although no theme has it, while the theme keeps the dark slot it had.
    EXPECT_EQ(settings_json()["theme"]["dark"], "Nowhere");
    EXPECT_EQ(component::Theme::global(t.app).dark_theme->name, "default-dark") << "an unknown name changes nothing";
}

// ---- the default folder

TEST_F(SettingsPagesTest, TheFolderPickerStoresTheChosenFolder) {
    open_panel();
    EXPECT_TRUE(panel_window->scene().text().find("~/Documents/") != std::string::npos) << "shown as stored";
    // Each prompt takes one queued answer. The second click below finds the queue empty, which the
    // fake reports as a cancelled dialog.
    dialogs().open_answers.push_back(std::vector<std::string>{"/srv/notes"});
    // The bounds are looked up once and used for all three clicks, so the button has to stay in
    // place when the folder text beside it changes.
    auto b = panel_window->bounds_of("change_default_dir");
    ASSERT_TRUE(b);
    panel_window->simulate_click(b->center());
    t.run_until_parked();
    ASSERT_EQ(dialogs().open_requests.size(), 1u);
    EXPECT_TRUE(dialogs().open_requests[0].directories);
    EXPECT_FALSE(dialogs().open_requests[0].files);
    EXPECT_FALSE(dialogs().open_requests[0].multiple);
    EXPECT_EQ(settings_json()["default_save_directory"], "/srv/notes");
    EXPECT_TRUE(panel_window->scene().text().find("/srv/notes") != std::string::npos);

    // Cancelled: nothing changes.
    panel_window->simulate_click(b->center());
    t.run_until_parked();
    EXPECT_EQ(settings_json()["default_save_directory"], "/srv/notes");

    // A name that is not UTF-8 cannot be stored as it is: the stored folder
    // stays and the row says why.
    dialogs().open_answers.push_back(std::vector<std::string>{"/srv/n\xffotes"});
    // The byte 0xFF occurs in no valid UTF-8 text, so JSON could not hold this name unchanged.
    panel_window->simulate_click(b->center());
    t.run_until_parked();
    EXPECT_EQ(settings_json()["default_save_directory"], "/srv/notes");
    ASSERT_TRUE(panel().read(t.app).folder_error());
    // rfind with position 0 tests for a prefix. The check stops before the invalid byte and leaves
    // open how the message shows it.
    EXPECT_EQ(panel().read(t.app).folder_error()->rfind("Not a UTF-8 folder name: /srv/n", 0), 0u);
}

// Keeps the picker's answer until the test gives it.
class HeldDialogs final : public platform::FileDialogs {
public:
    // Keeps the callback instead of calling it, so the test decides what happens between the
    // question and the answer.
    void prompt_for_paths(platform::OpenDialogOptions, std::function<void(platform::PathsAnswer)> done) override {
        held = std::move(done);
    }
    void prompt_for_new_path(std::string, std::string, std::function<void(platform::PathAnswer)>) override {}
    std::function<void(platform::PathsAnswer)> held;
};

TEST_F(SettingsPagesTest, AFolderPickedAfterTheWindowClosedIsDropped) {
    auto held = std::make_shared<HeldDialogs>();
    t.app.services().file_dialogs = held;
    open_panel();
    panel().update(t.app, [&](SettingsPanel& p, SettingsPanel::Cx& cx) { p.change_default_folder(*panel_window, cx); });
    ASSERT_TRUE(held->held);
    // panel_holder still keeps the panel alive, so the answer has to be dropped because the window
    // is gone, not because the panel is. The callback below must not touch the destroyed window.
    panel_window.reset();
    held->held(platform::PathsAnswer::chosen({"/srv/late"}));
    t.run_until_parked();
    EXPECT_EQ(in_memory().default_save_directory, "~/Documents/");
}

TEST_F(SettingsPagesTest, WithoutAPickerTheRowTakesATypedExistingFolder) {
    dialogs().unavailable = true;
    open_panel();
    panel().update(t.app, [&](SettingsPanel& p, SettingsPanel::Cx& cx) { p.change_default_folder(*panel_window, cx); });
    t.run_until_parked();
    ASSERT_TRUE(panel().read(t.app).shows_folder_field());
    EXPECT_TRUE(panel_window->bounds_of("default-dir-field"));
    // Selecting the text first makes the input replace what the field holds; without it the new
    // path would be mixed with the old one.
    auto type = [&](const std::string& text) {
        // The field has the keyboard: select its text, replace it, press Enter.
        panel_window->simulate_keystrokes("cmd-a");
        panel_window->simulate_input(text);
        panel_window->simulate_keystrokes("enter");
        t.run_until_parked();
    };
    type(home.path().string() + "/missing");
    EXPECT_EQ(in_memory().default_save_directory, "~/Documents/");
    ASSERT_TRUE(panel().read(t.app).folder_error());
    // The refused path is named in full, and the setting in memory stays as it was.
    EXPECT_EQ(*panel().read(t.app).folder_error(), "Not an existing folder: " + home.path().string() + "/missing");
    EXPECT_TRUE(panel_window->bounds_of("default-dir-error"));

    std::filesystem::create_directories(home.path() / "Notes");
    // The tilde is expanded to look for the folder, which was just created under the temporary
    // home, but the setting keeps the text as typed.
    type("~/Notes");
    EXPECT_EQ(settings_json()["default_save_directory"], "~/Notes");
    EXPECT_FALSE(panel().read(t.app).folder_error());
}

// ---- the model list

std::unique_ptr<test_support::LoopbackServer> tags_server(const char* body) {
    // EXPECT instead of ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value. The caller owns the server and has to keep it for as long as it should answer.
    auto server = test_support::LoopbackServer::start();
    EXPECT_TRUE(server.ok());
    (*server)->reply("/api/tags", test_support::ScriptedReply::json(200, body));
    return std::move(server).value();
}

// Joins value and label as "value=label", so one comparison covers both along with the order of
// the choices.
std::vector<std::string> model_choices(const std::vector<SettingPage>& ps) {
    std::vector<std::string> out;
    for (const SettingPage& p : ps)
        for (const auto& g : p.group_list())
            for (const SettingItem& i : g.item_list())
                if (i.is_field() && i.title().str() == "Model")
                    for (const auto& [value, label] : i.field()->field_type().choices())
                        out.push_back(value.str() + "=" + label.str());
    return out;
}

TEST_F(SettingsPagesTest, TheModelListComesFromTheConfiguredServerWithoutWaiting) {
    auto server = tags_server(
        R"({"models":[{"name":"older","modified_at":"2024-01-01"},{"name":"newer","modified_at":"2024-06-01"}]})");
    // Set before the panel opens, so that its first request already goes to the loopback server.
    quorvel::change_settings(t.app, [&](settings::AppSettings& s) { s.ai.ollama_url = server->base_url(); });
    open_panel(false);
    // The request waits on the pool: the page is built at once, with what has arrived.
    EXPECT_EQ(model_choices(pages()), std::vector<std::string>{"=(auto-detect)"});
    EXPECT_TRUE(panel().read(t.app).ollama_models().empty());
    t.run_until_parked();
    // The server lists "older" first; the choices are sorted with the latest modified_at first and
    // follow the auto-detect row.
    EXPECT_EQ(model_choices(pages()), (std::vector<std::string>{"=(auto-detect)", "newer=newer", "older=older"}));
    ASSERT_EQ(server->requests().size(), 1u) << "asked once, not at every build";
    EXPECT_EQ(server->requests()[0].target, "/api/tags");

    // Another URL: asked anew; a closed port leaves only "(auto-detect)".
    std::string closed = tags_server("{}")->base_url();
    auto url = find(pages(), "Ollama URL")->field();
    // The server behind this URL was a temporary that ended with the statement creating it, so
    // nothing answers there any more. The old names have to vanish with the change of URL, before
    // the new request has failed.
    url->downcast<std::string>()->set(closed, t.app);
    EXPECT_EQ(model_choices(pages()), std::vector<std::string>{"=(auto-detect)"}) << "the old server's names are gone";
    t.run_until_parked();
    EXPECT_EQ(model_choices(pages()), std::vector<std::string>{"=(auto-detect)"});
    EXPECT_EQ(server->requests().size(), 1u);
}

TEST_F(SettingsPagesTest, AnotherUrlWhileARequestRunsIsAskedWhenItAnswers) {
    auto first = tags_server(R"({"models":[{"name":"a","modified_at":"1"}]})");
    auto second = tags_server(R"({"models":[{"name":"b","modified_at":"1"}]})");
    quorvel::change_settings(t.app, [&](settings::AppSettings& s) { s.ai.ollama_url = first->base_url(); });
    open_panel(false);
    (void)pages();
    // The request to the first server has not been answered yet. Building the pages with the new
    // URL must not lose the change: when the first answer arrives, the URL no longer matches, so
    // its "a" is not kept and the second server is asked once.
    quorvel::change_settings(t.app, [&](settings::AppSettings& s) { s.ai.ollama_url = second->base_url(); });
    (void)pages();
    t.run_until_parked();
    EXPECT_EQ(panel().read(t.app).ollama_models(), std::vector<std::string>{"b"});
    EXPECT_EQ(second->requests().size(), 1u);
}

}  // namespace

}  // namespace settings_pages_test
