/*
 * Checks how #+TAGS and #+TAG_FACES lines become groups and colours, and how the parsed groups
 * then steer shortcuts and mutual exclusion. The parsing tests are tables of a text and its exact
 * expected result, so entries that must be dropped are covered by their absence. The shortcut test
 * feeds parsed groups on to the functions that use them.
 */
#include "org_core/tags.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tags_definitions_test {

namespace {

using namespace tags;
using Strings = std::vector<std::string>;

// Leaving out the key gives a tag without a shortcut.
TagDefinition tag(std::string name, std::optional<char32_t> key = std::nullopt) { return {std::move(name), key}; }

TEST(TagDefinitions, Lines) {
    struct Case {
        std::string text;
        std::vector<TagGroup> groups;
    };
    // A group lists its tags, its patterns, its name and whether it is exclusive. Malformed
    // entries vanish whole: "a-b" and "c(de)" leave only "d". An unclosed "{" yields a plain
    // group, not an exclusive one. A pattern such as {z.*} is kept only when the group has a name,
    // and a key on the name itself, as in "G(g)", is dropped. "[ ]" still gives an empty group,
    // while "{}" gives none.
    const std::vector<Case> cases = {
        {"#+tags: a(x) b", {{{tag("a", U'x'), tag("b")}, {}, std::nullopt, false}}},
        {"#+TAGS: a-b c(de) d", {{{tag("d")}, {}, std::nullopt, false}}},
        {"#+TAGS: { a b", {{{tag("a"), tag("b")}, {}, std::nullopt, false}}},
        {"#+TAGS: [ a", {{{tag("a")}, {}, std::nullopt, false}}},
        {"#+TAGS: [ : a b ]", {{{tag("a"), tag("b")}, {}, std::nullopt, false}}},
        {"#+TAGS: [ ]", {{{}, {}, std::nullopt, false}}},
        {"#+TAGS: [ x y {z.*} ]", {{{tag("x"), tag("y")}, {}, std::nullopt, false}}},
        {"#+TAGS: a b [c d] e",
         {{{tag("a"), tag("b")}, {}, std::nullopt, false},
          {{tag("c"), tag("d")}, {}, std::nullopt, false},
          {{tag("e")}, {}, std::nullopt, false}}},
        {"#+TAGS: [ GTD : Work Home(h) {P@.+} ]", {{{tag("Work"), tag("Home", U'h')}, {"P@.+"}, "GTD", false}}},
        {"#+TAGS: { @work(w) @home(h) }", {{{tag("@work", U'w'), tag("@home", U'h')}, {}, std::nullopt, true}}},
        {"#+TAGS: { Place : @work @home }", {{{tag("@work"), tag("@home")}, {}, "Place", true}}},
        {"#+TAGS: [ Two words : a ]", {{{tag("a")}, {}, "Two words", false}}},
        {"#+TAGS: [ G(g) : a ]", {{{tag("a")}, {}, "G", false}}},
        {"#+TAGS: {}", {}},
        {"#+TAGS: é(ü)", {{{tag("é", U'ü')}, {}, std::nullopt, false}}},
        // The keyword alone does not take the next line as its declaration.
        {"#+TAGS:\n* Heading\n", {}},
        {"#+TAGS: a\n#+TAGS: b\n",
         {{{tag("a")}, {}, std::nullopt, false}, {{tag("b")}, {}, std::nullopt, false}}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_tag_definitions(c.text), c.groups) << c.text;
}

TEST(TagDefinitions, ShortcutsAndExclusion) {
    // Both lines claim the key k, and the later one wins, so the map holds only "b".
    const auto groups = parse_tag_definitions("#+TAGS: a(k) { @work @home } \n#+TAGS: b(k) { @home x } y");
    EXPECT_EQ(tag_shortcut_map(groups), (std::map<char32_t, std::string>{{U'k', "b"}}));
    // "@work" goes because it shares an exclusive group with "@home"; "urgent" is in no group and
    // stays. The new tag is added at the end.
    EXPECT_EQ(enforce_mutual_exclusion({"urgent", "@work"}, "@home", groups), (Strings{"urgent", "@home"}));
    // "@home" sits in two exclusive groups and removes the other members of both.
    EXPECT_EQ(enforce_mutual_exclusion({"@work", "x", "y", "@home"}, "@home", groups), (Strings{"y", "@home"}));
    // Non-exclusive groups play no part.
    EXPECT_EQ(enforce_mutual_exclusion({"a"}, "y", groups), (Strings{"a", "y"}));
}

TEST(TagFaces, LongAndShortForms) {
    struct Case {
        std::string text;
        TagFaces faces;
    };
    // A face is a foreground and a background, either of which may be missing; other properties
    // such as :weight are ignored. When a tag is given twice the last entry wins, within a line
    // and across lines, whichever form each uses.
    const std::vector<Case> cases = {
        {R"(#+TAG_FACES: ("urgent" . (:foreground "white" :background "red")) ("later" . (:foreground "gray")))",
         {{"urgent", {"white", "red"}}, {"later", {"gray", std::nullopt}}}},
        {"#+TAG_FACES: work:blue home:#00aa00", {{"work", {"blue", std::nullopt}}, {"home", {"#00aa00", std::nullopt}}}},
        {R"(#+tag_faces: ( "a" . ( :weight bold :background "#fff" ) ))", {{"a", {std::nullopt, "#fff"}}}},
        // An entry without colours is skipped and still rules out the short form.
        {R"(#+TAG_FACES: ("ok" . (:foreground "green")) ("none" . (:weight bold)) x:red)", {{"ok", {"green", std::nullopt}}}},
        {"#+TAG_FACES: a:red\n#+TAG_FACES: (\"a\" . (:foreground \"blue\"))\n", {{"a", {"blue", std::nullopt}}}},
        {"#+TAG_FACES: a:red a:green", {{"a", {"green", std::nullopt}}}},
        {"#+TAG_FACES:\nwork:blue\n", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_tag_faces(c.text), c.faces) << c.text;
}

}  // namespace

}  // namespace tags_definitions_test
