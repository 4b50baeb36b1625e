// Org completion: the context chosen from the line before the cursor, the
// rows offered in their order, the replaced range and the triggers.

#include "org_editor/completion.hpp"

#include <gtest/gtest.h>

#include <optional>

#include <string>
#include <variant>
#include <vector>

#include "platform/test_app.hpp"

namespace completion_test {

namespace {

using org_editor::OrgCompletionProvider;

// What a case compares. With no items offered, the range and new text keep their defaults and say
// nothing.
struct Offered {
    std::vector<std::string> labels;
    lsp::Range range;       // of the first item
    std::string new_text;   // of the first item
};

// "|" marks the cursor.
Offered offered(const std::string& marked) {
    // The marker's position becomes the cursor's byte offset once the marker is erased. Every
    // marked text needs one: without it, erase would throw.
    const std::size_t cursor = marked.find('|');
    std::string text = marked;
    text.erase(cursor, 1);
    Offered out;
    const auto items = OrgCompletionProvider::items_at(platform::Rope(text), cursor);
    for (const auto& item : items) {
        out.labels.push_back(item.label);
        EXPECT_EQ(item.kind, lsp::CompletionItemKind::Keyword);
        EXPECT_EQ(item.filter_text, item.label);
    }
    if (!items.empty()) {
        // The edit is an optional variant, and std::get throws if it holds anything but a plain
        // TextEdit.
        const auto& edit = std::get<lsp::TextEdit>(*items.front().text_edit);
        out.range = edit.range;
        out.new_text = edit.new_text;
    }
    return out;
}

// A range within one line, its end exclusive: range(0, 2, 11) covers the nine characters of
// "#+begin_s" after two blanks.
lsp::Range range(std::uint32_t line, std::uint32_t from, std::uint32_t to) { return {{line, from}, {line, to}}; }

// Order matters here, as the labels are compared as a list: block openings first, then the
// keywords, then the block endings.
const std::vector<std::string> all_keywords = {
    "#+BEGIN_CENTER", "#+BEGIN_COMMENT", "#+BEGIN_EXAMPLE", "#+BEGIN_EXPORT", "#+BEGIN_QUOTE", "#+BEGIN_SRC",
    "#+BEGIN_VERSE",  "#+AUTHOR:",       "#+DATE:",         "#+FILETAGS:",    "#+HTML_HEAD:",  "#+INCLUDE:",
    "#+LATEX_HEADER:", "#+OPTIONS:",     "#+PROPERTY:",     "#+SETUPFILE:",   "#+STARTUP:",    "#+TITLE:",
    "#+ATTR_HTML:",   "#+ATTR_LATEX:",   "#+CAPTION:",      "#+NAME:",        "#+RESULTS:",    "#+END_CENTER",
    "#+END_COMMENT",  "#+END_EXAMPLE",   "#+END_EXPORT",    "#+END_QUOTE",    "#+END_SRC",     "#+END_VERSE",
};

// Also in the expected order; "bash" comes first, so its text is the one checked after
// "#+BEGIN_SRC ".
const std::vector<std::string> all_languages = {
    "bash", "c", "cpp", "css", "elisp", "go", "html", "java", "javascript", "json", "latex",
    "markdown", "org", "python", "ruby", "rust", "shell", "sql", "swift", "toml", "typescript", "yaml",
};

// One row of the table test. Leaving the range empty skips the checks of range and new text, as
// the cases that offer nothing do.
struct Case {
    const char* what;
    std::string marked;
    std::vector<std::string> labels;
    std::optional<lsp::Range> range;
    std::string new_text;
};

TEST(OrgCompletion, OffersTheRowsOfTheLineContext) {
    const std::vector<Case> cases = {
        {"a lone # is not a keyword yet", "#|", {}, std::nullopt, ""},
        {"#+ lists every keyword row", "#+|", all_keywords, range(0, 0, 2), "#+BEGIN_CENTER\n"},
        {"lower case after blanks", "  #+begin_s|", {"#+BEGIN_SRC"}, range(0, 2, 11), "#+BEGIN_SRC "},
        {"#+BEGIN_SRC without the blank", "#+BEGIN_SRC|", {"#+BEGIN_SRC"}, range(0, 0, 11), "#+BEGIN_SRC "},
        {"#+BEGIN_SRC with the blank", "#+BEGIN_SRC |", all_languages, range(0, 12, 12), "bash\n"},
        {"a language prefix", "#+begin_src py|", {"python"}, range(0, 12, 14), "python\n"},
        {"a lone colon", ":|", {":END:", ":PROPERTIES:", ":LOGBOOK:"}, range(0, 0, 1), ":END:\n"},
        {"a drawer prefix", "  :pro|", {":PROPERTIES:"}, range(0, 2, 6), ":PROPERTIES:\n"},
        {"a colon prefix with a blank", ": x|", {}, std::nullopt, ""},
        {"a heading line", "* #+TI|", {}, std::nullopt, ""},
        {"plain text", "text #+|", {}, std::nullopt, ""},
        {"only the text before the cursor", "#+TI|TLE: Notes", {"#+TITLE:"}, range(0, 0, 4), "#+TITLE: "},
        {"the cursor's line", "* H\nx\n#+RES|", {"#+RESULTS:"}, range(2, 0, 5), "#+RESULTS:\n"},
        {"columns count characters", "\xc3\xa9\xc3\xa9\n\t#+na|", {"#+NAME:"}, range(1, 1, 5), "#+NAME: "},
        {"nothing matches", "#+ZZ|", {}, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const Offered got = offered(c.marked);
        EXPECT_EQ(got.labels, c.labels) << c.what;
        // The labels are compared in every case, so an unexpected offer fails even where no range
        // is given.
        if (c.range) {
            EXPECT_EQ(got.range, *c.range) << c.what;
            EXPECT_EQ(got.new_text, c.new_text) << c.what;
        }
    }
}

// The rank is padded to three digits because sort texts compare as strings: unpadded, "9_" would
// come after "10_".
TEST(OrgCompletion, SortTextPadsTheRank) {
    const auto items = OrgCompletionProvider::items_at(platform::Rope(std::string(":E")), 2);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].sort_text, "010_:END:");
}

// The whole typed text decides, not its last character: "ab1" triggers as a run of word
// characters, while "a b" and "##" don't, although "#" and a blank do alone. A two-byte letter
// counts as a word character, and empty text never triggers.
TEST(OrgCompletion, TriggersOnOrgPunctuationAndWordCharacters) {
    OrgCompletionProvider provider;
    platform::TestApp t;
    const std::vector<std::pair<std::string, bool>> cases = {
        {" ", true},  {"#", true},  {"+", true},       {":", true},  {"_", true},  {"a", true}, {"7", true},
        {"ab1", true}, {"\xc3\xa9", true}, {"", false}, {".", false}, {"-", false}, {"a b", false}, {"##", false},
    };
    for (const auto& [typed, triggers] : cases)
        EXPECT_EQ(provider.is_completion_trigger(0, typed, t.app), triggers) << '"' << typed << '"';
}

}  // namespace

}  // namespace completion_test
