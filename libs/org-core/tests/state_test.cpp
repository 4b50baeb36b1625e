/*
 * Drives AppState through a real state.json on disk, then checks the result both as loaded values
 * and as raw file text. A save of one setting has to carry the other settings over from the file,
 * so several tests save, reload and compare. Most tests call make_config_dir() first, because a
 * save without the configuration folder is dropped. What a load makes of a bad file depends on the
 * fault: malformed JSON or a wrong type discards everything, while a number too large for a float
 * costs only its own key.
 */
#include "org_core/state.hpp"

#include "config_home.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace state_test {

namespace {

namespace fs = platform::fs;
using settings::AppState;

class StateTest : public ConfigHomeTest {
protected:
    Path state_file() const { return config() / "state.json"; }
};

TEST_F(StateTest, DefaultsWithoutAFile) {
    EXPECT_EQ(AppState::state_path(), home() / ".config/quorvel/state.json");
    const AppState state = AppState::load();
    EXPECT_EQ(state, AppState{});
    EXPECT_EQ(state.window_width, 900.0f);
    EXPECT_EQ(state.window_height, 700.0f);
    // These are optionals, so the test is whether a value is present; a stored 0 would fail here
    // as well.
    EXPECT_FALSE(state.window_x || state.window_y || state.window_display_id);
    EXPECT_FALSE(state.last_opened_file || state.theme_mode || state.sort_mode);
    EXPECT_TRUE(state.favorite_files.empty() && state.favorite_folders.empty());
}

// Comparing the whole text pins down the key order, the two-space indent, null for unset
// optionals, a decimal point on whole floats and the lack of a final newline.
TEST_F(StateTest, OneChangeWritesAllTenKeys) {
    make_config_dir();
    AppState::save_sort_mode("alphabetical");
    EXPECT_EQ(read(state_file()), R"({
  "last_opened_file": null,
  "theme_mode": null,
  "sort_mode": "alphabetical",
  "window_width": 900.0,
  "window_height": 700.0,
  "window_x": null,
  "window_y": null,
  "window_display_id": null,
  "favorite_folders": [],
  "favorite_files": []
})");
    EXPECT_EQ(AppState::load_sort_mode(), "alphabetical");
}

TEST_F(StateTest, ChangesKeepTheOtherFields) {
    make_config_dir();
    AppState::save_theme_mode("dark");
    // The display id comes first, then width, height, x and y. Fractions such as 1024.5 and 0.25
    // are exact in binary, so they can be compared with plain equality after the round trip.
    AppState::save_window_bounds(std::nullopt, 1024.5f, 768.0f, -20.0f, 0.25f);
    AppState::save_favorite_files({"/n/a.org", "/n/b.org"});
    AppState::save_favorite_folders({});

    const AppState state = AppState::load();
    EXPECT_EQ(state.theme_mode, "dark");
    EXPECT_EQ(state.window_width, 1024.5f);
    EXPECT_EQ(state.window_height, 768.0f);
    EXPECT_EQ(state.window_x, -20.0f);
    EXPECT_EQ(state.window_y, 0.25f);
    EXPECT_EQ(state.window_display_id, std::nullopt);
    EXPECT_EQ(AppState::load_favorite_files(), (std::vector<std::string>{"/n/a.org", "/n/b.org"}));
    EXPECT_TRUE(AppState::load_favorite_folders().empty());

    const std::string text = read(state_file());
    EXPECT_NE(text.find("  \"window_x\": -20.0,\n  \"window_y\": 0.25,\n  \"window_display_id\": null,\n"),
              std::string::npos);
    EXPECT_NE(text.find("  \"favorite_folders\": [],\n  \"favorite_files\": [\n    \"/n/a.org\",\n    \"/n/b.org\"\n  ]\n}"),
              std::string::npos);

    AppState::save_window_bounds("6f1c-ab", 800.0f, 600.0f, 1.0f, 2.0f);
    EXPECT_EQ(AppState::load().window_display_id, "6f1c-ab");
    // An absent display id is a value to store, not a request to keep the old one: "6f1c-ab" has
    // to be gone afterwards.
    AppState::save_window_bounds(std::nullopt, 800.0f, 600.0f, 1.0f, 2.0f);
    EXPECT_EQ(AppState::load().window_display_id, std::nullopt);
}

TEST_F(StateTest, MissingFieldsTakeDefaultsAndNumbersOfAnyForm) {
    make_config_dir();
    // Integer and exponent forms are both accepted, so 1200 and 5e1 load as 1200 and 50. The
    // unknown nested "extra" does not spoil the load, but the next save rewrites the file from
    // known fields only and loses it.
    write(state_file(), R"({"window_width": 1200, "window_x": 5e1, "extra": {"x": [1]}})");
    AppState state = AppState::load();
    EXPECT_EQ(state.window_width, 1200.0f);
    EXPECT_EQ(state.window_height, 700.0f);
    EXPECT_EQ(state.window_x, 50.0f);
    AppState::save_theme_mode("light");
    const std::string text = read(state_file());
    EXPECT_NE(text.find("\"window_width\": 1200.0,"), std::string::npos);
    EXPECT_EQ(text.find("extra"), std::string::npos);
}

TEST_F(StateTest, UnreadableFilesAnswerWithDefaults) {
    make_config_dir();
    // Each text holds a readable "dark" theme next to one fault, so a loader that kept the good
    // part would fail. The faults are a comment, a wrong element type, null or a string for a
    // plain number, null for a list, a repeated key, trailing text and a byte that is not UTF-8.
    const char* cases[] = {
        "// a comment\n{\"theme_mode\": \"dark\"}",
        R"({"theme_mode": "dark", "favorite_files": ["a", 1]})",
        R"({"theme_mode": "dark", "window_width": null})",
        R"({"theme_mode": "dark", "window_height": "700"})",
        R"({"theme_mode": "dark", "favorite_folders": null})",
        R"({"theme_mode": "dark", "theme_mode": "light"})",
        R"({"theme_mode": "dark"} x)",
        "{\"theme_mode\": \"dark\", \"sort_mode\": \"\xff\"}",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        write(state_file(), text);
        EXPECT_EQ(AppState::load(), AppState{});
        EXPECT_EQ(AppState::load_theme_mode(), std::nullopt);
    }
}

TEST_F(StateTest, UnreadableFileIsKeptAsBakBeforeAChangeReplacesIt) {
    make_config_dir();
    const std::string broken = "{\n  // hand edit\n  \"favorite_files\": [\"/n/a.org\"]\n}";
    write(state_file(), broken);
    // The save starts from defaults because the file cannot be parsed. The hand-written favourite
    // therefore survives only in the .bak copy, and the new file differs from the defaults in
    // sort_mode alone.
    AppState::save_sort_mode("date_modified");
    EXPECT_EQ(read(config() / "state.json.bak"), broken);
    AppState expected;
    expected.sort_mode = "date_modified";
    EXPECT_EQ(AppState::load(), expected);

    // Once readable, later changes make no copy.
    AppState::save_sort_mode("alphabetical");
    // A second copy would have replaced the user's text with the "date_modified" state.
    EXPECT_EQ(read(config() / "state.json.bak"), broken);
}

TEST_F(StateTest, ChangesWithoutAConfigurationFolderAreDroppedSilently) {
    AppState::save_theme_mode("dark");
    EXPECT_FALSE(fs::exists(config()));
    EXPECT_EQ(AppState::load_theme_mode(), std::nullopt);
}

TEST_F(StateTest, NonFiniteBoundsAreNeverWritten) {
    make_config_dir();
    AppState::save_window_bounds(std::nullopt, 1000.0f, 800.0f, 3.0f, 4.0f);
    const std::string before = read(state_file());
    // JSON has no form for NaN or infinity. Such a call must leave the file's text as it was, and
    // must not store null or a default in place of the bad number.
    AppState::save_window_bounds(std::nullopt, 1000.0f, 800.0f, std::numeric_limits<float>::quiet_NaN(), 4.0f);
    AppState::save_window_bounds(std::nullopt, std::numeric_limits<float>::infinity(), 800.0f, 3.0f, 4.0f);
    EXPECT_EQ(read(state_file()), before);
    EXPECT_EQ(AppState::load().window_width, 1000.0f);
}

// The largest float is about 3.4e38, so 1e39 is valid JSON that does not fit. The key then acts as
// if it were missing: the width falls back to 900 and x stays unset.
TEST_F(StateTest, NumbersBeyondAFloatKeepTheKeysDefaultAndChangesKeepWorking) {
    struct Case {
        const char* text;
        float width;
        std::optional<float> x;
    };
    const Case cases[] = {
        {R"({"window_width": 1e39, "sort_mode": "name"})", 900.0f, std::nullopt},
        {R"({"window_x": -1e39, "window_width": 640, "sort_mode": "name"})", 640.0f, std::nullopt},
        {R"({"window_x": 12.5, "window_height": 1e300, "sort_mode": "name"})", 900.0f, 12.5f},
    };
    make_config_dir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        write(state_file(), c.text);
        const AppState state = AppState::load();
        EXPECT_EQ(state.window_width, c.width);
        // Holds for all the rows: two leave the height out, and the third gives 1e300, which falls
        // back to 700.
        EXPECT_EQ(state.window_height, 700.0f);
        EXPECT_EQ(state.window_x, c.x);
        EXPECT_EQ(state.sort_mode, "name") << "the other keys are read";

        AppState::save_theme_mode("dark");
        EXPECT_EQ(AppState::load_theme_mode(), "dark") << "the change was written";
        EXPECT_EQ(AppState::load_sort_mode(), "name");
        // An out-of-range number does not make the file unreadable, so the save takes no backup.
        EXPECT_FALSE(fs::exists(config() / "state.json.bak")) << "the file was readable";
    }
}

TEST_F(StateTest, LastOpenedFileIsAnsweredOnlyWhileSomethingIsThere) {
    make_config_dir();
    const Path file = home() / "notes.org";
    write(file, "* a");
    AppState::save_last_file(file);
    EXPECT_EQ(AppState::load_last_opened_file(), file.native());

    // Existence is checked when the path is asked for, not when it is saved; load() still returns
    // the stored text unchecked.
    ASSERT_TRUE(fs::remove_file(file).ok());
    EXPECT_EQ(AppState::load_last_opened_file(), std::nullopt);
    EXPECT_EQ(AppState::load().last_opened_file, file.native()) << "the stored path stays";

    AppState::save_last_file(home());
    EXPECT_EQ(AppState::load_last_opened_file(), home().native()) << "a folder counts";
}

// Reopening the note the file already names (every start-up does) writes nothing;
// a missing file is still written, and a real change still replaces the file.
TEST_F(StateTest, AChangeThatChangesNothingLeavesTheFileAsItIs) {
    make_config_dir();
    const Path file = home() / "notes.org";
    write(file, "* a");
    // One key on one line is a layout that a save would not produce, so any rewrite shows up in
    // the comparison.
    const std::string by_hand = "{\"last_opened_file\": \"" + file.native() + "\"}\n";
    write(state_file(), by_hand);
    AppState::save_last_file(file);
    // The file has no favourites key, which loads as an empty list. Saving an empty list is
    // therefore no change.
    AppState::save_favorite_files({});
    EXPECT_EQ(read(state_file()), by_hand);

    AppState::save_theme_mode("dark");
    EXPECT_NE(read(state_file()), by_hand) << "a change is written";
    EXPECT_EQ(AppState::load().last_opened_file, file.native());
    EXPECT_EQ(AppState::load_theme_mode(), "dark");

    ASSERT_TRUE(fs::remove_file(state_file()).ok());
    AppState::save_favorite_files({});
    EXPECT_TRUE(fs::exists(state_file())) << "a missing file is written, even with the defaults' values";
}

TEST_F(StateTest, LastFileThatIsNotUtf8IsStoredWithReplacementCharacters) {
    make_config_dir();
    // The byte E9 followed by "." is not valid UTF-8, and JSON text has to be. It is stored as
    // U+FFFD, the bytes EF BF BD, which names a different path from the file on disk.
    const Path odd = home() / "caf\xe9.org";
    write(odd, "x");
    AppState::save_last_file(odd);
    const std::string stored = (home() / "caf\xEF\xBF\xBD.org").native();
    EXPECT_EQ(AppState::load().last_opened_file, stored);
    EXPECT_EQ(AppState::load_last_opened_file(), std::nullopt) << "the altered path does not exist";
}

}  // namespace

}  // namespace state_test
