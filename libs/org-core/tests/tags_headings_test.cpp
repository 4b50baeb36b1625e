/*
 * Covers tags on heading lines: reading, aligning and editing them, then inheriting and searching
 * them through the outline. Alignment is tested on one line, on whole texts and as a list of
 * edits, with the end column counted in display width rather than bytes. The outline tests use
 * short texts whose line indexes, counted from 0, and byte offsets are checked directly. Groups
 * from #+TAGS lines feed toggling, input and search.
 */
#include "org_core/tags.hpp"
#include "platform/unicode_width.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tags_headings_test {

namespace {

using namespace tags;
using Strings = std::vector<std::string>;

TEST(TagsLine, ExtractAndFormat) {
    // Only a run of tags at the end of the line counts, and it needs a space before it: "* A :x: b
    // :y:" gives just "y", and "* Title:a:" gives nothing. Empty names, as in ":a::b:", are
    // skipped.
    const std::vector<std::pair<std::string, Strings>> cases = {
        {"* Title :a:b:", {"a", "b"}},
        {"* A :x: b :y:", {"y"}},
        {"* Title :a::b:", {"a", "b"}},
        {"* :a:", {"a"}},
        {"* Title :@home:é:  ", {"@home", "é"}},
        {"* Title:a:", {}},
        {"* Title", {}},
    };
    for (const auto& [line, tags] : cases) EXPECT_EQ(extract_tags(line), tags) << line;
    EXPECT_EQ(format_tag_string({"a", "b"}), ":a:b:");
    EXPECT_EQ(format_tag_string({}), "");
}

TEST(TagsAlign, OneLine) {
    struct Case {
        std::string line;
        std::size_t column;
        std::optional<std::string> aligned;
    };
    // The column is where the tags end. "* Title" takes 7 and ":a:b:" takes 5, so column 20 leaves
    // 8 spaces. At column 10 they do not fit, and a single space remains. A non-ASCII tag, which
    // extract_tags accepts, is not aligned here.
    const std::vector<Case> cases = {
        {"* Title :a:b:", 20, "* Title" + std::string(8, ' ') + ":a:b:"},
        {"* Title :a:b:", 10, "* Title :a:b:"},
        {"* Title     :a:   ", 77, "* Title" + std::string(67, ' ') + ":a:"},
        {"** Tâche :a:", 20, "** Tâche" + std::string(9, ' ') + ":a:"},  // columns, not bytes
        {"* 日本語 :a:", 20, "* 日本語" + std::string(9, ' ') + ":a:"},  // wide characters take two
        {"* Title :é:", 77, std::nullopt},
        {"Text :a:", 77, std::nullopt},
        {"* Title", 77, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = align_tags(c.line, c.column);
        EXPECT_EQ(got, c.aligned) << c.line;
        // The end column can be checked only where the line has room; the row with column 10 is
        // too long for it.
        if (got && c.column > platform::unicode::display_width(c.line)) {
            EXPECT_EQ(platform::unicode::display_width(*got), c.column) << c.line;
        }
    }
}

TEST(TagsAlign, HugeColumnIsClamped) {
    // The cast gives the largest size_t. Without the clamp, the padding would ask for a string of
    // that size. The text is ASCII, so its byte count equals its width.
    const auto aligned = align_tags("* T :a:", static_cast<std::size_t>(-1));
    ASSERT_TRUE(aligned);
    EXPECT_EQ(aligned->size(), MAX_TAGS_COLUMN);
    EXPECT_EQ(set_heading_tags("* T", {"a"}, static_cast<std::size_t>(-1))->size(), MAX_TAGS_COLUMN);
}

TEST(TagsAlign, WholeTextKeepsLineEnds) {
    const std::string pad20 = std::string(8, ' ');
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"* Title :a:b:\nbody :x:\n", "* Title" + pad20 + ":a:b:\nbody :x:\n"},
        {"* Title :a:b:\r\nbody\r\n\r\n", "* Title" + pad20 + ":a:b:\r\nbody\r\n\r\n"},
        {"a\n\n", "a\n\n"},
        {"", ""},
        {"\n", "\n"},
        {"* Title :a:b:", "* Title" + pad20 + ":a:b:"},
    };
    for (const auto& [before, after] : cases) EXPECT_EQ(align_all_tags(before, 20), after) << before;
}

TEST(TagsAlign, EditsOnlyTheLinesWhoseTagsMove) {
    const std::string aligned = "* Done" + std::string(9, ' ') + ":a:b:";
    // Already aligned, not a heading, a non-ASCII block, a CR LF line and a final line without terminator.
    const std::string text = aligned + "\n* Task :x:\nbody :y:\n** Caf\xc3\xa9 :\xc3\xa9:\n* Two  :z:  \r\n*x :q:\n* End :e:";
    // Each edit gives the byte range it replaces and the new line. The first line is 20 bytes plus
    // its newline, so "* Task :x:" spans 21 to 31. The range 55 to 67 takes in the spaces after
    // ":z:" but stops before the CR LF, so line ends survive an edit.
    const std::vector<TagLineEdit> expected = {
        {21, 31, "* Task" + std::string(11, ' ') + ":x:"},
        {55, 67, "* Two" + std::string(12, ' ') + ":z:"},
        {76, 85, "* End" + std::string(12, ' ') + ":e:"},
    };
    EXPECT_EQ(tag_alignment_edits(text, 20), expected);
    // Aligning twice must change nothing the second time.
    EXPECT_TRUE(tag_alignment_edits(align_all_tags(text, 20), 20).empty());
    EXPECT_TRUE(tag_alignment_edits("", 20).empty());
}

TEST(TagsAlign, OnlyHeadingLinesOutsideBlocks) {
    const std::string pad = std::string(9, ' ');  // "* Real" aligned to column 18
    struct Case {
        const char* what;
        std::string text;
        std::string aligned;
    };
    // Headings inside a block keep their single space, and "* Real" shows that alignment works
    // outside one. In the row with "#+end_example" inside a src block, "* Code" stays as it is
    // because only an end of the same name closes the block.
    const std::vector<Case> cases = {
        {"src block", "#+begin_src org\n* Code :a:\n#+end_src\n* Real :a:\n",
         "#+begin_src org\n* Code :a:\n#+end_src\n* Real" + pad + ":a:\n"},
        {"example block, upper case, indented", "  #+BEGIN_EXAMPLE\n* Quoted :a:\n  #+End_Example\n",
         "  #+BEGIN_EXAMPLE\n* Quoted :a:\n  #+End_Example\n"},
        {"any other block", "#+begin_export html\n* x :a:\n#+end_export\n#+begin_my-notes\n* y :b:\n#+end_my-notes\n",
         "#+begin_export html\n* x :a:\n#+end_export\n#+begin_my-notes\n* y :b:\n#+end_my-notes\n"},
        {"an end of another block does not close it", "#+begin_src\n#+end_example\n* Code :a:\n#+end_src\n",
         "#+begin_src\n#+end_example\n* Code :a:\n#+end_src\n"},
        {"a begin without its end opens nothing", "#+begin_src\n* Real :a:\n",
         "#+begin_src\n* Real" + pad + ":a:\n"},
        {"CR LF lines", "#+begin_src\r\n* Code :a:\r\n#+end_src\r\n* Real :a:\r\n",
         "#+begin_src\r\n* Code :a:\r\n#+end_src\r\n* Real" + pad + ":a:\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(align_all_tags(c.text, 18), c.aligned) << c.what;
}

TEST(TagsAlign, AnAlignedTextIsLeftByteForByte) {
    // Aligned by eye, as other Org tools write them: wide and accented titles
    // end in the same column as ASCII ones.
    const std::string text = "* Plain" + std::string(8, ' ') + ":a:\n"
                             "* Café" + std::string(9, ' ') + ":a:\n"
                             "* Cafe\u0301" + std::string(9, ' ') + ":a:\n"
                             "* 会议记录" + std::string(5, ' ') + ":a:\n"
                             "* A title far longer than the column :a:\n"
                             "#+begin_src\n* x          :code:\n#+end_src\n";
    // The combining accent adds no column and each Chinese character adds two: 2 + 8 + 5 + 3 = 18.
    // The long title already has the one space it would be given, and the code line lies inside a
    // block.
    EXPECT_TRUE(tag_alignment_edits(text, 18).empty());
    EXPECT_EQ(align_all_tags(text, 18), text);
}

TEST(TagsSet, ReplaceToggleAndInput) {
    const auto set = set_heading_tags("* Task   :old:  ", {"a"}, 77);
    // The old tags and the spaces around them are removed before padding: 6 + 68 + 3 = 77.
    EXPECT_EQ(set, "* Task" + std::string(68, ' ') + ":a:");
    EXPECT_EQ(set->size(), 77u);
    EXPECT_EQ(set_heading_tags("* Task   :old:  ", {}, 77), "* Task");
    EXPECT_EQ(set_heading_tags("* :old:", {}, 77), "*");
    // Unlike align_tags, this replaces a non-ASCII tag as well. The result fills column 10
    // exactly: 6 + 1 + 3.
    EXPECT_EQ(set_heading_tags("* Task :é:", {"b"}, 10), "* Task :b:");
    EXPECT_EQ(set_heading_tags("Task", {"b"}, 10), std::nullopt);

    const std::vector<TagGroup> groups = {
        {{{"@work", U'w'}, {"@home", U'h'}}, {}, std::nullopt, true},
        {{{"work", U'k'}}, {}, std::nullopt, false},
    };
    // Toggling a present tag off removes all its copies; toggling one on applies the exclusive
    // groups, so "@work" gives way to "@home".
    EXPECT_EQ(toggle_tag({"a", "b", "a"}, "a", groups), Strings{"b"});
    EXPECT_EQ(toggle_tag({"urgent", "@work"}, "@home", groups), (Strings{"urgent", "@home"}));

    // Input may be a line picked from the completion list, so the checkbox and a one-character key
    // hint are stripped. "(xy)" is no such hint and stays part of the tag. A lone "w" is looked up
    // as a shortcut, while "z" and "é" have none and are taken as typed. Nothing left after
    // stripping means no tag.
    const std::vector<std::pair<std::string, std::optional<std::string>>> inputs = {
        {"[ ] work (k)", "work"},
        {"[x] @home (h)", "@home"},
        {"  w  ", "@work"},
        {"z", "z"},
        {"   ", std::nullopt},
        {"[ ] ", std::nullopt},
        {"new tag (xy)", "new tag (xy)"},
        {"é", "é"},
    };
    for (const auto& [input, tag] : inputs) EXPECT_EQ(resolve_tag_input(input, groups), tag) << input;

    // A box is ticked for tags the heading already has, and the key hint comes from the groups, so
    // "home" has none.
    EXPECT_EQ(format_tag_completions({"@work", "home", "work"}, {"work"}, groups),
              (Strings{"[ ] @work (w)", "[ ] home", "[x] work (k)"}));
}

TEST(TagsCollect, AllAndAvailable) {
    const std::string t = "#+TAGS: { @work @home } plain\n#+FILETAGS: :f:\n* A :b:a:\nnot :z:\n** B :a:c:\n";
    // Both lists are sorted and free of repeats. The file tag "f" and the ":z:" on a body line
    // appear in neither; only the second adds the tags declared by #+TAGS.
    EXPECT_EQ(collect_all_tags(t), (Strings{"a", "b", "c"}));
    EXPECT_EQ(collect_available_tags(t), (Strings{"@home", "@work", "a", "b", "c", "plain"}));
}

TEST(TagsHeadings, OwningHeading) {
    const std::string t = "intro\n* A\n** B\nbody\n";
    // An offset in body text belongs to the nearest heading above it. The result is that heading's
    // line index with its start and end offsets, the end leaving out the line terminator.
    EXPECT_EQ(tags::find_heading_at_offset(t, t.find("body") + 2), (HeadingLineRef{2, t.find("** B"), t.find("** B") + 4}));
    EXPECT_EQ(tags::find_heading_at_offset(t, 1), std::nullopt);
    // The end of the text is a valid offset, as a cursor can stand there.
    EXPECT_EQ(tags::find_heading_at_offset(t, t.size())->line_index, 2u);
    EXPECT_EQ(tags::find_heading_at_offset("", 0), std::nullopt);
    const std::string crlf = "* A\r\nx\r\n";
    // Offsets 3 and 4 are the CR and the LF; both still belong to the heading, whose end stays at
    // 3.
    EXPECT_EQ(tags::find_heading_at_offset(crlf, 3), (HeadingLineRef{0, 0, 3}));
    EXPECT_EQ(tags::find_heading_at_offset(crlf, 4), (HeadingLineRef{0, 0, 3}));
}

TEST(TagsHeadings, EffectiveTagsAndSparseTree) {
    const std::string t = "#+FILETAGS: :f:\n* A :a:\n** B :b:\n*** C :c:a:\n";
    // The first list is the heading's own tags, the second adds inherited ones. "a" sits on both A
    // and C but appears once. The order fits walking upwards and putting each new tag in front: c,
    // a, b, then f.
    EXPECT_EQ(effective_tags_for_heading(t, 3), (HeadingTags{{"c", "a"}, {"f", "b", "a", "c"}}));
    // A line that is no heading, or an index past the end, still gets the file tags.
    EXPECT_EQ(effective_tags_for_heading(t, 0), (HeadingTags{{}, {"f"}}));
    EXPECT_EQ(effective_tags_for_heading(t, 99), (HeadingTags{{}, {"f"}}));
    // Inheritance goes by depth, not by adjacent levels, so a third-level heading takes tags
    // directly from a first-level one.
    EXPECT_EQ(effective_tags_for_heading("* A :a:\n*** C\n", 1), (HeadingTags{{}, {"a"}}));

    const auto tree = sparse_tree_tag_search(t, "b");
    ASSERT_EQ(tree.matches.size(), 2u);
    EXPECT_EQ(tree.matches[0], (TagSearchMatch{"** B :b:", {"f", "a", "b"}, 2, 2, t.find("** B")}));
    EXPECT_EQ(tree.matches[1].line, "*** C :c:a:");
    EXPECT_EQ(tree.matches[1].tags, (Strings{"f", "b", "a", "c"}));
    EXPECT_EQ(tree.ancestor_lines, (std::vector<std::size_t>{1, 2}));

    // The search agrees with the per-heading inheritance on a mixed outline.
    const std::string mixed = "* A :x:\n*** B\n** C :y:\ntext :x:\n**** D\n* E\n** F :x:\n";
    const auto x = sparse_tree_tag_search(mixed, "x");
    for (const auto& m : x.matches) EXPECT_EQ(m.tags, effective_tags_for_heading(mixed, m.line_index).effective);
    EXPECT_EQ(x.matches.size(), 5u);
    EXPECT_EQ(x.ancestor_lines, (std::vector<std::size_t>{0, 2, 5}));
}

TEST(TagsGroups, GroupTagsAndPatternsMatchInFull) {
    // Searching for a group's name finds its members. "{P@.+}" is a pattern member, so GTD covers
    // both "Work" and "P@home" but not "Play".
    const std::string t = "#+TAGS: [ GTD : Work {P@.+} ]\n#+TAGS: [ AB : {a|b} ]\n#+TAGS: [ Bad : {a)|(.*} {x(} ]\n"
                          "* W :Work:\n* H :P@home:\n* N :Play:\n* ABC :abc:\n* B :b:\n* Z :zzz:\n";
    const auto gtd = sparse_tree_tag_search(t, "GTD");
    ASSERT_EQ(gtd.matches.size(), 2u);
    EXPECT_EQ(gtd.matches[0].line, "* W :Work:");
    EXPECT_EQ(gtd.matches[1].line, "* H :P@home:");
    // "a|b" matches a whole tag only: "b" but not "abc".
    const auto ab = sparse_tree_tag_search(t, "AB");
    ASSERT_EQ(ab.matches.size(), 1u);
    EXPECT_EQ(ab.matches[0].line, "* B :b:");
    // A member that would escape its anchoring, or does not compile, matches nothing.
    EXPECT_TRUE(sparse_tree_tag_search(t, "Bad").matches.empty());

    const auto groups = parse_tag_definitions(t);
    EXPECT_TRUE(is_tag_match("Work", {"Work"}, groups));
    EXPECT_TRUE(is_tag_match("GTD", {"x", "P@x"}, groups));
    // ".+" needs at least one character after the "@".
    EXPECT_FALSE(is_tag_match("GTD", {"P@"}, groups));
    // Matching respects case here, unlike the folding of tags in the folder scan.
    EXPECT_FALSE(is_tag_match("work", {"Work"}, groups));
}

}  // namespace

}  // namespace tags_headings_test
