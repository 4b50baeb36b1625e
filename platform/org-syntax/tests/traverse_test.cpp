// The walk: enter/leave order, leaf events, skipping, and explicit walks of
// headline titles and item tags.
#include <gtest/gtest.h>

#include <string>

#include "org_syntax/accessors.hpp"
#include "org_syntax/parser.hpp"
#include "org_syntax/traverse.hpp"

namespace org_syntax {
namespace traverse_test {
namespace {

// Records events as "+kind", "-kind" and "kind:text" for leaves.
class Recorder : public Visitor {
public:
    std::string log;
    Kind skip_kind = Kind::raw;  // never an element, so nothing is skipped by default

    // The title and the tag are not reported by the walk itself, so this starts a nested walk over
    // their children with the same visitor. Those events land in the same log, between brackets
    // and ahead of the node's ordinary children.
    Walk enter(const Tree& tree, NodeId node) override {
        log += "+" + std::string(kind_name(tree.kind(node))) + " ";
        if (tree.kind(node) == Kind::headline) {
            log += "[";
            walk_children(tree, headline_title(tree, node), *this);
            log += "] ";
        }
        if (tree.kind(node) == Kind::item && item_tag(tree, node) != no_node) {
            log += "[";
            walk_children(tree, item_tag(tree, node), *this);
            log += "] ";
        }
        // The skip decision comes after the nested walks, so a skipped headline would still log
        // its title in brackets.
        return tree.kind(node) == skip_kind ? Walk::skip : Walk::into;
    }
    void leave(const Tree& tree, NodeId node) override { log += "-" + std::string(kind_name(tree.kind(node))) + " "; }
    void leaf(const Tree& tree, NodeId node) override {
        log += std::string(kind_name(tree.kind(node))) + ":" + std::string(tree.source(node)) + " ";
    }
};

// The log holds copies of the leaf text, so it can be returned after the local tree is gone.
std::string events(std::string_view org, Kind skip = Kind::raw) {
    const Tree tree = parse(org);
    Recorder r;
    r.skip_kind = skip;
    walk(tree, r);
    return r.log;
}

TEST(OrgWalk, HeadlineTitleOnlyThroughTheExplicitWalk) {
    EXPECT_EQ(events("* TODO A *b* :t:\ntext\n"),
              "+document +headline [text:A  +bold text:b -bold ] +section +paragraph text:text -paragraph -section "
              "-headline -document ");
}

TEST(OrgWalk, ItemTagsAndCheckboxesAreNotWalked) {
    // The blank before "]" is the recorder's separator, not part of the tag.
    EXPECT_EQ(events("- [X] t :: d\n"), "+document +section +plain_list +item [text:t ] +paragraph text:d -paragraph -item "
                                       "-plain_list -section -document ");
}

TEST(OrgWalk, SkippedElementHasNoContentAndNoLeave) {
    // The two blanks after "text:a" are the leaf's own trailing blank and the separator.
    EXPECT_EQ(events("a [[p][d]] b\n", Kind::link),
              "+document +section +paragraph text:a  +link text: b -paragraph -section -document ");
    EXPECT_EQ(events("a [[p][d]] b\n"),
              "+document +section +paragraph text:a  +link text:d -link text: b -paragraph -section -document ");
}

TEST(OrgWalk, LeafEvents) {
    EXPECT_EQ(events("x\\\\\n\\alpha @@md:y@@ \\(z\\) <2024-01-01> [1/2] {{{m}}} call_f() src_c{1}\n"),
              "+document +section +paragraph text:x line_break:\\\\ text:\n entity:\\alpha text:  export_snippet:@@md:y@@ "
              "text:  latex_fragment:\\(z\\) text:  timestamp:<2024-01-01> text:  statistics_cookie:[1/2] text:  "
              "macro:{{{m}}} text:  inline_call:call_f() text:  inline_src_block:src_c{1} -paragraph -section -document ");
    // These leaves keep their closing line feed in the source text, while a paragraph's last line
    // feed gives no text event.
    EXPECT_EQ(events("-----\n\\begin{x}\ny\n\\end{x}\nCLOCK: [2024-01-01]\n"),
              "+document +section horizontal_rule:-----\n latex_environment:\\begin{x}\ny\n\\end{x}\n "
              "clock:CLOCK: [2024-01-01]\n -section -document ");
}

TEST(OrgWalk, BlockContentsAreText) {
    EXPECT_EQ(events("#+begin_src c\nint x;\n#+end_src\n#+begin_quote\nq\n#+end_quote\n"),
              "+document +section +src_block text:int x;\n -src_block +quote_block +paragraph text:q -paragraph "
              "-quote_block -section -document ");
}

TEST(OrgWalk, DeepNestingNeedsNoRecursion) {
    std::string org;
    // Stars start at one because a headline needs one. The two loops write 4,501,500 stars and
    // 4,498,500 blanks, so the input is about 9 MB.
    for (int i = 1; i <= 3000; ++i) org += std::string(static_cast<std::size_t>(i), '*') + " h\n";
    for (int i = 0; i < 3000; ++i) org += std::string(static_cast<std::size_t>(i), ' ') + "- x\n";
    const Tree tree = parse(org);
    // An assertion rather than an expectation: walking a malformed tree would make the depth
    // figures below meaningless.
    ASSERT_EQ(check_structure(tree), "");
    struct Depth : Visitor {
        int depth = 0, max = 0;
        Walk enter(const Tree&, NodeId) override {
            // The depth goes up before the comparison, so the maximum counts the node being
            // entered.
            max = std::max(max, ++depth);
            return Walk::into;
        }
        void leave(const Tree&, NodeId) override { --depth; }
    } d;
    walk(tree, d);
    // Nothing is skipped here, so a depth of zero means that the enter and leave calls balance.
    EXPECT_EQ(d.depth, 0);
    EXPECT_GT(d.max, 3000);
}

}  // namespace
}  // namespace traverse_test
}  // namespace org_syntax
