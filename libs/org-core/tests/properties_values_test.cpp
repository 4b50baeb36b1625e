/*
 * Checks which value a property has for a heading and what is built on that answer. Special names
 * are answered from the heading line and its planning lines; other keys go through the heading's
 * own drawer, then its ancestors' drawers, then the buffer's #+PROPERTY values. Allowed values use
 * the same inheritance under the key with _ALL appended, and cycling picks the next value from
 * that list. Key collection and the searches look at drawers alone, without inheritance.
 */
#include "org_core/properties.hpp"

#include <gtest/gtest.h>

#include <string>

namespace properties_values_test {

namespace {

using namespace properties;
using Strings = std::vector<std::string>;

TEST(PropertiesSpecial, FromTheHeadingLine) {
    struct Case {
        std::string line;
        std::string name;
        std::optional<std::string> value;
    };
    const std::vector<Case> cases = {
        {"** TODO [#A] Write report :work:", "ITEM", "Write report"},
        {"** TODO [#A] Write report :work:", "item", "Write report"},
        {"** TODO [#A] Write report :work:", "TODO", "TODO"},
        {"** TODO [#A] Write report :work:", "PRIORITY", "A"},
        {"** TODO [#A] Write report :work:", "TAGS", ":work:"},
        {"** TODO [#A] Write report :work:", "LEVEL", "2"},
        {"** TODO [#A] Write report :work:", "FOO", std::nullopt},
        {"* Paint [#B] fence", "ITEM", "Paint  fence"},
        {"* TODOS list", "TODO", std::nullopt},
        {"* todo list", "TODO", std::nullopt},
        {"* :a:", "TAGS", std::nullopt},
        {"* :a:", "ITEM", ":a:"},
        {"*\tTabbed :x:", "ITEM", "Tabbed"},
        {"* DONE Crlf :t:\r", "TAGS", ":t:"},
        {"* ", "ITEM", std::nullopt},
        {"plain", "LEVEL", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(get_special_property(c.line, 0, c.name), c.value) << c.line << " " << c.name;
}

TEST(PropertiesSpecial, PlanningTimestamps) {
    const std::string t = "* H\nSCHEDULED: <2024-01-05 Fri>\nCLOSED: [2024-01-05 Fri 10:00]\n* Next\nDEADLINE: <2024-02-01 Thu>\n";
    EXPECT_EQ(get_special_property(t, 0, "Scheduled"), "<2024-01-05 Fri>");
    EXPECT_EQ(get_special_property(t, 0, "CLOSED"), "[2024-01-05 Fri 10:00]");
    // The DEADLINE line stands below the next heading and so does not count for the first one.
    EXPECT_EQ(get_special_property(t, 0, "DEADLINE"), std::nullopt);
    // A planning keyword is recognised at the very start of its line. Indentation hides it, and so
    // does another entry before it, as the SCHEDULED of the next text shows.
    EXPECT_EQ(get_special_property("* H\n  SCHEDULED: <2024-01-05 Fri>", 0, "SCHEDULED"), std::nullopt);
    const std::string both = "* H\nDEADLINE: <2024-01-10 Wed> SCHEDULED: <2024-01-05 Fri>";
    EXPECT_EQ(get_special_property(both, 0, "DEADLINE"), "<2024-01-10 Wed>");
    EXPECT_EQ(get_special_property(both, 0, "SCHEDULED"), std::nullopt);
    // The keyword and its timestamp share a line.
    EXPECT_EQ(get_special_property("* H\nDEADLINE:\n<2024-01-10 Wed>", 0, "DEADLINE"), std::nullopt);
    // A heading directly followed by another has no planning of its own.
    EXPECT_EQ(get_special_property("* A\n* B\nDEADLINE: <2024-01-10 Wed>", 0, "DEADLINE"), std::nullopt);
}

TEST(PropertiesInheritance, DrawersThenBufferWithNil) {
    struct Case {
        const char* name;
        std::string text;
        std::string key;
        std::optional<std::string> value;
    };
    const std::string buffer_line = "#+PROPERTY: CATEGORY inbox\n";
    // The nearest value wins. A nil ends the search with no value instead of passing on to the
    // next level, so "nil in parent" does not fall back to inbox. An empty value is a value and
    // ends the search as well.
    const std::vector<Case> cases = {
        {"from parent", buffer_line + "* P\n:PROPERTIES:\n:category: work\n:END:\n** C\n", "CATEGORY", "work"},
        {"nil in parent", buffer_line + "* P\n:PROPERTIES:\n:CATEGORY: nil\n:END:\n** C\n", "CATEGORY", std::nullopt},
        {"buffer only", buffer_line + "* P\n** C\n", "CATEGORY", "inbox"},
        {"buffer any case", buffer_line + "* P\n** C\n", "category", "inbox"},
        {"own wins", buffer_line + "* P\n:PROPERTIES:\n:CATEGORY: work\n:END:\n** C\n:PROPERTIES:\n:CATEGORY: own\n:END:\n",
         "CATEGORY", "own"},
        {"nil in buffer", "#+PROPERTY: X nil\n* P\n** C\n", "X", std::nullopt},
        {"grandparent", "* G\n:PROPERTIES:\n:X: g\n:END:\n** P\n*** C\n", "X", "g"},
        {"earlier sibling ignored", "* S\n:PROPERTIES:\n:X: s\n:END:\n* P\n** C\n", "X", std::nullopt},
        {"empty value", "* P\n:PROPERTIES:\n:X:\n:END:\n** C\n", "X", ""},
    };
    for (const auto& c : cases) {
        // The last line that starts with a star is the heading asked about; adding one steps over
        // the line feed. A drawer below it does not matter.
        const std::size_t child = c.text.rfind("\n*") + 1;
        EXPECT_EQ(resolve_inherited_property(c.text, child, c.key, parse_buffer_properties(c.text)), c.value) << c.name;
    }
}

TEST(PropertiesAllowedValues, SplitAndLookup) {
    // A quote groups words when it starts a value, and its partner ends the value even without a
    // blank after it, so "x"y gives two. Inside a word it is an ordinary character. An open quote
    // runs to the end, and an empty pair yields nothing.
    EXPECT_EQ(split_allowed_values("a \"b c\" d"), (Strings{"a", "b c", "d"}));
    EXPECT_EQ(split_allowed_values("\"\""), Strings{});
    EXPECT_EQ(split_allowed_values("\"open ended"), Strings{"open ended"});
    EXPECT_EQ(split_allowed_values("\"x\"y"), (Strings{"x", "y"}));
    EXPECT_EQ(split_allowed_values("a\"b  c"), (Strings{"a\"b", "c"}));

    const std::string t = "* G\n:PROPERTIES:\n:Effort_ALL: 1 2\n:END:\n** S\n:PROPERTIES:\n:X_ALL: s\n:END:\n** P\n*** C\n";
    // The list comes from the grandparent G. S is an earlier sibling of P, so its X_ALL does not
    // reach C.
    EXPECT_EQ(parse_allowed_values(t, t.find("*** C"), "Effort"), (Strings{"1", "2"}));
    EXPECT_EQ(parse_allowed_values(t, t.find("*** C"), "X"), Strings{});
    // Offset 22 is the heading, right after the first line. Here nil is returned as an ordinary
    // entry, while resolve_inherited_property takes it to mean no value.
    EXPECT_EQ(parse_allowed_values("#+PROPERTY: Y_ALL nil\n* H\n", 22, "y"), Strings{"nil"});
}

TEST(PropertiesAllowedValues, Cycling) {
    const std::string head = "#+PROPERTY: Effort_ALL 0:10 0:30 1:00\n* H\n:PROPERTIES:\n";
    // Puts the value into an indented line with trailing blanks, cycles it and cuts that line out
    // of the result, which works because the text before it stays the same. The expected lines
    // show that the indentation and the trailing blanks are gone.
    auto line_after = [&](const std::string& value, bool forward) -> std::optional<std::string> {
        const std::string t = head + "  :Effort: " + value + "  \n:END:\n";
        auto out = cycle_property_value(t, t.find(":Effort:") + 2, forward);
        if (!out) return std::nullopt;
        return out->substr(head.size(), out->find('\n', head.size()) - head.size());
    };
    // Cycling wraps at both ends. A value that is not in the list, such as 2:00, goes to the first
    // entry in either direction.
    EXPECT_EQ(line_after("0:30", true), ":Effort: 1:00");
    EXPECT_EQ(line_after("1:00", true), ":Effort: 0:10");
    EXPECT_EQ(line_after("0:10", false), ":Effort: 1:00");
    EXPECT_EQ(line_after("2:00", true), ":Effort: 0:10");
    EXPECT_EQ(line_after("2:00", false), ":Effort: 0:10");
    EXPECT_FALSE(cycle_property_value("* H\n:PROPERTIES:\n:Effort: 1\n:END:\n", 20, true));
    // A property line above the first heading is not cycled, although the buffer has a list for
    // its key.
    EXPECT_FALSE(cycle_property_value(":Effort: 1\n#+PROPERTY: Effort_ALL 1 2\n", 2, true));
    const std::string crlf = "* H\r\n:PROPERTIES:\r\n:Effort_ALL: a b\r\n:K_ALL: a b\r\n:K: a\r\n:END:\r\n";
    EXPECT_EQ(cycle_property_value(crlf, crlf.find(":K:"), true),
              "* H\r\n:PROPERTIES:\r\n:Effort_ALL: a b\r\n:K_ALL: a b\r\n:K: b\r\n:END:\r\n");
}

TEST(PropertiesKeys, CollectedAndStandard) {
    const std::string t = "* A\n:PROPERTIES:\n:ID: 1\n:Effort: 2\n:END:\n* B\n:PROPERTIES:\n:id: 1\n:ID: 3\n:END:\n";
    // Equal keys are merged, but spellings that differ in case stay apart. The order is by byte,
    // so capitals come before small letters.
    EXPECT_EQ(collect_property_keys(t), (Strings{"Effort", "ID", "id"}));
    EXPECT_EQ(collect_property_keys("* A\n:PROPERTIES:\n:ID: 1\n:END:\n* B\n:PROPERTIES:\n:id: 1\n:END:\n"),
              (Strings{"ID", "id"}));
    // Fourteen standard keys plus id make 15; the ID of the text coincides with the standard one.
    EXPECT_EQ(collect_property_keys_with_standard("* A\n:PROPERTIES:\n:ID: 1\n:END:\n* B\n:PROPERTIES:\n:id: 1\n:END:\n").size(),
              15u);
    EXPECT_EQ(collect_property_keys_with_standard(""),
              (Strings{"ARCHIVE", "CATEGORY", "COLUMNS", "COOKIE_DATA", "CUSTOM_ID", "EFFORT", "EXPORT_AUTHOR",
                       "EXPORT_DATE", "EXPORT_TITLE", "ID", "LOGGING", "NOBLOCKING", "ORDERED", "UNNUMBERED"}));
    // A key in the text replaces the standard key that differs from it in case alone, so EFFORT
    // gives way to effort.
    const auto with_effort = collect_property_keys_with_standard("* A\n:PROPERTIES:\n:effort: 1\n:END:\n");
    EXPECT_EQ(std::count(with_effort.begin(), with_effort.end(), "EFFORT"), 0);
    EXPECT_EQ(with_effort.back(), "effort");
    EXPECT_EQ(collect_property_keys("#+PROPERTY: X 1\n"), Strings{});
}

TEST(PropertiesSearch, ExactPatternAndSparseTree) {
    const std::string t =
        "* P\n:PROPERTIES:\n:STATUS: open\n:END:\n"
        "** A\n:PROPERTIES:\n:STATUS: Done\n:END:\n"
        "** B\n:PROPERTIES:\n:STATUS: done later\n:END:\n"
        "*** C\n"
        "* Q\n** R\n*** S\n:PROPERTIES:\n:status: done\n:END:\n";
    const std::size_t a = t.find("** A"), b = t.find("** B"), s = t.find("*** S");
    // The exact search compares the whole value in any case: Done matches, "done later" does not.
    EXPECT_EQ(search_by_property(t, "status", "done"), (std::vector<std::size_t>{a, s}));
    // A pattern is case-sensitive unless it says (?i), and may match part of the value. C has no
    // status of its own and is not found through B, even by the second pattern. A pattern that
    // does not compile gives no matches.
    EXPECT_EQ(search_by_property_regex(t, "status", "^do"), (std::vector<std::size_t>{b, s}));
    EXPECT_EQ(search_by_property_regex(t, "status", "(?i)^do"), (std::vector<std::size_t>{a, b, s}));
    EXPECT_EQ(search_by_property_regex(t, "status", "["), std::vector<std::size_t>{});
    // Look-around is refused for user patterns.
    EXPECT_EQ(search_by_property_regex(t, "status", "(?=d)"), std::vector<std::size_t>{});

    const auto all = sparse_tree_property_search(t, "STATUS", "{}");
    EXPECT_EQ(all.matches.size(), 4u);
    EXPECT_TRUE(sparse_tree_property_search(t, "STATUS", "{[}").matches.empty());

    const auto tree = sparse_tree_property_search(t, "status", "done");
    ASSERT_EQ(tree.matches.size(), 2u);
    EXPECT_EQ(tree.matches[0].line, "** A");
    EXPECT_EQ(tree.matches[0].line_index, 4u);
    EXPECT_EQ(tree.matches[0].level, 2u);
    EXPECT_EQ(tree.matches[0].offset, a);
    EXPECT_TRUE(tree.matches[0].tags.empty());
    EXPECT_EQ(tree.matches[1].line, "*** S");
    // P once for A; Q and R for S.
    EXPECT_EQ(tree.ancestor_lines, (std::vector<std::size_t>{0, 13, 14}));
}

}  // namespace

}  // namespace properties_values_test
