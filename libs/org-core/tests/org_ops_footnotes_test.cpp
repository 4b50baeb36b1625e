/*
 * Checks how footnotes are found in a text and how they are followed, inserted, deleted,
 * renumbered and sorted. The scanner tests come first and settle what counts as a reference, a
 * definition or an inline note. The editing tests then compare the complete new text and cursor,
 * or an empty result where the edit is refused. Offsets are bytes, and each test builds its own
 * texts, so none depends on another having run.
 */
#include "org_core/org_ops/footnotes.hpp"

#include "org_ops_test_support.hpp"

#include <gtest/gtest.h>

#include <string>

namespace org_ops_footnotes_test {

namespace {

using namespace org_ops;
using org_ops_test::edit_is_sound;

// Turns the scanner's ranges into the text they cover, in the scanner's order, so that the tables
// can be read without counting offsets. Each slice is copied into a string because substr on a
// view only points into the argument.
std::vector<std::pair<std::string, FootnoteKind>> found(std::string_view text) {
    std::vector<std::pair<std::string, FootnoteKind>> out;
    for (const auto& f : compute_footnote_ranges(text)) out.emplace_back(std::string(text.substr(f.start, f.end - f.start)), f.kind);
    return out;
}

TEST(OrgOpsFootnotes, ScannerKindsAndProtection) {
    using K = FootnoteKind;
    using V = std::vector<std::pair<std::string, FootnoteKind>>;
    struct Case { const char* name; std::string text; V expected; };
    // A definition needs its label at column 0 and a blank behind the bracket; indented, directly
    // followed by text or at the very end of the text, the same label is a reference. A block
    // hides its content only if its end line exists.
    const Case cases[] = {
        {"code span", "~[fn:1]~ x", {}},
        {"source block", "#+BEGIN_SRC\n[fn:2]\n#+END_SRC\n", {}},
        {"unclosed block protects nothing", "#+begin_src\n[fn:3]\n", {{"[fn:3]", K::Reference}}},
        {"definition", "[fn:1] Note", {{"[fn:1]", K::Definition}}},
        {"indented is a reference", "  [fn:1] Note", {{"[fn:1]", K::Reference}}},
        {"no space is a reference", "[fn:1]Note", {{"[fn:1]", K::Reference}}},
        {"at end of text", "x\n[fn:1]", {{"[fn:1]", K::Reference}}},
        {"inline kinds", "a[fn::anon] b[fn:n:named]", {{"[fn::anon]", K::AnonymousInline}, {"[fn:n:named]", K::NamedInline}}},
        {"blank in label", "[fn:a b]", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(found(c.text), c.expected) << c.name;
}

TEST(OrgOpsFootnotes, DefinitionText) {
    const std::string text = "[fn:2] Two\ncontinued\n\nsecond paragraph\n\n\n* Next\n";
    auto notes = compute_footnote_ranges(text);
    // The count is asserted, not merely expected, because notes[0] on an empty vector would be
    // undefined behaviour.
    ASSERT_EQ(notes.size(), 1u);
    auto r = *notes[0].definition_text;
    // A single blank line stays inside the definition, while the blank lines before the heading
    // are left out.
    EXPECT_EQ(text.substr(r.start, r.end - r.start), "Two\ncontinued\n\nsecond paragraph");

    // The first text ends at the heading, the second at the next definition and without its two
    // trailing blanks. The third label starts at 28, so its text is 35 to 36.
    const std::string two = "[fn:1] one\n* H\n[fn:2] two  \n[fn:3] x";
    notes = compute_footnote_ranges(two);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].definition_text, (TextRange{7, 10}));
    EXPECT_EQ(notes[1].definition_text, (TextRange{22, 25}));
    EXPECT_EQ(notes[2].definition_text, (TextRange{35, 36}));
    // With no text the range is empty and sits at 6, right behind the bracket and before the
    // blank.
    EXPECT_EQ(compute_footnote_ranges("[fn:1] ")[0].definition_text, (TextRange{6, 6}));
}

TEST(OrgOpsFootnotes, Jump) {
    // The reference covers 3 to 9 and the definition starts at 12, so a jump lands on the first
    // byte of the other label.
    const std::string text = "See[fn:1].\n\n[fn:1] Note.";
    EXPECT_EQ(footnote_jump(text, 5), 12u);
    EXPECT_EQ(footnote_jump(text, 14), 3u);
    EXPECT_EQ(footnote_jump("a[fn:x] b", 3), std::nullopt);
    EXPECT_EQ(footnote_jump("plain", 1), std::nullopt);
}

TEST(OrgOpsFootnotes, Insert) {
    struct Case { const char* name; std::string text; std::size_t cursor; EditResult expected; };
    // The new number is one above the largest numeric label, and labels such as "note" do not
    // count. The cursor ends behind the blank of the new definition, ready for typing: in the
    // first row the label takes 13 to 19 and the cursor is 20. In the last row the label is the
    // largest 64-bit number, so adding one would wrap to 0; 1 is taken, which leaves 2.
    const Case cases[] = {
        // The note keeps ending in a line feed, after the new definition.
        {"first", "Text.", 4, {"Text[fn:1].\n\n[fn:1] \n", 20}},
        {"after largest", "a[fn:1] b[fn:3] c[fn:note]\n", 1, {"a[fn:4][fn:1] b[fn:3] c[fn:note]\n\n[fn:4] \n", 41}},
        // The largest label has no successor: the smallest free number is used.
        {"largest label", "a[fn:18446744073709551615] [fn:1]", 1,
         {"a[fn:2][fn:18446744073709551615] [fn:1]\n\n[fn:2] \n", 48}},
    };
    for (const auto& c : cases) {
        Edit got = insert_footnote(c.text, c.cursor);
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_TRUE(edit_is_sound(got)) << c.name;
    }
}

// Where Org inserts a reference and where it refuses ("Cannot insert a
// footnote here"): the text with "|" at the cursor, and the reference's
// place when there is one.
TEST(OrgOpsFootnotes, InsertsWhereOrgDoes) {
    struct Case { const char* name; std::string marked; std::optional<std::string> expected; };
    // Neighbouring offsets can differ: in "* H :tag:" the place right after the title is accepted
    // and the one after the blank is refused.
    const Case cases[] = {
        {"end of a paragraph", "Text|\n", "Text[fn:1]\n"},
        {"inside a word", "Te|xt\n", "Te[fn:1]xt\n"},
        {"heading title", "* Stand|up\n", "* Stand[fn:1]up\n"},
        {"after the title, before the blanks and tags", "* H| :tag:\n", "* H[fn:1] :tag:\n"},
        {"list item text", "- it|em\n", "- it[fn:1]em\n"},
        {"table cell", "| a| |\n", "| a[fn:1] |\n"},
        {"inline footnote text", "x[fn::no|te]\n", "x[fn::no[fn:1]te]\n"},
        {"verse block", "#+begin_verse\nrhy|me\n#+end_verse\n", "#+begin_verse\nrhy[fn:1]me\n#+end_verse\n"},
        {"after a link", "[[https://a.org][site]]| x\n", "[[https://a.org][site]][fn:1] x\n"},
        {"column 0 of a heading", "|** Standup\n", std::nullopt},
        {"column 0 of a paragraph", "|Text\n", std::nullopt},
        {"in a heading's stars", "*|* Standup\n", std::nullopt},
        {"in a TODO keyword", "* TO|DO Call\n", std::nullopt},
        {"in a priority cookie", "* [#|A] Call\n", std::nullopt},
        {"on a heading's tags", "* H |:tag:\n", std::nullopt},
        {"inside the tags", "* H :t|ag:\n", std::nullopt},
        {"inside a reference", "x[fn:|1]\n\n[fn:1] n\n", std::nullopt},
        {"inside a definition's label", "x[fn:1]\n\n[fn:|1] n\n", std::nullopt},
        {"inside a link's target", "[[https://a.|org][site]]\n", std::nullopt},
        {"inside a link's description", "[[https://a.org][si|te]]\n", std::nullopt},
        {"inside a plain link", "see https://a.|org now\n", std::nullopt},
        {"inside a keyword", "#+TIT|LE: Notes\n", std::nullopt},
        {"on a keyword's value", "#+TITLE: No|tes\n", std::nullopt},
        {"in a source block", "#+begin_src\nco|de\n#+end_src\n", std::nullopt},
        {"in fixed-width text", ": out|put\n", std::nullopt},
        {"in a property drawer", "* H\n:PROPERTIES:\n:ID: a|b\n:END:\n", std::nullopt},
        {"in a planning line", "* H\nSCHEDULED: <2026-12-|18 Fri>\n", std::nullopt},
        {"in verbatim", "a =ver|b= c\n", std::nullopt},
        {"in code", "a ~co|de~ c\n", std::nullopt},
        {"in an item's bullet", " |- item\n", std::nullopt},
    };
    for (const auto& c : cases) {
        // The table row begins with a bar of its own, so its search starts at 1 and finds the
        // cursor mark at 3. The name is wrapped in a string because comparing two char pointers
        // would compare addresses, not letters.
        const std::size_t cursor = c.marked.find('|', c.name == std::string("table cell") ? 1 : 0);
        std::string text = c.marked;
        // Once the mark is erased, its old position is the cursor offset in the clean text.
        text.erase(cursor, 1);
        Edit got = insert_footnote(text, cursor);
        // The query and the edit are run on the same input, so they cannot drift apart on a row
        // without one of them failing.
        EXPECT_EQ(footnote_allowed_at(text, cursor), c.expected.has_value()) << c.name;
        if (!c.expected) {
            EXPECT_EQ(got, std::nullopt) << c.name;
            continue;
        }
        ASSERT_TRUE(got) << c.name;
        // Only the beginning is compared, because the new definition follows at the end of the
        // text; its form is covered by the Insert test.
        EXPECT_EQ(got->text.substr(0, c.expected->size()), *c.expected) << c.name;
    }
}

// Deleting takes the references and the definition only: the blank lines
// above the definition go with it, everything around stays as written.
TEST(OrgOpsFootnotes, Delete) {
    struct Case { const char* name; std::string text; std::size_t cursor; std::optional<EditResult> expected; };
    // A cursor on a reference ends where that reference began: in the first row 2 becomes 1. The
    // blank line above a definition goes and the one below stays, which keeps "A" and "Next
    // paragraph" separate. In the last row the deleted label is empty, and an anonymous note has
    // none; treating the two as equal would remove both.
    const Case cases[] = {
        {"reference and definition", "A[fn:1] b[fn:1].\n\n[fn:1] Note.\n", 2, EditResult{"A b.\n", 1}},
        {"from the definition", "Para[fn:1]\n\n[fn:1] Definition\n", 14, EditResult{"Para\n", 4}},
        {"several definitions", "P[fn:1] and Q[fn:1]\n\n[fn:1] d\n\n[fn:1] e\n", 2, EditResult{"P and Q\n", 1}},
        {"inline footnote and its references", "Para[fn:l:def] and[fn:l]\n", 5, EditResult{"Para and\n", 4}},
        {"anonymous alone", "a[fn::inline] b\n\n\n\nc", 3, EditResult{"a b\n\n\n\nc", 1}},
        {"nothing at cursor", "a[fn:1]", 0, std::nullopt},
        {"paragraphs around stay apart", "A[fn:1]\n\n[fn:1] note\n\nNext paragraph\n", 2,
         EditResult{"A\n\nNext paragraph\n", 1}},
        {"the local variables below stay",
         "A[fn:1]\n\n[fn:1] note\n\n# Local Variables:\n# fill-column: 70\n# End:\n", 2,
         EditResult{"A\n\n# Local Variables:\n# fill-column: 70\n# End:\n", 1}},
        {"blank runs elsewhere stay", "x\n\n\n\ny[fn:1]\n\n[fn:1] n\n", 6, EditResult{"x\n\n\n\ny\n", 6}},
        {"a heading after the definition", "x[fn:1]\n\n[fn:1] n\n* Next\n", 2, EditResult{"x\n* Next\n", 1}},
        // Text inside verbatim blocks is kept exactly as written.
        {"keeps blank lines in blocks", "#+begin_src\na\n\n\n\nb\n#+end_src\ny[fn:1]\n\n[fn:1] n\n", 30,
         EditResult{"#+begin_src\na\n\n\n\nb\n#+end_src\ny\n", 30}},
        {"keeps blank lines in example blocks", "x[fn:1]\n#+BEGIN_EXAMPLE\n\n\n\n#+END_EXAMPLE\n[fn:1] n\n", 2,
         EditResult{"x\n#+BEGIN_EXAMPLE\n\n\n\n#+END_EXAMPLE\n", 1}},
        {"anonymous notes survive a named delete", "a[fn:] b[fn::keep]", 2, EditResult{"a b[fn::keep]", 1}},
    };
    for (const auto& c : cases) {
        Edit got = delete_footnote(c.text, c.cursor);
        EXPECT_EQ(got, c.expected) << c.name;
        // The check also runs on the row without a footnote at the cursor, so the helper has to
        // accept an empty edit.
        EXPECT_TRUE(edit_is_sound(got)) << c.name;
    }
}

TEST(OrgOpsFootnotes, Renumber) {
    struct Case { const char* name; std::string text; std::optional<EditResult> expected; };
    // Numbers follow first appearance, and definitions keep their place. All labels must change in
    // one step: in the first row 3 becomes 1 and 1 becomes 2, and replacing them one after the
    // other would merge the two notes. A text already in order still gives a result; an empty one
    // means there was no numeric label.
    const Case cases[] = {
        {"order of appearance", "a[fn:3] b[fn:1]\n\n[fn:1] one\n[fn:3] three\n",
         EditResult{"a[fn:1] b[fn:2]\n\n[fn:2] one\n[fn:1] three\n", 0}},
        {"other labels untouched", "a[fn:note] [fn:x1] [fn:5]", EditResult{"a[fn:note] [fn:x1] [fn:1]", 0}},
        {"already in order", "a[fn:1] [fn:2]", EditResult{"a[fn:1] [fn:2]", 0}},
        {"prefix labels kept apart", "[fn:2] [fn:1] [fn:10] [fn:3]", EditResult{"[fn:1] [fn:2] [fn:3] [fn:4]", 0}},
        {"no footnotes", "text", std::nullopt},
        {"no numeric labels", "[fn:a]", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(renumber_footnotes(c.text), c.expected) << c.name;
}

TEST(OrgOpsFootnotes, SortDefinitions) {
    struct Case { const char* name; std::string text; std::optional<EditResult> expected; };
    // Definitions are moved into the order of their references. They go below a closing "*
    // Footnotes" heading, which gains a line feed if it lacks one. If another heading follows it,
    // they go to the end of the text instead and the heading stays where it was. In the last row a
    // blank line is put between the block and the moved definitions.
    const Case cases[] = {
        {"reference order", "a[fn:2] b[fn:1]\n\n[fn:1] one\n[fn:2] two\n",
         EditResult{"a[fn:2] b[fn:1]\n\n[fn:2] two\n[fn:1] one\n", 0}},
        {"footnotes heading", "a[fn:2] b[fn:1]\n\n[fn:1] one\n[fn:2] two\n\n* Footnotes\n",
         EditResult{"a[fn:2] b[fn:1]\n* Footnotes\n[fn:2] two\n[fn:1] one\n", 0}},
        {"heading without final line feed", "a[fn:2] b[fn:1]\n[fn:1] one\n[fn:2] two\n* Footnotes",
         EditResult{"a[fn:2] b[fn:1]\n* Footnotes\n[fn:2] two\n[fn:1] one\n", 0}},
        {"heading not last", "a[fn:2] b[fn:1]\n\n* Footnotes\n[fn:1] one\n[fn:2] two\n\n* Other\ntext\n",
         EditResult{"a[fn:2] b[fn:1]\n\n* Footnotes\n* Other\ntext\n[fn:2] two\n[fn:1] one\n", 0}},
        {"already sorted", "a[fn:1] b[fn:2]\n\n[fn:1] one\n[fn:2] two\n",
         EditResult{"a[fn:1] b[fn:2]\n\n[fn:1] one\n[fn:2] two\n", 0}},
        {"no definitions", "a[fn:1]", std::nullopt},
        {"keeps blank lines in blocks", "a[fn:2] b[fn:1]\n#+begin_src\n\n\n\n#+end_src\n[fn:1] one\n[fn:2] two\n",
         EditResult{"a[fn:2] b[fn:1]\n#+begin_src\n\n\n\n#+end_src\n\n[fn:2] two\n[fn:1] one\n", 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(sort_footnote_definitions(c.text), c.expected) << c.name;
}

}  // namespace

}  // namespace org_ops_footnotes_test
