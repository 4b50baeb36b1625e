// Every parse is lossless and sound: over many generated texts made of Org
// syntax fragments, the leaves concatenate to the input.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "org_syntax/html.hpp"
#include "org_syntax/parser.hpp"
#include "org_syntax/traverse.hpp"

namespace org_syntax {
namespace lossless_test {
namespace {

// Builds random texts from these fragments and checks that parsing and HTML writing keep their
// promises on them. Each text is parsed, its structure checked, its leaves joined and compared
// with the input, its tree walked with `Balance`, and its HTML checked for matching tags by
// `expect_balanced`. A second test repeats one piece until the tables are large and compares nodes
// with those of a single piece. Fragments listed more than once, the newline and the space, are
// drawn more often; "\xff" puts a byte into the text that is not valid UTF-8.
constexpr const char* fragments[] = {
    "*", "** ", "* ", "/", "_", "+", "=", "~", "^", "[[", "]]", "][", "[", "]", "(", ")", "{", "}", "<", ">", "<<",
    ">>", "@@html:", "@@", "{{{", "}}}", "$", "$$", "\\", "\\\\", "\\alpha", "\\(", "\\)", "#+begin_src c", "#+end_src",
    "#+BEGIN_QUOTE", "#+END_QUOTE", "#+begin_verse", "#+end_verse", "#+BEGIN: x", "#+END:", "#+TITLE: t", "# c",
    ":PROPERTIES:", ":END:", ":LOG:", ":ID: 1", ": fx", "|", "|-", "-----", "- ", "+ ", "1. ", "  ", "\t", "[ ] ",
    "[X] ", " :: ", "[@2] ", "[fn:1]", "[fn::", "[fn:a:", "<2024-01-01 Mon>", "[2024-01-01]", "--", "SCHEDULED: ",
    "CLOCK: ", "\\begin{eq}", "\\end{eq}", "src_c{", "call_f(", "https://x.y", "<mailto:a@b>", "TODO ", "[#A] ",
    ":tag:", "[1/2]", "[%]", "word", "é", "\xff", "\r\n", "\n", "\n", "\n", " ", " ", "x", ",* ",
};

// Counts entries minus exits. The walk must call `leave` once for each `enter`, so the depth is
// back at 0 when it ends.
class Balance : public Visitor {
public:
    long depth = 0;
    Walk enter(const Tree&, NodeId) override {
        ++depth;
        return Walk::into;
    }
    void leave(const Tree&, NodeId) override { --depth; }
};

std::size_t count(std::string_view haystack, std::string_view needle) {
    std::size_t n = 0;
    // Continues one character after each hit, so overlapping matches would count too; the tag
    // strings used here cannot overlap.
    for (std::size_t k = haystack.find(needle); k != std::string_view::npos; k = haystack.find(needle, k + 1)) ++n;
    return n;
}

// Every element the writer opens it also closes (raw HTML snippets aside).
void expect_balanced(const std::string& html, const std::string& text) {
    // Only tags with a closing form belong here; a void one such as br would fail the comparison.
    static constexpr const char* tags[] = {"p", "b", "i", "u", "s", "code", "sub", "sup", "a", "ul", "ol", "dl",
                                           "li", "dd", "dt", "table", "tr", "td", "th", "thead", "tbody",
                                           "blockquote", "section", "pre", "main", "h1", "h2", "h3"};
    for (const char* tag : tags) {
        const std::string open = std::string("<") + tag;
        // The character after the name is part of the search, so "<p>" and "<p " count as openings
        // of p while "<pre>" does not.
        const std::size_t opens = count(html, open + ">") + count(html, open + " ");
        EXPECT_EQ(opens, count(html, std::string("</") + tag + ">")) << tag << " in " << text << "\n" << html;
    }
}

TEST(OrgLossless, GeneratedTextsParseLosslessly) {
    // The fixed seed gives the same texts on each run, so a failure can be repeated. Changing the
    // fragment table changes the texts.
    std::mt19937 rng(20240101);
    const std::size_t n = std::size(fragments);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        // Gives 0 to 59 pieces, so the empty text can come up as well.
        const unsigned pieces = rng() % 60;
        for (unsigned k = 0; k < pieces; ++k) text += fragments[rng() % n];
        const Tree tree = parse(text);
        ASSERT_EQ(check_structure(tree), "") << text;
        std::string joined;
        // Inner nodes are skipped because their source repeats that of their leaves. Taken in id
        // order, the leaves must cover the text without gap or overlap.
        for (NodeId i = 0; i < tree.size(); ++i)
            if (Tree::is_leaf_kind(tree.kind(i))) joined += tree.source(i);
        ASSERT_EQ(joined, text);
        Balance balance;
        walk(tree, balance);
        ASSERT_EQ(balance.depth, 0) << text;
        const std::string html = write_html(tree);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        ASSERT_EQ(html.rfind("<main>", 0), 0u) << text;
        // Raw HTML can enter only through an "@@html:" snippet and may leave tags open, so texts
        // with "@@" skip the tag count.
        if (text.find("@@") == std::string::npos) expect_balanced(html, text);
        // `expect_balanced` does not stop the test by itself; this ends it at the first bad text
        // instead of reporting up to 3000.
        if (HasFailure()) return;
    }
}

// Big texts keep their node and line tables in mappings of their own; a tree
// copied, moved and destroyed from there must read the same as a small one.
TEST(OrgLossless, LargeTablesHoldTheSameTree) {
    // Starts with a one-star headline, so each copy closes the one before it and forms a subtree
    // of its own. That is what lets node counts and ids be scaled from one piece.
    std::string piece = "* h :t:\n- [ ] a :: *b* c\n| x | y |\n#+begin_src c\nint x;\n#+end_src\n";
    std::string text;
    while (text.size() < (std::size_t{1} << 20)) text += piece;
    const Tree small = parse(piece);
    Tree big = parse(text);
    ASSERT_EQ(check_structure(big), "");
    // Guards the purpose of the test: should nodes become smaller, it fails here instead of
    // quietly checking tables below the limit.
    ASSERT_GT(big.size() * sizeof(Node), std::size_t{8} << 20);  // past the mapped-table size
    const std::size_t per_piece = small.size() - 1;  // the document node appears once
    ASSERT_EQ(big.size() - 1, per_piece * (text.size() / piece.size()));
    // Copied before the move, since `big` must not be read afterwards.
    Tree copy = big;
    const Tree moved = std::move(big);
    for (NodeId i = 1; i < small.size(); ++i) {
        // Id 0 is the document, so node i of the piece with index 1000 is at i + per_piece * 1000.
        // A piece has 66 bytes and the text at least 1 MiB, so there are more than 15,000 copies
        // and the id is in range.
        const NodeId far = static_cast<NodeId>(i + per_piece * 1000);
        EXPECT_EQ(moved.kind(far), small.kind(i));
        EXPECT_EQ(moved.source(far), small.source(i));
        // `subtree_end` is an id too, and so shifts by the same amount.
        EXPECT_EQ(copy.node(far).subtree_end, small.node(i).subtree_end + per_piece * 1000);
    }
    EXPECT_EQ(write_html(copy), org_to_html(text));
}

}  // namespace
}  // namespace lossless_test
}  // namespace org_syntax
