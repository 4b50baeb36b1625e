/*
 * Checks the user keymap from its text up to the rows shown to the user. Strings go through
 * comment stripping and parsing into sections, in-memory sections go through updates and removals,
 * and the file tests run the same edits against keymap.json in a temporary config folder. On top
 * of that, the sections are merged into the built-in table, which is searched for conflicts and
 * whose keystrokes are formatted for display. Many expectations compare whole file texts byte for
 * byte, because edits are meant to leave the user's comments and layout alone. The display tests
 * refer to built-in rows by index, so reordering that table breaks them.
 */
#include "org_core/keymap_utils.hpp"

#include "config_home.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace keymap_utils_test {

namespace {

namespace fs = platform::fs;
using namespace keymap_utils;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using Bindings = std::unordered_map<std::string, std::optional<std::string>>;
// Contexts are optional strings: nullopt stands for a section without a context, whose bindings
// are global.
const std::optional<std::string> input = "Input";
const std::optional<std::string> global = std::nullopt;

// File tests share this fixture. A test that writes keymap.json itself calls make_config_dir()
// first, while the write functions under test are also called without it and so have to cope with
// a missing folder.
class KeymapTest : public ConfigHomeTest {
protected:
    Path keymap_file() const { return config() / "keymap.json"; }
    // Reads back through the same function the edits use. A failed read is recorded by EXPECT and
    // gives an empty list, since ASSERT cannot be used in a function that returns a value. The
    // streamed message is evaluated only on failure, so error() is not asked of a good result.
    std::vector<KeymapSection> sections() const {
        auto read = read_sections_from_file();
        EXPECT_TRUE(read.ok()) << read.error().full_message();
        return read.ok() ? std::move(read).value() : std::vector<KeymapSection>{};
    }
};

TEST_F(KeymapTest, TemplateIsWrittenWhenMissingAndReadsAsNoSections) {
    EXPECT_EQ(keymap_path(), home() / ".config/quorvel/keymap.json");
    write_keymap_template_if_missing();
    const std::string text = read(keymap_file());
    EXPECT_EQ(text, keymap_template());
    // Pins the template's length; adding or removing a line there means changing this number.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 32);
    EXPECT_THAT(text, StartsWith("// Quorvel Keymap\n"));
    // The template must parse as an empty keymap, so writing it does not change any binding.
    EXPECT_TRUE(sections().empty());

    write(keymap_file(), "[]\n");
    write_keymap_template_if_missing();
    EXPECT_EQ(read(keymap_file()), "[]\n") << "an existing file is left alone";
}

TEST_F(KeymapTest, MissingOrBlankFileIsNoSections) {
    EXPECT_TRUE(sections().empty());
    make_config_dir();
    // A file of nothing but blanks is treated like a missing one instead of as a JSON error.
    write(keymap_file(), " \n\t\n");
    EXPECT_TRUE(sections().empty());
}

// Stripping must keep the number of lines, because parse errors report positions in the stripped
// text and the user looks them up in the original.
TEST(KeymapComments, StripKeepsLinesAndStrings) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // A comment runs from a // outside a string to the end of its line. A line holding only a
    // comment becomes empty, while blanks between a value and its comment stay. Escaped quotes do
    // not end a string, so the // in the "say" case survives. CR LF becomes LF, and a last line
    // without a newline gains one, but empty input stays empty.
    const Case cases[] = {
        {"", ""},
        {"[]", "[]\n"},
        {"// whole line\n[]\n", "\n[]\n"},
        {"   \t// indented\r\n", "\n"},
        {"{\"a\": 1} // after a value", "{\"a\": 1} \n"},
        {"\"http://example.org\" // cut", "\"http://example.org\" \n"},
        {"\"say \\\"x // y\\\"\" // z", "\"say \\\"x // y\\\"\" \n"},
        {"a / b", "a / b\n"},
        {"/", "/\n"},
        {"x\n\n", "x\n\n"},
        {"one\r\ntwo", "one\ntwo\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(strip_json_comments(c.text), c.expected);
    }
}

TEST(KeymapParse, SectionsAndErrors) {
    auto parsed = parse_keymap_sections(
        "// user keys\n"
        "[\n"
        "  {\"bindings\": {\"cmd-shift-n\": \"NewFile\"}},  // global\n"
        "  {\"context\": \"Input\", \"bindings\": {\"ctrl-c ctrl-t\": null, \"alt-t\": \"CycleTodo\"}},\n"
        "  {\"context\": null, \"extra\": 1}\n"
        "]\n");
    ASSERT_TRUE(parsed.ok()) << parsed.error().full_message();
    ASSERT_EQ(parsed->size(), 3u);
    // A section without a "context" key is global, the same as one whose context is null.
    EXPECT_EQ((*parsed)[0], (KeymapSection{global, Bindings{{"cmd-shift-n", "NewFile"}}}));
    // A null action is kept as an entry with no value. It disables the keystroke and must not be
    // confused with a keystroke that is absent.
    EXPECT_EQ((*parsed)[1], (KeymapSection{input, Bindings{{"ctrl-c ctrl-t", std::nullopt}, {"alt-t", "CycleTodo"}}}));
    // The unknown key "extra" is ignored and the missing bindings read as an empty map, which
    // equals a default section.
    EXPECT_EQ((*parsed)[2], (KeymapSection{}));

    // Text made up of comments gives a successful result with no sections, as a blank file does.
    EXPECT_TRUE(parse_keymap_sections("// only\n// comments\n")->empty());

    struct Bad {
        const char* text;
        const char* part;
    };
    const Bad bad[] = {
        {"// one\n// two\n[{\"bindings\": {\"a\": 1}}]", "line 3 column"},
        {"[{\"context\": \"Input\", \"context\": \"Input\"}]", "duplicate field"},
        {"{}", "expected a sequence"},
        {"[{\"bindings\": {\"a\": \"b\"},}]", "line 1"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        auto result = parse_keymap_sections(b.text);
        // ASSERT stops the test here, because the next lines call error(), which needs a failed
        // result.
        ASSERT_FALSE(result.ok());
        EXPECT_THAT(result.error().full_message(), StartsWith("JSON parse error: "));
        EXPECT_THAT(result.error().full_message(), HasSubstr(b.part));
    }
}

// An update touches the first section of its context, while a removal goes through all sections of
// that context. Two Input sections that both bind "a" show the difference.
TEST(KeymapEdit, UpdateAndRemovalFollowContexts) {
    std::vector<KeymapSection> s = {
        {input, Bindings{{"a", "A"}}},
        {global, Bindings{{"a", "G"}}},
        {input, Bindings{{"a", "B"}, {"b", "C"}}},
    };
    apply_binding_update(s, "a", "Z", input);
    EXPECT_EQ(s[0].bindings.at("a"), "Z");
    EXPECT_EQ(s[2].bindings.at("a"), "B") << "only the first section of the context changes";
    // No section has the context "List", so one is appended at the end to hold the entry. The null
    // action is stored like any other value.
    apply_binding_update(s, "n", std::nullopt, std::optional<std::string>("List"));
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[3], (KeymapSection{std::optional<std::string>("List"), Bindings{{"n", std::nullopt}}}));

    // Both Input sections lose "a". The first held nothing else and disappears, so the global
    // section moves to index 0; the last keeps "b" and moves to index 1.
    apply_binding_removal(s, "a", input);
    ASSERT_EQ(s.size(), 3u) << "the emptied first section is dropped";
    EXPECT_EQ(s[0], (KeymapSection{global, Bindings{{"a", "G"}}}));
    EXPECT_EQ(s[1], (KeymapSection{input, Bindings{{"b", "C"}}}));

    // Removal also drops sections that were empty before.
    s.push_back(KeymapSection{input, {}});
    // Nothing matches this keystroke, yet the cleanup still runs and the count goes from four back
    // to three.
    apply_binding_removal(s, "missing", global);
    EXPECT_EQ(s.size(), 3u);
}

TEST_F(KeymapTest, RebindFromTheTemplateKeepsItsComments) {
    write_keymap_template_if_missing();
    // The arguments are action, old keystroke, new keystroke, context and whether to disable the
    // old keystroke. With false, and no user entry for cmd-n, nothing about cmd-n is written. The
    // template holds no list yet, so the new list goes after its text.
    ASSERT_TRUE(rebind_action("NewFile", "cmd-n", "cmd-shift-n", global, false).ok());
    EXPECT_EQ(read(keymap_file()), std::string(keymap_template()) +
                                       "[\n"
                                       "  {\n"
                                       "    \"bindings\": {\n"
                                       "      \"cmd-shift-n\": \"NewFile\"\n"
                                       "    }\n"
                                       "  }\n"
                                       "]\n");
    // A backup is made when the file's text has to be replaced as a whole; an edit in place leaves
    // none.
    EXPECT_FALSE(fs::exists(config() / "keymap.json.bak"));
}

// The user's comments, order and layout stay; only the edited entries change.
TEST_F(KeymapTest, EditsChangeTheUsersFileInPlace) {
    make_config_dir();
    const std::string mine =
        "// my keys\n[\n  {\n    // editing\n    \"context\": \"Input\",\n    \"bindings\": {\n"
        "      \"alt-t\": \"CycleTodo\", // todo\n      \"ctrl-c x\": null\n    }\n  }\n]\n";
    write(keymap_file(), mine);
    // The file has no global section, so one is added after the Input section, whose closing brace
    // gains a comma. Everything before that comma stays byte for byte.
    ASSERT_TRUE(rebind_action("Save", "cmd-s", "cmd-k", global, false).ok());
    EXPECT_EQ(read(keymap_file()),
              "// my keys\n[\n  {\n    // editing\n    \"context\": \"Input\",\n    \"bindings\": {\n"
              "      \"alt-t\": \"CycleTodo\", // todo\n      \"ctrl-c x\": null\n    }\n  },\n"
              "  {\n    \"bindings\": {\n      \"cmd-k\": \"Save\"\n    }\n  }\n]\n");
    // Removing alt-t takes the comment on its line along. The new entry goes last, so the comma
    // now follows the ctrl-c x entry.
    ASSERT_TRUE(rebind_action("CycleTodo", "alt-t", "alt-y", input, false).ok());
    // cmd-k was the global section's sole entry, so the whole section goes, together with the
    // comma in front of it.
    ASSERT_TRUE(remove_user_binding("cmd-k", global).ok());
    EXPECT_EQ(read(keymap_file()),
              "// my keys\n[\n  {\n    // editing\n    \"context\": \"Input\",\n    \"bindings\": {\n"
              "      \"ctrl-c x\": null,\n      \"alt-y\": \"CycleTodo\"\n    }\n  }\n]\n");
    EXPECT_FALSE(fs::exists(config() / "keymap.json.bak"));

    // A file read differently from how it is written (a key given twice) is
    // rewritten whole, in a stable order, the old one kept beside it.
    const std::string twice = "[{\"bindings\": {\"cmd-j\": \"Quit\", \"cmd-j\": \"Save\", \"cmd-b\": null}}]";
    write(keymap_file(), twice);
    ASSERT_TRUE(rebind_action("Quit", "cmd-q", "cmd-j", global, true).ok());
    // The backup has to be the old file exactly, with the repeated key that the rewritten file can
    // no longer show.
    EXPECT_EQ(read(config() / "keymap.json.bak"), twice);
    // Binding cmd-j to Quit replaces whatever was read for it, and disabling the old keystroke
    // adds cmd-q as null. Keystrokes come out sorted (cmd-b, cmd-j, cmd-q), since the order of an
    // unordered map would vary.
    EXPECT_EQ(read(keymap_file()),
              "[\n  {\n    \"bindings\": {\n      \"cmd-b\": null,\n      \"cmd-j\": \"Quit\",\n      \"cmd-q\": null\n"
              "    }\n  }\n]\n");
}

// Resetting every binding keeps the comments around the list; a file broken
// by hand gives way to the empty list but stays beside it.
TEST_F(KeymapTest, ResetAllKeepsTheUsersText) {
    make_config_dir();
    write(keymap_file(), "// my keys\n[\n  {\"bindings\": {\"cmd-k\": \"Save\"}}\n]\n// the end\n");
    // Only the list itself is replaced by []; the lines before and after it are kept, so no backup
    // is needed.
    ASSERT_TRUE(remove_all_user_bindings().ok());
    EXPECT_EQ(read(keymap_file()), "// my keys\n[]\n// the end\n");
    EXPECT_FALSE(fs::exists(config() / "keymap.json.bak"));

    const std::string broken = "[{\"bindings\": {\"cmd-o\": \"OpenFile\",}}]\n";
    write(keymap_file(), broken);
    // The trailing comma makes the file unreadable, which stops a single edit with an error. A
    // full reset goes through, because it needs nothing from the old content, and the old text
    // moves to the backup.
    ASSERT_TRUE(remove_all_user_bindings().ok());
    EXPECT_EQ(read(keymap_file()), "[]\n");
    EXPECT_EQ(read(config() / "keymap.json.bak"), broken);
}

TEST_F(KeymapTest, RebindWithAndWithoutDisablingTheOldKeystroke) {
    // There is no file yet, so the call creates it. One section receives both entries: null for
    // the old keystroke and the action for the new one.
    ASSERT_TRUE(rebind_action("CycleTodo", "ctrl-c ctrl-t", "alt-t", input, true).ok());
    EXPECT_EQ(sections(), (std::vector<KeymapSection>{
                              {input, Bindings{{"ctrl-c ctrl-t", std::nullopt}, {"alt-t", "CycleTodo"}}}}));

    // Moving on without disabling removes the user's old entry, so a built-in binding applies again.
    ASSERT_TRUE(rebind_action("CycleTodo", "alt-t", "alt-y", input, false).ok());
    // The null entry from the first call stays, because only the old keystroke given to this call,
    // alt-t, is removed.
    EXPECT_EQ(sections(), (std::vector<KeymapSection>{
                              {input, Bindings{{"ctrl-c ctrl-t", std::nullopt}, {"alt-y", "CycleTodo"}}}}));

    // The same old and new keystroke ends bound to the action.
    ASSERT_TRUE(rebind_action("Save", "cmd-s", "cmd-s", global, true).ok());
    // The null written for the old keystroke must not win over the new binding when both are
    // cmd-s. The global section is at index 1 because it was appended after the Input one.
    EXPECT_EQ(sections()[1], (KeymapSection{global, Bindings{{"cmd-s", "Save"}}}));
}

TEST_F(KeymapTest, RemovingBindings) {
    ASSERT_TRUE(rebind_action("NewFile", "cmd-n", "cmd-shift-n", global, false).ok());
    ASSERT_TRUE(rebind_action("CycleTodo", "ctrl-c ctrl-t", "alt-t", input, false).ok());
    // This empties the global section, which goes with its last entry.
    ASSERT_TRUE(remove_user_binding("cmd-shift-n", global).ok());
    EXPECT_EQ(sections(), (std::vector<KeymapSection>{{input, Bindings{{"alt-t", "CycleTodo"}}}}));
    // Removing a keystroke that is not bound counts as success and leaves the sections as they
    // were.
    ASSERT_TRUE(remove_user_binding("not-bound", input).ok());
    EXPECT_EQ(sections().size(), 1u);
    ASSERT_TRUE(remove_all_user_bindings().ok());
    // The file was created by a rebind without the template, so nothing surrounds the list and
    // just the empty list remains.
    EXPECT_EQ(read(keymap_file()), "[]\n");
}

TEST_F(KeymapTest, SectionWithoutBindingsIsDroppedByTheNextRemoval) {
    make_config_dir();
    write(keymap_file(), R"([{"context": "Input"}, {"bindings": {"cmd-o": null}}])");
    // Reading keeps the section with an empty map; dropping it is left to a removal.
    EXPECT_EQ(sections()[0], (KeymapSection{input, {}}));
    // The removal targets another context and matches nothing, but its cleanup covers sections of
    // every context, so the empty Input section goes.
    ASSERT_TRUE(remove_user_binding("x", global).ok());
    EXPECT_EQ(sections(), (std::vector<KeymapSection>{{global, Bindings{{"cmd-o", std::nullopt}}}}));
}

TEST_F(KeymapTest, BrokenFileIsNeverOverwrittenByAnEdit) {
    make_config_dir();
    const std::string broken = "[{\"bindings\": {\"cmd-o\": \"OpenFile\",}}]\n";
    write(keymap_file(), broken);
    // An edit reads the file first and returns the parse error unchanged. Going on with an empty
    // list instead would wipe the user's bindings.
    auto rebound = rebind_action("Save", "cmd-s", "cmd-k", global, false);
    ASSERT_FALSE(rebound.ok());
    EXPECT_THAT(rebound.error().message(), StartsWith("JSON parse error: "));
    EXPECT_FALSE(remove_user_binding("cmd-o", global).ok());
    EXPECT_EQ(read(keymap_file()), broken);
    EXPECT_EQ(build_display_bindings(), display_table()) << "the page shows the built-in rows";

    // A folder in the file's place cannot be read either.
    ASSERT_TRUE(fs::remove_file(keymap_file()).ok());
    // With a folder of that name the path exists but cannot be read. This has to be an error,
    // unlike a missing file, which reads as no sections.
    ASSERT_TRUE(fs::create_dir_all(keymap_file()).ok());
    auto unreadable = read_sections_from_file();
    ASSERT_FALSE(unreadable.ok());
    EXPECT_THAT(unreadable.error().message(), StartsWith("Failed to read keymap: "));
    // A reset tolerates content it cannot parse, but it still has to report that the file could
    // not be written.
    auto written = remove_all_user_bindings();
    ASSERT_FALSE(written.ok());
    EXPECT_THAT(written.error().message(), StartsWith("Failed to write keymap: "));
}

TEST_F(KeymapTest, KeystrokesThatCannotBeWrittenAreRefused) {
    // The byte 0xFF never occurs in UTF-8, so the keystroke has no JSON form. Serializing happens
    // before the file is touched, which is why none exists afterwards.
    auto refused = write_sections_to_file({{global, Bindings{{"cmd-\xff", "Save"}}}});
    ASSERT_FALSE(refused.ok());
    EXPECT_THAT(refused.error().message(), StartsWith("Failed to serialize keymap: "));
    EXPECT_FALSE(fs::exists(keymap_file()));
}

// Pins the row count and the positions that the merge and conflict tests below rely on. Rows 65
// and 75 deliberately matter as a pair: they share a keystroke but differ in action.
TEST(KeymapDisplay, BuiltInTable) {
    const auto& table = display_table();
    ASSERT_EQ(table.size(), 83u);
    EXPECT_EQ(table[0], (DisplayBinding{"cmd-o", "OpenFile", "File", "Open a file", global, false, false}));
    EXPECT_EQ(table[15].context, input);
    EXPECT_EQ(table[65].keystroke, "ctrl-c ctrl-x d");
    EXPECT_EQ(table[65].action, "DeleteProperty");
    EXPECT_EQ(table[75].keystroke, "ctrl-c ctrl-x d");
    EXPECT_EQ(table[75].action, "DeleteFootnote");
    EXPECT_EQ(table[75].context, input);
    // Letter case counts: capital D is a different keystroke from the small d in rows 65 and 75.
    EXPECT_EQ(table[70].keystroke, "ctrl-c ctrl-x D");
    EXPECT_TRUE(std::none_of(table.begin(), table.end(), [](const auto& r) { return r.is_user || r.disabled; }));
}

// Sections are applied in order, and a row is matched by keystroke together with context. Of the
// four pairs used here, two hit built-in rows and two are appended, so 83 rows become 85.
TEST(KeymapDisplay, UserSectionsMergeIntoTheTable) {
    const std::vector<KeymapSection> user = {
        {input, Bindings{{"ctrl-c ctrl-x d", "KillDrawer"}}},
        {input, Bindings{{"cmd-o", "OpenInEditor"}}},
        {global, Bindings{{"cmd-q", std::nullopt}}},
        {global, Bindings{{"cmd-j", std::nullopt}}},
        {global, Bindings{{"cmd-q", "QuitNow"}}},
        {global, Bindings{{"cmd-j", "Jump"}}},
    };
    const auto rows = merge_display_bindings(user);
    const auto& table = display_table();
    ASSERT_EQ(rows.size(), 85u);

    // Rows 65 and 75 both match this keystroke in Input; the user's action goes to the first and
    // the search ends there.
    EXPECT_EQ(rows[65].action, "KillDrawer");
    EXPECT_TRUE(rows[65].is_user);
    EXPECT_EQ(rows[75], table[75]) << "the second row with that keystroke stays";
    EXPECT_EQ(rows[0], table[0]) << "a binding in another context does not touch the global row";

    // Disabled, then rebound: the action changes and the row stays disabled.
    EXPECT_EQ(rows[4].action, "QuitNow");
    EXPECT_TRUE(rows[4].is_user);
    // The later binding sets the action but does not clear the flag left by the earlier null
    // entry, so the order of sections affects the result.
    EXPECT_TRUE(rows[4].disabled);

    // The Input binding for cmd-o found no row with its context, so it became the first appended
    // row, at index 83.
    EXPECT_EQ(rows[83], (DisplayBinding{"cmd-o", "OpenInEditor", "User", "User-defined binding", input, true, false}));
    // An added row is found again by a later section.
    EXPECT_EQ(rows[84], (DisplayBinding{"cmd-j", "Jump", "User", "Disabled by user", global, true, true}));
}

TEST_F(KeymapTest, DisplayBindingsReadTheUserFile) {
    // Passing true writes two entries: null for ctrl-c ctrl-t, which marks an existing row, and
    // alt-t, which adds row 84 at index 83.
    ASSERT_TRUE(rebind_action("CycleTodo", "ctrl-c ctrl-t", "alt-t", input, true).ok());
    const auto rows = build_display_bindings();
    ASSERT_EQ(rows.size(), 84u);
    EXPECT_EQ(rows[34].keystroke, "ctrl-c ctrl-t");
    EXPECT_TRUE(rows[34].disabled);
    // Disabling keeps the row's action, so the user can still see what the keystroke used to do.
    EXPECT_EQ(rows[34].action, "CycleTodo");
    EXPECT_EQ(rows[83], (DisplayBinding{"alt-t", "CycleTodo", "User", "User-defined binding", input, true, false}));
}

// A conflict is an enabled row with the same key and the same context whose action differs from
// the one given. Passing no action excludes nothing, so the row's own action is reported too.
TEST(KeymapDisplay, Conflicts) {
    // auto makes a copy here, so setting a flag on rows further down does not change the shared
    // built-in table.
    auto rows = display_table();
    EXPECT_TRUE(find_conflicts_in("cmd-s", global, "Save", rows).empty());
    EXPECT_EQ(find_conflicts_in("cmd-s", global, std::nullopt, rows), (std::vector<DisplayBinding>{rows[1]}));
    EXPECT_EQ(find_conflicts_in("cmd-s", global, "SaveAll", rows).size(), 1u);
    // cmd-s is bound globally, and contexts must be equal, so the global row does not clash with
    // an Input binding.
    EXPECT_TRUE(find_conflicts_in("cmd-s", input, std::nullopt, rows).empty());
    // Rows 65 and 75 share this keystroke. Excluding DeleteFootnote removes row 75 and leaves row
    // 65.
    EXPECT_EQ(find_conflicts_in("ctrl-c ctrl-x d", input, "DeleteFootnote", rows),
              (std::vector<DisplayBinding>{rows[65]}));
    // One key however the text orders its modifiers; the command key is Ctrl+Alt.
    ASSERT_EQ(find_conflicts_in("shift-alt-left", input, "PromoteSubtree", rows).size(), 1u);
    EXPECT_EQ(find_conflicts_in("shift-alt-left", input, "PromoteSubtree", rows)[0].action, "TableDeleteColumn");
    // cmd stands for Ctrl and Alt together, so ctrl-alt-s finds the row written as cmd-s.
    EXPECT_EQ(find_conflicts_in("ctrl-alt-s", global, std::nullopt, rows), (std::vector<DisplayBinding>{rows[1]}));
    EXPECT_TRUE(find_conflicts_in("alt-left", input, "TableMoveColumnLeft", rows).empty());
    // A disabled row no longer takes the keystroke, so the key becomes free for another action.
    rows[1].disabled = true;
    EXPECT_TRUE(find_conflicts_in("cmd-s", global, std::nullopt, rows).empty());
}

TEST(KeymapDisplay, KeysInTheDesktopsWords) {
    struct Case {
        const char* keys;
        const char* shown;
    };
    // Modifiers are shown in the order Ctrl, Shift, Alt. cmd becomes Ctrl+Alt, except with arrows
    // as in cmd-left, which is shown as Home. An empty key leaves just the modifiers, a second
    // dash is the key itself, and an unknown modifier such as the "a" in a-b is dropped.
    // Keystrokes are separated by any run of blanks, including a no-break space. Upper-casing
    // follows Unicode, so one letter can become two, as ß becomes SS.
    const Case cases[] = {
        {"ctrl-c ctrl-x p", "Ctrl+C Ctrl+X P"},
        {"cmd-shift-s", "Ctrl+Shift+Alt+S"},
        {"cmd-1", "Ctrl+Alt+1"},
        {"cmd-left", "Home"},
        {"cmd-shift-up", "Ctrl+Shift+Home"},
        {"super-1", "Super+1"},
        // A capital is Shift and the letter, told apart from the small one.
        {"ctrl-c ctrl-x d", "Ctrl+C Ctrl+X D"},
        {"ctrl-c ctrl-x D", "Ctrl+C Ctrl+X Shift+D"},
        // One order for the modifiers, whatever order they are written in.
        {"shift-alt-left", "Shift+Alt+Left"},
        {"alt-shift-left", "Shift+Alt+Left"},
        {"ctrl-shift-p", "Ctrl+Shift+P"},
        {"cmd-,", "Ctrl+Alt+,"},
        {"ctrl-", "Ctrl"},
        {"cmd--", "Ctrl+Alt+-"},
        {"f5", "F5"},
        {"a-b", "B"},
        {"ctrl-c  \t ctrl-x\u00a0D", "Ctrl+C Ctrl+X Shift+D"},
        {"  ", ""},
        {"up down left right", "Up Down Left Right"},
        {"enter tab space escape delete backspace", "Enter Tab Space Esc Delete Backspace"},
        {"shift-pagedown", "Shift+Page Down"},
        {"ctrl-é", "Ctrl+É"},
        {"ctrl-ß", "Ctrl+SS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(format_key_display(c.keys), c.shown);
    }
    // The pieces are "ctrl", "c ctrl" and "t". The middle one is no known modifier and is dropped,
    // so sequences have to go through format_key_display, which splits at blanks first.
    EXPECT_EQ(format_single_key("ctrl-c ctrl-t"), "Ctrl+T") << "split at dashes only: the last key piece wins";
    EXPECT_EQ(format_main_key("left"), "Left");
}

}  // namespace

}  // namespace keymap_utils_test
