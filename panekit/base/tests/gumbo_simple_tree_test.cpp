// The tree built without the HTML5 parser for a text of the simple shape must
// be the library's own tree of that text, node for node; every other text is
// left to the library.

#include "text/gumbo_tree.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace gumbo_simple_tree_test {

namespace {

using rich_text_detail::GumboTree;

// A mismatch as text ("" when the trees are the same).
std::string difference(const GumboNode* expected, const GumboNode* actual, const std::string& path) {
    if (expected->type != actual->type) return path + ": node type";
    if (expected->type == GUMBO_NODE_TEXT || expected->type == GUMBO_NODE_WHITESPACE) {
        if (std::string_view(expected->v.text.text) != std::string_view(actual->v.text.text)) return path + ": text";
        return "";
    }
    if (expected->type == GUMBO_NODE_ELEMENT) {
        if (expected->v.element.tag != actual->v.element.tag) return path + ": tag";
        if (expected->v.element.tag_namespace != actual->v.element.tag_namespace) return path + ": namespace";
        if (expected->v.element.attributes.length != actual->v.element.attributes.length) return path + ": attributes";
    }
    const std::size_t count = rich_text_detail::child_count(expected);
    if (count != rich_text_detail::child_count(actual)) return path + ": child count";
    for (std::size_t i = 0; i < count; ++i) {
        const GumboNode* child = rich_text_detail::child_at(actual, i);
        if (child->parent != actual || child->index_within_parent != i) return path + ": parent link";
        std::string inner = difference(rich_text_detail::child_at(expected, i), child, path + "/" + std::to_string(i));
        if (!inner.empty()) return inner;
    }
    return "";
}

void expect_same_tree(const std::string& html) {
    SCOPED_TRACE(html);
    const auto simple = GumboTree::build_simple(html);
    ASSERT_NE(simple, nullptr);
    const auto library = GumboTree::parse(html);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(difference(library->document(), simple->document(), ""), "");
}

TEST(GumboSimpleTree, SimpleTextsGetTheLibrarysTree) {
    for (const char* html : {
             "",
             "  \n\t ",
             "text",
             "  leading whitespace goes",
             "<div><p>block html</p></div>\n",
             "<p>a <b>bold <i>both</i></b> and <code>x</code></p>",
             "<b><b><b><b><b>deep</b></b></b></b></b>",
             "<p>one</p>\n\n<p>two</p>\n",
             "<div>\n  <span>s</span>\n</div>",
             "<em></em><strong> </strong>",
             "é ü → 日本 😀",
             "<sub>1</sub><sup>2</sup><s>x</s><del>y</del><u>z</u>",
             "a > b",
         }) {
        expect_same_tree(html);
    }
}

TEST(GumboSimpleTree, OtherTextsAreLeftToTheLibrary) {
    for (const char* html : {
             "<div class=\"x\">a</div>",  // attributes
             "<P>a</P>",                  // uppercase
             "<p>a",                      // left open
             "a</p>",                     // closes what is not open
             "<b><i>x</b></i>",           // misnested
             "<p>a<p>b</p></p>",          // a paragraph closes the open one
             "<p><div>x</div></p>",       // so does a division
             "<br>",                      // not one of the simple elements
             "<pre>\ncode</pre>",
             "<!-- comment -->",
             "a &amp; b",
             "a < b",
             "<p >a</p>",
             "a\rb",
             "a\fb",
             "a\x01z",
             "\xc2\x85",          // a C1 control
             "\xef\xb7\x90",      // a noncharacter
             "\xef\xbf\xbe",
             "bad \xff byte",
             "cut \xe6\x97",
         }) {
        EXPECT_EQ(GumboTree::build_simple(html), nullptr) << html;
    }
}

// Properly nested random texts of the simple elements, some with a piece of
// another shape put in: whenever a tree is built without the library, it is
// the library's tree.
class NestedTexts {
public:
    explicit NestedTexts(unsigned seed) : random_(seed) {}

    std::string next() {
        std::string html;
        content(html, 0);
        if (random_() % 4 == 0) {
            const char* strays[] = {"<br>", "<a>", "</b>", "&", "<", "\r", "<p>", "<div>", "<P>", "<b >"};
            html.insert(random_() % (html.size() + 1), strays[random_() % std::size(strays)]);
        }
        return html;
    }

private:
    void content(std::string& html, int depth) {
        const char* texts[] = {"text", " ", "\n", "\t", "é", "x > y", "  two  words "};
        const char* names[] = {"div", "p", "span", "b", "i", "em", "strong", "code", "s", "u", "del", "sub", "sup"};
        const int count = static_cast<int>(random_() % 4);
        for (int k = 0; k < count; ++k) {
            if (depth >= 6 || random_() % 3 == 0) {
                html += texts[random_() % std::size(texts)];
                continue;
            }
            const std::string name = names[random_() % std::size(names)];
            html += "<" + name + ">";
            content(html, depth + 1);
            html += "</" + name + ">";
        }
    }

    std::mt19937 random_;
};

TEST(GumboSimpleTree, EveryTreeBuiltIsTheLibrarysTree) {
    NestedTexts texts(14);
    int built = 0;
    for (int round = 0; round < 10000; ++round) {
        const std::string html = texts.next();
        const auto simple = GumboTree::build_simple(html);
        if (!simple) continue;
        ++built;
        const auto library = GumboTree::parse(html);
        ASSERT_NE(library, nullptr);
        ASSERT_EQ(difference(library->document(), simple->document(), ""), "") << html;
    }
    EXPECT_GT(built, 2500);  // the shape is reached often enough to be tested
}

}  // namespace

}  // namespace gumbo_simple_tree_test
