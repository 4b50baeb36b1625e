/*
 * Covers the life of the application's settings file: creating it from a commented template,
 * loading, parsing, and saving it back. Tests on the SettingsTest fixture work with files in a
 * configuration folder, while the SettingsParse ones hand text straight to parse_settings. Loading
 * falls back to the defaults when the file is missing or refused and does not write anything
 * itself. Saving looks at the file already there: a readable one is edited in place so comments
 * and order survive, and an unreadable one is first copied to a .bak file. Log entries and error
 * texts are checked as well, since they tell the user why a value was not used.
 */
#include "org_core/settings.hpp"

#include "config_home.hpp"

#include "platform/log.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <limits>

namespace settings_test {

namespace {

namespace fs = platform::fs;
using platform::log::Level;
using settings::AppSettings;
using settings::SubSuperMode;
using ::testing::HasSubstr;

// The exact text of a save into an empty folder: two-space indentation, a fraction on floats even
// when it is zero, null for a theme that is not set, and no line feed at the end. Changing a
// default, a key name or the key order means changing this text too.
constexpr std::string_view default_file = R"({
  "theme": {
    "mode": "light",
    "light": null,
    "dark": null
  },
  "buffer_font_family": "IBM Plex Mono",
  "buffer_font_size": 16.0,
  "ui_font_family": "IBM Plex Sans",
  "ui_font_size": 16.0,
  "minibuffer_font_size": 14.0,
  "soft_wrap": true,
  "line_numbers": false,
  "focus_mode": false,
  "animations": true,
  "tags_column": 77,
  "hide_emphasis_markers": false,
  "pretty_entities": true,
  "syntax_highlighting": true,
  "use_sub_superscripts": "All",
  "inline_images": true,
  "pdf_page_size": "a4",
  "pdf_margin_cm": 2.0,
  "graph_node_base_radius": 5.0,
  "graph_node_size_by_degree": 0.5,
  "graph_link_width": 1.0,
  "graph_label_font_size": 10.0,
  "graph_label_max_chars": 30,
  "graph_coloring_mode": "tag",
  "graph_label_mode": "on-highlight",
  "graph_show_parent_links": false,
  "graph_show_arrows": false,
  "default_save_directory": "~/Documents/",
  "feedback_address": "",
  "ai": {
    "provider": "ollama",
    "ollama_url": "http://localhost:11434",
    "ollama_model": ""
  }
})";

class SettingsTest : public ConfigHomeTest {
protected:
    Path settings_file() const { return config() / "settings.json"; }
};

TEST_F(SettingsTest, PathsLieInTheConfigurationFolder) {
    EXPECT_EQ(AppSettings::config_path(), home() / ".config/quorvel/settings.json");
    EXPECT_EQ(AppSettings::themes_dir(), home() / ".config/quorvel/themes");
}

TEST_F(SettingsTest, SavedDefaultsAreTheExactPrettyForm) {
    // The folder has not been made yet, so the save has to create it.
    ASSERT_TRUE(AppSettings{}.save().ok());
    EXPECT_EQ(read(settings_file()), default_file);
}

TEST_F(SettingsTest, SavedRecordReadsBackEqual) {
    AppSettings changed;
    // Values that are easy to damage on the way through text: quotes, a backslash and non-ASCII
    // letters need correct escaping, very small and very large floats need an exponent or many
    // digits, and the largest 64-bit integer would be rounded if it passed through a double.
    changed.theme.mode = "system";
    changed.theme.dark = "Nord \"night\"";
    changed.buffer_font_size = 13.7f;
    changed.graph_node_size_by_degree = 0.1f;
    changed.pdf_margin_cm = 1e-7f;
    changed.graph_link_width = 3.4e38f;
    changed.tags_column = std::numeric_limits<std::uint64_t>::max();
    changed.use_sub_superscripts = SubSuperMode::CurlyOnly;
    changed.default_save_directory = "~/Notizen/äöü\\x";
    changed.ai.ollama_model = "llama3:8b";
    ASSERT_TRUE(changed.save().ok());
    EXPECT_EQ(AppSettings::load(), changed);
    // The shortest text that reads back as the same float is written. Printing 0.1f with double
    // precision would put 0.10000000149011612 into the file.
    EXPECT_THAT(read(settings_file()), HasSubstr("\"graph_node_size_by_degree\": 0.1,"));
}

TEST_F(SettingsTest, TemplateIsWrittenOnceAndReadsAsTheDefaults) {
    platform::log::CapturedLog log;
    auto written = AppSettings::write_defaults_if_missing();
    // The path comes back just when the file was written, so the second call below returns
    // nothing.
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, settings_file());
    EXPECT_TRUE(fs::is_dir(config() / "themes"));
    EXPECT_TRUE(log.contains(Level::Info, "Created default settings at "));

    const std::string text = read(settings_file());
    EXPECT_EQ(text, settings::settings_template());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 42);
    EXPECT_THAT(text, HasSubstr("// All fields are optional — omitted fields use their default value.\n"));
    // The template spells out its own values, so this keeps them in step with the defaults in
    // AppSettings.
    EXPECT_EQ(AppSettings::load(), AppSettings{});

    EXPECT_FALSE(AppSettings::write_defaults_if_missing().has_value());
}

TEST_F(SettingsTest, StartupCreatesMissingThemesFolderAndKeepsExistingSettings) {
    make_config_dir();
    write(settings_file(), "{\"soft_wrap\": false}");
    // No path is returned because the settings file exists, yet the themes folder is still
    // created. The two are checked independently.
    EXPECT_FALSE(AppSettings::write_defaults_if_missing().has_value());
    EXPECT_TRUE(fs::is_dir(config() / "themes"));
    EXPECT_EQ(read(settings_file()), "{\"soft_wrap\": false}");
}

TEST_F(SettingsTest, LoadLogsWhatItDid) {
    {
        // A fresh capture in each block keeps the entries apart, so the counts below refer to one
        // load.
        platform::log::CapturedLog log;
        EXPECT_EQ(AppSettings::load(), AppSettings{});
        EXPECT_TRUE(log.contains(Level::Info, "No settings file at "));
        ASSERT_EQ(log.entries().size(), 1u);
        EXPECT_EQ(log.entries()[0].target, "org_core::settings");
    }
    make_config_dir();
    write(settings_file(), "{\"line_numbers\": true}");
    {
        platform::log::CapturedLog log;
        EXPECT_TRUE(AppSettings::load().line_numbers);
        EXPECT_TRUE(log.contains(Level::Info, "Loaded settings from "));
    }
    write(settings_file(), "{\"line_numbers\": 1}");
    {
        platform::log::CapturedLog log;
        EXPECT_EQ(AppSettings::load(), AppSettings{});
        const auto entries = log.entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].level, Level::Warn);
        // The column counts from 1: brace, quoted key of 14 characters, colon and blank fill
        // columns 1 to 17, and the value stands at 18. One value of the wrong type makes the whole
        // file fall back to the defaults.
        EXPECT_EQ(entries[0].message, "Failed to parse settings at " + fs::lossy(settings_file()) +
                                          ": invalid type: integer `1`, expected a boolean at line 1 column 18. "
                                          "Using defaults.");
    }
}

// Each text is read as a whole file; `ok` says whether it is used at all.
struct ReadCase {
    const char* name;
    const char* text;
    bool ok;
};

TEST(SettingsParse, FilesThatAreRefusedAsAWhole) {
    // The integer keys want a plain integer literal, so 77.0 and 1e2 are refused despite being
    // whole numbers, and 18446744073709551616 is one more than 64 bits can hold. Unknown keys are
    // skipped whatever their type, while a repeated known key is an error. Commenting out the last
    // entry leaves the comma before it, which is refused too.
    const ReadCase cases[] = {
        {"empty file", "", false},
        {"only comments", "// nothing here\n  // at all\n", false},
        {"tags_column with a fraction", R"({"tags_column": 77.0})", false},
        {"tags_column negative", R"({"tags_column": -1})", false},
        {"tags_column with an exponent", R"({"tags_column": 1e2})", false},
        {"tags_column above u64", R"({"tags_column": 18446744073709551616})", false},
        {"graph_label_max_chars as a string", R"({"graph_label_max_chars": "30"})", false},
        {"theme null", R"({"theme": null})", false},
        {"mode null", R"({"theme": {"mode": null}})", false},
        {"unknown sub/superscript mode", R"({"use_sub_superscripts": "curlyonly"})", false},
        {"trailing comma after commenting out", "{\n  \"soft_wrap\": true,\n  // \"focus_mode\": true\n}", false},
        {"duplicate key", R"({"soft_wrap": true, "soft_wrap": false})", false},
        {"duplicate key inside ai", R"({"ai": {"provider": "a", "provider": "b"}})", false},
        {"text after the object", R"({} {})", false},
        {"block comment", "{ /* no */ }", false},
        {"object", "{}", true},
        {"unknown keys of any type", R"({"future": {"a": [1, {"b": null}]}, "x": null, "ai": {"new": 1}})", true},
        {"u64 at its maximum", R"({"tags_column": 18446744073709551615})", true},
        {"trailing white space", "{}\n\n  \t", true},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(settings::parse_settings(c.text).ok(), c.ok);
    }
}

TEST(SettingsParse, FieldValues) {
    // An integer is accepted for a float key, and saving writes it back with a fraction, as 13.0.
    auto floats = settings::parse_settings(R"({"buffer_font_size": 13, "pdf_margin_cm": 2.5e0})");
    ASSERT_TRUE(floats.ok());
    EXPECT_EQ(floats->buffer_font_size, 13.0f);
    EXPECT_EQ(floats->pdf_margin_cm, 2.5f);
    auto text = settings::serialize_settings(*floats);
    ASSERT_TRUE(text.ok());
    EXPECT_THAT(*text, HasSubstr("\"buffer_font_size\": 13.0,"));

    // An empty object keeps the defaults of the keys it leaves out, while a null in its place is
    // refused.
    auto theme = settings::parse_settings(R"({"theme": {}})");
    ASSERT_TRUE(theme.ok());
    EXPECT_EQ(theme->theme, settings::ThemeSettings{});

    auto names = settings::parse_settings(R"({"theme": {"mode": "dark", "light": null, "dark": "Ink"}})");
    ASSERT_TRUE(names.ok());
    EXPECT_EQ(names->theme.mode, "dark");
    EXPECT_EQ(names->theme.light, std::nullopt);
    EXPECT_EQ(names->theme.dark, "Ink");

    // Records are filled key by key, so naming one key of ai leaves the other two at their
    // defaults.
    auto ai = settings::parse_settings(R"({"ai": {"ollama_model": "qwen"}})");
    ASSERT_TRUE(ai.ok());
    EXPECT_EQ(ai->ai.provider, "ollama");
    EXPECT_EQ(ai->ai.ollama_url, "http://localhost:11434");
    EXPECT_EQ(ai->ai.ollama_model, "qwen");

    auto modes = settings::parse_settings(R"({"use_sub_superscripts": "Off", "tags_column": 0})");
    ASSERT_TRUE(modes.ok());
    EXPECT_EQ(modes->use_sub_superscripts, SubSuperMode::Off);
    EXPECT_EQ(modes->tags_column, 0u);
}

TEST(SettingsParse, WrongRecordTypesAreNamedInErrors) {
    auto wrong = settings::parse_settings(R"({"ai": "ollama"})");
    ASSERT_FALSE(wrong.ok());
    EXPECT_THAT(wrong.error().full_message(), HasSubstr("expected struct AiSettings"));
    auto top = settings::parse_settings("[1]");
    ASSERT_FALSE(top.ok());
    auto theme = settings::parse_settings(R"({"theme": 1})");
    ASSERT_FALSE(theme.ok());
    EXPECT_THAT(theme.error().full_message(), HasSubstr("expected struct ThemeSettings"));
}

TEST(SettingsParse, CommentsAreRemovedOutsideStringsOnly) {
    // The // inside paths and addresses must survive. The escaped quotes in graph_label_mode do
    // not end the string; a scan that ignored the backslash would cut the line at the // after
    // them.
    auto path = settings::parse_settings(
        "{\n"
        "  \"default_save_directory\": \"//server/share//notes\", // where new files go\n"
        "  \"ai\": {\"ollama_url\": \"http://192.168.1.5:11434\"}, // a remote server\n"
        "  \"graph_label_mode\": \"say \\\"hi\\\" // still text\",\n"
        "   \t // an indented comment line\n"
        "  \"pdf_page_size\": \"a/b\"\n"
        "}\n");
    ASSERT_TRUE(path.ok()) << path.error().full_message();
    EXPECT_EQ(path->default_save_directory, "//server/share//notes");
    EXPECT_EQ(path->ai.ollama_url, "http://192.168.1.5:11434");
    EXPECT_EQ(path->graph_label_mode, "say \"hi\" // still text");
    EXPECT_EQ(path->pdf_page_size, "a/b");
}

TEST(SettingsParse, ErrorLinesAreTheFilesLines) {
    // Eleven lines of comments and values, then a bad value on line 12.
    std::string text = "{\n";
    for (int i = 2; i <= 10; ++i) text += "  // comment line " + std::to_string(i) + "\n";
    text += "  \"soft_wrap\": true, // fine\n";
    text += "  \"focus_mode\": maybe\n}\n";
    auto parsed = settings::parse_settings(text);
    ASSERT_FALSE(parsed.ok());
    EXPECT_THAT(parsed.error().full_message(), HasSubstr("line 12 column"));
}

TEST_F(SettingsTest, UnreadableFileIsKeptAsBakBeforeTheFirstSave) {
    make_config_dir();
    const std::string broken = "{\n  \"soft_wrap\": false,\n  \"focus_mode\": true,,\n}\n";
    write(settings_file(), broken);
    AppSettings loaded = AppSettings::load();
    EXPECT_EQ(loaded, AppSettings{});
    EXPECT_EQ(read(settings_file()), broken) << "loading never writes";

    loaded.line_numbers = true;
    // The save checks the file on disk, not what load saw, and copies it before overwriting it.
    // Without the copy, one changed option would wipe out everything the user had typed.
    ASSERT_TRUE(loaded.save().ok());
    EXPECT_EQ(read(config() / "settings.json.bak"), broken);
    EXPECT_TRUE(AppSettings::load().line_numbers);

    // A readable file is not copied again; a later broken file replaces the copy.
    ASSERT_TRUE(loaded.save().ok());
    EXPECT_EQ(read(config() / "settings.json.bak"), broken);
    write(settings_file(), "not json");
    // There is a single copy, so the earlier broken text is gone after this.
    ASSERT_TRUE(loaded.save().ok());
    EXPECT_EQ(read(config() / "settings.json.bak"), "not json");
}

// The user's file keeps its comments and its order: a save changes the
// values that differ where they stand.
TEST_F(SettingsTest, ASaveChangesTheValuesInPlace) {
    ASSERT_TRUE(AppSettings::write_defaults_if_missing().has_value());
    AppSettings changed = AppSettings::load();
    changed.buffer_font_size = 18;
    changed.theme.mode = "dark";
    ASSERT_TRUE(changed.save().ok());
    std::string expected(settings::settings_template());
    // An ASSERT inside the lambda leaves the lambda and not the test; a text that is not found is
    // still recorded as a failure.
    auto replace = [&](std::string_view from, std::string_view to) {
        const std::size_t at = expected.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        expected.replace(at, from.size(), to);
    };
    // The template has 16 without a fraction. The changed number takes the written form 18.0,
    // while numbers that did not change keep the text they had.
    replace("\"buffer_font_size\": 16", "\"buffer_font_size\": 18.0");
    replace("\"mode\": \"light\"", "\"mode\": \"dark\"");
    EXPECT_EQ(read(settings_file()), expected);
    EXPECT_EQ(AppSettings::load(), changed);
    EXPECT_FALSE(fs::exists(config() / "settings.json.bak"));

    // A value the file lacks goes after its last one; keys it has stay in their order.
    write(settings_file(), "{\n  // mine\n  \"soft_wrap\": false,\n  \"unknown_key\": 1\n}\n");
    AppSettings mine = AppSettings::load();
    mine.line_numbers = true;
    ASSERT_TRUE(mine.save().ok());
    // The former last entry gains a comma and the new key takes over its indentation. Keys that
    // the file lacks and that equal their defaults are not added, and the unknown key stays.
    EXPECT_EQ(read(settings_file()),
              "{\n  // mine\n  \"soft_wrap\": false,\n  \"unknown_key\": 1,\n  \"line_numbers\": true\n}\n");
    EXPECT_EQ(AppSettings::load(), mine);
}

TEST_F(SettingsTest, FileThatIsNotUtf8IsKeptAsBak) {
    make_config_dir();
    // E4 followed by a quote is not valid UTF-8, so the file is unreadable even though its JSON
    // structure is fine. Nothing can be edited in place then, and the save writes the complete
    // default form.
    write(settings_file(), "{\"pdf_page_size\": \"\xe4\"}");
    ASSERT_TRUE(AppSettings{}.save().ok());
    EXPECT_EQ(read(config() / "settings.json.bak"), "{\"pdf_page_size\": \"\xe4\"}");
    EXPECT_EQ(read(settings_file()), default_file);
}

TEST_F(SettingsTest, ReadableFileLeavesNoBak) {
    ASSERT_TRUE(AppSettings::write_defaults_if_missing().has_value());
    // The template's comments do not make it unreadable, so no copy is made.
    ASSERT_TRUE(AppSettings{}.save().ok());
    EXPECT_FALSE(fs::exists(config() / "settings.json.bak"));
}

TEST_F(SettingsTest, NonFiniteValuesAreNeverWritten) {
    ASSERT_TRUE(AppSettings{}.save().ok());
    // JSON has no form for NaN or infinity. The text must be built before the file is opened for
    // writing, or a failure would leave a damaged file behind.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        AppSettings changed;
        changed.ui_font_size = bad;
        auto saved = changed.save();
        ASSERT_FALSE(saved.ok());
        EXPECT_THAT(saved.error().message(), ::testing::StartsWith("Failed to serialize settings: "));
        EXPECT_EQ(read(settings_file()), default_file) << "the file on disk stays readable";
    }
}

// A number too large for a 32-bit float once read as infinity and then made
// every later save fail; now that one key keeps its default and says so.
TEST_F(SettingsTest, NumbersBeyondAFloatKeepTheKeysDefaultAndSavesKeepWorking) {
    struct Case {
        const char* text;
        const char* key;
    };
    // Each number fits a double but exceeds the largest float, about 3.4028235e38. Wrong types
    // refuse the whole file; a number out of range costs its own key alone, which is why
    // line_numbers is still read as true.
    const Case cases[] = {
        {R"({"ui_font_size": 1e39, "line_numbers": true})", "ui_font_size"},
        {R"({"buffer_font_size": -1e39, "line_numbers": true})", "buffer_font_size"},
        {R"({"pdf_margin_cm": 1e300, "line_numbers": true})", "pdf_margin_cm"},
        {R"({"graph_link_width": -3.5e38, "line_numbers": true})", "graph_link_width"},
    };
    make_config_dir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        write(settings_file(), c.text);
        platform::log::CapturedLog log;
        AppSettings loaded = AppSettings::load();
        AppSettings expected;
        expected.line_numbers = true;
        EXPECT_EQ(loaded, expected) << "the other keys are read";
        // The warning has to contain the key, as the loaded settings give no other sign that a
        // value was dropped.
        EXPECT_TRUE(log.contains(Level::Warn, c.key));

        loaded.focus_mode = true;
        ASSERT_TRUE(loaded.save().ok());
        // Parsed directly rather than through load, which would turn a refused file into defaults
        // and hide the failure.
        auto again = settings::parse_settings(read(settings_file()));
        ASSERT_TRUE(again.ok()) << again.error().full_message();
        EXPECT_EQ(*again, loaded);
    }
    // The largest finite float is still a value.
    auto largest = settings::parse_settings(R"({"ui_font_size": 3.4028234663852886e38})");
    // The limit itself is allowed: this literal is the largest float written out as a double.
    ASSERT_TRUE(largest.ok());
    EXPECT_EQ(largest->ui_font_size, std::numeric_limits<float>::max());
}

TEST_F(SettingsTest, SaveErrorsArePlainMessages) {
    // A file where the configuration folder should be.
    ASSERT_TRUE(fs::create_dir_all(home() / ".config").ok());
    write(home() / ".config" / "quorvel", "");
    auto blocked = AppSettings{}.save();
    ASSERT_FALSE(blocked.ok());
    EXPECT_THAT(blocked.error().message(), ::testing::StartsWith("Failed to create config dir: "));
    // The reason is part of the message itself, so there is no further cause to follow when
    // showing it.
    EXPECT_EQ(blocked.error().cause(), nullptr);
    // An empty result therefore means either that the file exists already or that it could not be
    // written.
    EXPECT_FALSE(AppSettings::write_defaults_if_missing().has_value());
}

TEST_F(SettingsTest, UserThemesAreTheJsonFilesOfTheThemesFolder) {
    EXPECT_TRUE(AppSettings::load_user_themes().empty()) << "no themes folder";
    const Path themes = config() / "themes";
    // A folder is skipped even when its name ends in .json.
    ASSERT_TRUE(fs::create_dir_all(themes / "folder.json").ok());
    write(themes / "a.json", "A");
    write(themes / "b.JSON", "B");
    write(themes / "c.json.txt", "C");
    write(themes / ".json", "D");
    write(home() / "linked.json", "L");
    // A link to a file is followed, and its own name decides whether it counts. The dangling one
    // is passed over without an error.
    ASSERT_EQ(::symlink((home() / "linked.json").c_str(), (themes / "link.json").c_str()), 0);
    ASSERT_EQ(::symlink((home() / "gone.json").c_str(), (themes / "dangling.json").c_str()), 0);
    auto texts = AppSettings::load_user_themes();
    // Directory entries come in no fixed order, so the lists are sorted before comparing. The
    // extension must be .json in small letters, and a file named just .json does not count.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"A", "L"}));
    // With their paths, so a file that cannot be used can be named.
    std::vector<std::string> named;
    for (const auto& file : AppSettings::load_user_theme_files()) {
        EXPECT_FALSE(file.error) << *file.error;
        named.push_back(file.path.filename().string() + "=" + file.text);
    }
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, (std::vector<std::string>{"a.json=A", "link.json=L"}));
}

}  // namespace

}  // namespace settings_test
