// What the outline views fold, and how folds are carried across outline edits
// by the text of their first lines.

#include "org_editor/outline_views.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace outline_views_test {

namespace {

using namespace org_editor;
using input::FoldRange;
using Folds = std::vector<FoldRange>;

TEST(OutlineViews, FoldsOfEachView) {
    // Lines: 0 "* A", 1 ":PROPERTIES:", 2 ":ID: x", 3 ":END:", 4 "** B", 5 "b", 6 "* C",
    // 7 "intro", 8 "#+begin_src", 9 "c", 10 "#+end_src", 11 "* D", 12 "d".
    const std::string text =
        "* A\n:PROPERTIES:\n:ID: x\n:END:\n** B\nb\n* C\nintro\n#+begin_src\nc\n#+end_src\n* D\nd\n";
    const Folds candidates = {{0, 6}, {1, 4}, {4, 6}, {6, 11}, {8, 11}, {11, 13}};
    struct Case {
        const char* name;
        Folds folds;
        Folds expected;
    };
    const std::vector<Case> cases = {
        {"overview folds heading candidates and keeps existing folds", overview_folds(text, candidates, {{8, 11}, {6, 9}}),
         {{8, 11}, {6, 9}, {0, 6}, {4, 6}, {11, 13}}},
        // Body text goes, blocks and drawers with it: A hides its drawer up to B, C its intro and block.
        {"contents", contents_folds(text, candidates), {{0, 4}, {4, 6}, {6, 11}, {11, 13}}},
        {"level 1", level_folds(text, candidates, 1), {{4, 6}}},
        {"level 0", level_folds(text, candidates, 0), {{0, 6}, {4, 6}, {6, 11}, {11, 13}}},
        {"negative level", level_folds(text, candidates, -3), {{0, 6}, {4, 6}, {6, 11}, {11, 13}}},
        {"sparse tree keeps its lines open", sparse_tree_folds(candidates, {}, {0, 4}),
         {{1, 4}, {6, 11}, {8, 11}, {11, 13}}},
        {"sparse tree opens a kept line's existing fold", sparse_tree_folds(candidates, {{6, 8}, {0, 2}}, {6}),
         {{0, 2}, {1, 4}, {4, 6}, {8, 11}, {11, 13}}},
        {"sparse tree without matches folds every candidate", sparse_tree_folds(candidates, {}, {}), candidates},
        {"no candidates", contents_folds(text, {}), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.folds, c.expected) << c.name;
}

TEST(OutlineViews, FoldsAcrossAnOutlineEdit) {
    struct Case {
        const char* name;
        std::string old_text;
        std::string new_text;
        Folds folds;
        Folds expected;
    };
    const std::vector<Case> cases = {
        {"a moved subtree keeps its fold", "* A\na1\na2\n* B\nb\n", "* B\nb\n* A\na1\na2\n", {{0, 3}}, {{2, 5}}},
        {"an earlier line of the same text takes it", "* A\nx\n* B\n* A\na1\na2\n* C\n", "* A\nx\n* C\n* B\n* A\na1\na2\n",
         {{3, 6}}, {{0, 3}}},
        {"a fold whose line is gone is dropped", "* A\na\n* B\nb\nc\n", "* A\na\n* Z\nb\nc\n", {{0, 2}, {2, 5}}, {{0, 2}}},
        // The fold would reach past the last line: it ends with the text.
        {"cut to the new text", "* A\n1\n2\n3\n* B\n", "* B\n* A\n1\n", {{0, 4}}, {{1, 3}}},
        {"cut to a text without a final line feed", "* A\n1\n2\n3\n* B", "* B\n* A\n1", {{0, 4}}, {{1, 3}}},
        // The moved "* A" lands on the first line reading so, which keeps its own fold.
        {"kept once on one line", "* A\nx\n* B\n* A\ny\n", "* A\nx\n* A\ny\n* B\n", {{0, 2}, {3, 5}}, {{0, 2}}},
        // Folds the edit did not touch stay, however many lines read like theirs.
        {"an untouched fold stays", "* A\n:P:\n:X: 1\n:END:\n* B\n:P:\n:X: 2\n:END:\n* C\nc\n* D\nd\n",
         "* A\n:P:\n:X: 1\n:END:\n* B\n:P:\n:X: 2\n:END:\n* D\nd\n* C\nc\n", {{5, 7}}, {{5, 7}}},
        {"an untouched fold after an insertion shifts", "* B\nx\n* B\nb1\nb2\n", "* B\nx\nnew\n* B\nb1\nb2\n",
         {{2, 5}}, {{3, 6}}},
        {"a fold around the change grows", "* A\nx\ny\n* B\n", "* A\nx\nnew\ny\n* B\n", {{0, 3}}, {{0, 4}}},
        {"both ends of the text", "* A\na\n* B\nb\n* C\nc\n", "* A\na\n* C\nc\n* B\nb\n", {{0, 2}, {2, 4}, {4, 6}},
         {{0, 2}, {2, 4}, {4, 6}}},
        {"carriage returns are not part of a line", "* A\r\na\r\n* B\r\n", "* B\r\n* A\r\na\r\n", {{0, 2}}, {{1, 3}}},
        {"a fold past the old text is ignored", "* A\n", "* A\n", {{5, 7}}, {}},
        {"no folds", "* A\n", "* A\n", {}, {}},
        {"empty new text", "* A\na\n", "", {{0, 2}}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(carry_folds_across_outline_edit(c.old_text, c.new_text, c.folds), c.expected) << c.name;
}

}  // namespace

}  // namespace outline_views_test
