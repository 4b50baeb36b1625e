// What the accessors read from nodes, and the node ranges callers rely on.
#include <gtest/gtest.h>

#include "org_syntax/accessors.hpp"
#include "org_syntax/parser.hpp"

namespace org_syntax {
namespace {

// Parses short Org texts and checks what the accessor functions read back from single nodes. A
// test parses its text once, picks nodes by kind and position with `find`, and compares the
// results with literal values. `find` scans node ids upward and counts matches from zero; since
// ids follow the order of the text, a nested node is numbered after its parent and before the
// parent's next sibling. Adding or moving an element in a sample therefore shifts the numbers used
// further down. The last tests cover query names and views that must survive a move of the tree.
NodeId find(const Tree& tree, Kind kind, int nth = 0) {
    // The kind is tested first, so `nth` drops only on matching nodes: with nth = 2 the first two
    // matches bring it to 1 and 0, and the third is returned.
    for (NodeId i = 0; i < tree.size(); ++i)
        if (tree.kind(i) == kind && nth-- == 0) return i;
    // Reached when the tree holds too few nodes of that kind. Callers rarely test for it, so a
    // wrong number shows up as a neutral accessor answer instead of a failed lookup.
    return no_node;
}

TEST(OrgAccessors, Headlines) {
    const Tree tree = parse("** DONE [#B] Ship *it* :work:home:\nbody\n*** child\n* TODO next\n* plain\n");
    const NodeId h = find(tree, Kind::headline);
    EXPECT_EQ(headline_level(tree, h), 2);
    EXPECT_EQ(headline_keyword(tree, h), "DONE");
    EXPECT_TRUE(headline_is_done(tree, h));
    EXPECT_EQ(headline_priority(tree, h), 'B');
    // The title node leaves out keyword, priority and tags, but its source still has the markup
    // characters, here the stars around "it".
    EXPECT_EQ(tree.source(headline_title(tree, h)), "Ship *it*");
    EXPECT_EQ(headline_tags(tree, h), (std::vector<std::string_view>{"work", "home"}));
    // A headline's range is its subtree.
    EXPECT_EQ(tree.source(h), "** DONE [#B] Ship *it* :work:home:\nbody\n*** child\n");
    // The section stops before the child headline, unlike the headline's own range.
    EXPECT_EQ(tree.source(headline_section(tree, h)), "body\n");
    // Number 2, not 1: the nested "*** child" comes earlier in the text and is counted too.
    const NodeId next = find(tree, Kind::headline, 2);
    EXPECT_EQ(headline_keyword(tree, next), "TODO");
    EXPECT_FALSE(headline_is_done(tree, next));
    const NodeId plain = find(tree, Kind::headline, 3);
    EXPECT_FALSE(headline_keyword(tree, plain).has_value());
    EXPECT_FALSE(headline_priority(tree, plain).has_value());
    EXPECT_TRUE(headline_tags(tree, plain).empty());
    EXPECT_EQ(fold_kind(tree.kind(h)), "section");
}

TEST(OrgAccessors, ListsAndItems) {
    // Two blank lines end a list, which gives four lists here: the outer one, the nested one, the
    // ordered one and the descriptive one. The items are numbered across them: parent 0, child 1,
    // b 2, x 3, term 4.
    const Tree tree = parse("- [ ] parent\n  - [X] child\n- b\n\n\n1. [@3] x\n\n\n- term :: def\n");
    const NodeId list = find(tree, Kind::plain_list);
    EXPECT_FALSE(list_is_ordered(tree, list));
    EXPECT_FALSE(list_is_descriptive(tree, list));
    const NodeId parent = find(tree, Kind::item);
    // An empty box reads as a space character, which keeps it apart from an item without a box,
    // whose result has no value.
    EXPECT_EQ(item_checkbox(tree, parent), ' ');
    EXPECT_EQ(item_bullet(tree, parent), "-");
    // An item's range takes in its nested items.
    EXPECT_EQ(tree.source(parent), "- [ ] parent\n  - [X] child\n");
    EXPECT_EQ(item_checkbox(tree, find(tree, Kind::item, 1)), 'X');
    EXPECT_FALSE(item_checkbox(tree, find(tree, Kind::item, 2)).has_value());
    const NodeId ordered = find(tree, Kind::plain_list, 2);
    EXPECT_TRUE(list_is_ordered(tree, ordered));
    // The counter comes from "[@3]", not from the bullet, which says "1.".
    EXPECT_EQ(item_counter(tree, find(tree, Kind::item, 3)), 3);
    const NodeId desc = find(tree, Kind::plain_list, 3);
    EXPECT_TRUE(list_is_descriptive(tree, desc));
    EXPECT_EQ(tree.source(item_tag(tree, find(tree, Kind::item, 4))), "term");
}

TEST(OrgAccessors, BlocksKeywordsAndDrawers) {
    const Tree tree = parse(
        "#+TITLE:  My Notes \n#+ATTR_HTML: :width 10\n#+begin_src python :results output\nx\n#+end_src\n"
        "#+begin_export html\n<b/>\n#+end_export\n:PROPERTIES:\n:ID: abc\n:END:\n:LOG:\nx\n:END:\n"
        "#+BEGIN: clocktable :scope file\n#+END:\n");
    const NodeId title = find(tree, Kind::keyword);
    EXPECT_EQ(keyword_key(tree, title), "TITLE");
    // The value is trimmed on both sides, though the line has two blanks before it and one after.
    EXPECT_EQ(keyword_value(tree, title), "My Notes");
    EXPECT_FALSE(keyword_is_affiliated(tree, title));
    EXPECT_TRUE(keyword_is_affiliated(tree, find(tree, Kind::keyword, 1)));
    const NodeId src = find(tree, Kind::src_block);
    EXPECT_EQ(src_block_language(tree, src), "python");
    EXPECT_EQ(block_name(tree, src), "src");
    // For a source block the language is the first of the parameters, so it is returned here as
    // well as by `src_block_language`. The dynamic block below differs: its name is not among its
    // parameters.
    EXPECT_EQ(block_parameters(tree, src), "python :results output");
    EXPECT_EQ(block_value(tree, src), "x\n");
    EXPECT_EQ(fold_kind(tree.kind(src)), "block");
    EXPECT_EQ(export_block_backend(tree, find(tree, Kind::export_block)), "html");
    const NodeId prop = find(tree, Kind::node_property);
    EXPECT_EQ(property_name(tree, prop), "ID");
    EXPECT_EQ(property_value(tree, prop), "abc");
    EXPECT_EQ(fold_kind(Kind::property_drawer), "drawer");
    // The property drawer is a kind of its own, so the first plain drawer found is LOG although
    // PROPERTIES stands before it.
    EXPECT_EQ(drawer_name(tree, find(tree, Kind::drawer)), "LOG");
    const NodeId dyn = find(tree, Kind::dynamic_block);
    EXPECT_EQ(drawer_name(tree, dyn), "clocktable");
    EXPECT_EQ(block_parameters(tree, dyn), ":scope file");
    EXPECT_EQ(fold_kind(tree.kind(dyn)), "dynamic_block");
    EXPECT_FALSE(fold_kind(Kind::paragraph).has_value());
}

// A link path filled over lines is one link, its line break one space.
TEST(OrgAccessors, LinkPathFilledOverLines) {
    const Tree tree = parse("see [[*A long  \n   heading][it]] and [[file:x.org::*B\nc]]\n");
    const NodeId first = find(tree, Kind::link);
    // Fatal on purpose, since the checks after it would have no link to read.
    ASSERT_NE(first, no_node);
    EXPECT_EQ(link_path(tree, first), "*A long  \n   heading");
    // The two blanks, the line end and the three blanks of indentation become one space together;
    // `link_path` keeps them as written.
    EXPECT_EQ(link_path_joined(tree, first), "*A long heading");
    EXPECT_EQ(link_path_joined(tree, find(tree, Kind::link, 1)), "file:x.org::*B c");
}

TEST(OrgAccessors, ObjectsAndTables) {
    const Tree tree = parse(
        "x [[file:a.org::*H][desc]] [[https://q]] @@html:<b>@@ \\alpha{} {{{name(1)}}} <<t>> [2024-01-01] see [fn:lab]\n"
        "| a |\n|---|\n\n[fn:d] text\n");
    const NodeId link = find(tree, Kind::link);
    EXPECT_EQ(link_path(tree, link), "file:a.org::*H");
    EXPECT_TRUE(link_has_description(tree, link));
    EXPECT_EQ(link_form(tree, link), LinkForm::bracket);
    EXPECT_FALSE(link_has_description(tree, find(tree, Kind::link, 1)));
    const NodeId snippet = find(tree, Kind::export_snippet);
    EXPECT_EQ(export_snippet_backend(tree, snippet), "html");
    EXPECT_EQ(export_snippet_value(tree, snippet), "<b>");
    const NodeId entity = find(tree, Kind::entity);
    // The backslash and the closing "{}" are part of the source but not of the name.
    EXPECT_EQ(entity_name(tree, entity), "alpha");
    EXPECT_EQ(entity_unicode(tree, entity), "α");
    EXPECT_EQ(macro_name(tree, find(tree, Kind::macro)), "name");
    EXPECT_EQ(target_value(tree, find(tree, Kind::target)), "t");
    EXPECT_FALSE(timestamp_is_active(tree, find(tree, Kind::timestamp)));
    EXPECT_EQ(footnote_label(tree, find(tree, Kind::footnote_reference)), "lab");
    EXPECT_EQ(footnote_label(tree, find(tree, Kind::footnote_definition)), "d");
    EXPECT_FALSE(table_row_is_rule(tree, find(tree, Kind::table_row)));
    EXPECT_TRUE(table_row_is_rule(tree, find(tree, Kind::table_row, 1)));
    // Accessors asked about the wrong kind answer neutrally.
    EXPECT_EQ(link_path(tree, entity), "");
    EXPECT_EQ(headline_level(tree, entity), 0);
    EXPECT_EQ(headline_title(tree, no_node), no_node);
}

}  // namespace
}  // namespace org_syntax

namespace org_syntax {
namespace {

// Names depend on the place of a node as well as on its kind: the name token is "entry" in a
// planning line but "expr" in a keyword or block, and a table row is "row" or, when it is a rule,
// "hr".
TEST(OrgTree, QueryNames) {
    const Tree tree = parse("* H :t:\nSCHEDULED: <2024-01-01>\n#+KEY: v\n#+begin_quote\nq\n#+end_quote\n| 1 |\n|---|\n");
    std::string names;
    for (NodeId i = 0; i < tree.size(); ++i) {
        const Kind k = tree.kind(i);
        // Plain text and spacing leaves are skipped, so the expected string lists only nodes with
        // a telling name.
        if (k == Kind::whitespace || k == Kind::newline || k == Kind::text) continue;
        names += std::string(query_name(tree, i)) + " ";
    }
    EXPECT_EQ(names,
              "document section stars item tag_list : tag : body plan entry timestamp directive #+ expr : value block "
              "#+ expr contents paragraph #+ expr table row | cell | hr raw ");
}

TEST(OrgTree, ViewsStayValidWhenTheTreeMoves) {
    Tree tree = parse("* a\n");  // short enough for a small-string buffer
    // Taken before the move, so the view points at the text as the first tree held it.
    const std::string_view whole = tree.source(tree.root());
    const Tree moved = std::move(tree);
    EXPECT_EQ(whole, "* a\n");
    // Comparing addresses proves that the text stayed where it was. A std::string held directly in
    // the tree would copy a text this short into the new object on a move and leave the view
    // pointing into the old one.
    EXPECT_EQ(moved.source(moved.root()).data(), whole.data());
}

}  // namespace
}  // namespace org_syntax
