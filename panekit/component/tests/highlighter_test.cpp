/*
 * Exercises SyntaxHighlighter from construction through parsing to styled byte ranges. A test
 * makes a highlighter for a language, hands it text with update(), then reads the tree or the
 * segments from styles(). Captures are checked by name: NameResolver gives every capture name a
 * style of its own, so the resolver passed to styles() must also be the one asked for name_of(). A
 * table of spot checks covers the queries of many languages, while the remaining tests cover
 * fallback, repeated text, the time budget, background trees, segment bounds and incremental
 * edits.
 */
#include "component/highlighter/highlighter.hpp"
#include "component/highlighter/registry.hpp"

#include "highlight_test_support.hpp"

#include "platform/log.hpp"

#include <gtest/gtest.h>

namespace highlighter_test {

namespace {

using highlight_test::capture_at;
using highlight_test::highlighted;
using highlight_test::NameResolver;
using highlighter::ByteRange;
using highlighter::SyntaxHighlighter;
using platform::Rope;

TEST(SyntaxHighlighter, UnknownLanguageFallsBackToText) {
    // The capture has to exist before make(), because the warning is logged while the highlighter
    // is being built.
    platform::log::CapturedLog log;
    auto h = SyntaxHighlighter::make("no-such-language");
    EXPECT_EQ(h.language(), "text");
    EXPECT_TRUE(log.contains(platform::log::Level::Warn, "SyntaxHighlighter init failed, fallback to use `text`, "
                                                         "language \"no-such-language\" is not registered"));
    // The fallback has no grammar, yet update() still reports success, and the ten bytes come back
    // as one segment with an empty style.
    EXPECT_TRUE(h.update(std::nullopt, Rope("some words")));
    auto segments = h.styles({0, 10}, NameResolver());
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].first, (ByteRange{0, 10}));
    EXPECT_TRUE(segments[0].second.empty());
}

// One row of the table. The needle is looked up at its first occurrence in the text, and an empty
// capture means that the token is expected to stay plain.
struct SpotCheck {
    const char* language;
    const char* text;
    const char* needle;
    const char* capture;
};

// Case names in test listings: the language and what is looked up.
void PrintTo(const SpotCheck& c, std::ostream* os) { *os << c.language << " " << c.needle << " -> " << c.capture; }

class SpotChecks : public ::testing::TestWithParam<SpotCheck> {};

// Compares the style of the first segment in the needle's range, so a needle longer than one
// token, such as "f(", is judged by its beginning.
TEST_P(SpotChecks, CaptureOfToken) {
    const auto& c = GetParam();
    NameResolver resolver;
    auto h = highlighted(c.language, c.text);
    EXPECT_EQ(capture_at(h, resolver, c.text, c.needle), c.capture) << c.language << ": " << c.needle;
}

// A needle must not occur earlier in the text than the token meant: the Go row uses "f(" because a
// plain "f" would hit "func" first. "rs" checks that an alias reaches the Rust queries. The "int"
// row sits inside a Lua long string, so its "type" capture has to come from an injected language.
// C# has no highlight query text, hence its empty capture.
INSTANTIATE_TEST_SUITE_P(
    Languages, SpotChecks,
    ::testing::Values(
        SpotCheck{"rust", "fn main() { let x = \"hi\"; }", "fn", "keyword"},
        SpotCheck{"rust", "fn main() { let x = \"hi\"; }", "main", "function"},
        SpotCheck{"rust", "fn main() { let x = \"hi\"; }", "\"hi\"", "string"},
        SpotCheck{"rs", "// note\nfn f() {}", "// note", "comment"},
        SpotCheck{"python", "def f(x):\n    return None\n", "def", "keyword"},
        SpotCheck{"python", "def f(x):\n    return None\n", "None", "constant.builtin"},
        SpotCheck{"json", "{\"a\": [1, true, null]}", "\"a\"", "string"},
        SpotCheck{"json", "{\"a\": [1, true, null]}", "true", "boolean"},
        SpotCheck{"json", "{\"a\": [1, true, null]}", "null", "constant.builtin"},
        SpotCheck{"go", "package main\nfunc main() { x := f(y) }", "f(", "function"},
        SpotCheck{"go", "package main\nconst answer = 42\nvar b = true", "true", "boolean"},
        SpotCheck{"javascript", "const x = 1; // c", "const", "keyword"},
        SpotCheck{"typescript", "let x: number = 1;", "number", "type.builtin"},
        SpotCheck{"typescript", "let x: number = 1;", "let", "keyword"},
        SpotCheck{"tsx", "let x: number = 1;", "let", ""},  // only the TypeScript part
        SpotCheck{"cpp", "int f() { if (x) return nullptr; }", "if", ""},
        SpotCheck{"cpp", "int f() { if (x) return nullptr; }", "nullptr", "constant"},
        SpotCheck{"c", "int f() { return 0; }", "return", "keyword"},
        SpotCheck{"css", "a { color: red; }", "color", "property"},
        SpotCheck{"bash", "echo \"hi\" # c", "# c", "comment"},
        SpotCheck{"toml", "[a]\nb = true", "true", "boolean"},
        SpotCheck{"yaml", "a: true", "true", "boolean"},
        SpotCheck{"lua", "local x = nil", "local", "keyword"},
        SpotCheck{"lua", "local x = nil", "nil", "boolean"},
        // Lua's locals name every identifier a reference; its highlights still win.
        SpotCheck{"lua", "print(self.y)", "print", "function"},
        SpotCheck{"lua", "print(self.y)", "self", "variable.special"},
        SpotCheck{"lua", "local MAX = 1", "MAX", "constant"},
        SpotCheck{"lua", "local ffi = require('ffi')\nffi.cdef[[int f(void);]]", "int", "type"},
        SpotCheck{"zig", "const std = @import(\"std\");", "const", "keyword"},
        SpotCheck{"svelte", "{#if a}<p>x</p>{/if}", "if", "keyword.conditional"},
        SpotCheck{"svelte", "{#each xs as x}{x}{/each}", "each", "keyword.repeat"},
        SpotCheck{"csharp", "class A {}", "class", ""}));

// The second rope is a separate object with equal content, so the skip depends on comparing text
// and not on object identity. An unchanged tree pointer shows that the old tree was kept.
TEST(SyntaxHighlighter, SameTextTwiceDoesNotParse) {
    auto h = SyntaxHighlighter::make("rust");
    Rope text("fn a() {}");
    EXPECT_TRUE(h.update(std::nullopt, text));
    const TSTree* before = h.tree()->get();
    EXPECT_TRUE(h.update(std::nullopt, Rope("fn a() {}")));
    EXPECT_EQ(h.tree()->get(), before);
}

// A zero budget makes the parse of 3000 functions give up. There was no earlier tree, so tree()
// stays empty, but the new text is adopted and the highlighter is marked stale. A later update
// without the zero budget parses and clears the mark.
TEST(SyntaxHighlighter, BudgetExceededKeepsEditedOldTree) {
    std::string big;
    for (int i = 0; i < 3000; ++i) big += "fn f" + std::to_string(i) + "() { let x = 1; }\n";
    auto h = SyntaxHighlighter::make("rust");
    EXPECT_FALSE(h.update(std::nullopt, Rope(big), std::chrono::nanoseconds(0)));
    EXPECT_FALSE(h.tree());
    EXPECT_TRUE(h.text() == big);
    EXPECT_TRUE(h.stale());
    // Styles of a tree-less highlighter: one plain segment.
    EXPECT_EQ(h.styles({0, 5}, NameResolver()).size(), 1u);
    EXPECT_TRUE(h.update(std::nullopt, Rope(big + "\n")));
    EXPECT_FALSE(h.stale());
}

// A background tree arrives with the text it was parsed for, and it is taken over only if that
// text equals the highlighter's current one.
TEST(SyntaxHighlighter, BackgroundTreeForOtherTextIsDropped) {
    auto h = highlighted("rust", "fn a() {}");
    const TSTree* before = h.tree()->get();
    auto other = highlighted("rust", "fn b() {}");
    h.apply_background_tree(*other.tree(), Rope("fn b() {}"), {});
    EXPECT_EQ(h.tree()->get(), before);
    // The same tree is now passed with the matching text and replaces the old one, so the decision
    // rests on the text argument, not on the tree's content.
    h.apply_background_tree(*other.tree(), Rope("fn a() {}"), {});
    EXPECT_NE(h.tree()->get(), before);
}

// The text is 13 bytes long and the range asks for 17. The segments must begin at 0, end at 17 and
// join without gaps or overlaps, even where the range runs past the text.
TEST(SyntaxHighlighter, SegmentsCoverTheRangeAndKeepTokenBoundaries) {
    NameResolver resolver;
    std::string text = "pub fn f() {}";
    auto h = highlighted("rust", text);
    auto segments = h.styles({0, text.size() + 4}, resolver);
    ASSERT_FALSE(segments.empty());
    EXPECT_EQ(segments.front().first.start, 0u);
    EXPECT_EQ(segments.back().first.end, text.size() + 4);
    for (std::size_t i = 1; i < segments.size(); ++i) {
        EXPECT_EQ(segments[i].first.start, segments[i - 1].first.end);
    }
    // "pub" and "fn" are both keywords, one space apart: three segments, not one.
    EXPECT_EQ(segments[0].first, (ByteRange{0, 3}));
    EXPECT_EQ(resolver.name_of(segments[0].second), "keyword");
    EXPECT_EQ(segments[1].first, (ByteRange{3, 4}));
    EXPECT_EQ(segments[2].first, (ByteRange{4, 6}));
    EXPECT_EQ(resolver.name_of(segments[2].second), "keyword");
    // The tail past the text is plain.
    EXPECT_TRUE(segments.back().second.empty());
}

TEST(SyntaxHighlighter, EmptyRangeAndRangeInsideCharacter) {
    NameResolver resolver;
    // "é" takes two bytes in UTF-8, 3 and 4, with the newline at 5. A range ending at 4 therefore
    // cuts the character in half, and its last segment ends at 5.
    std::string text = "// é\nfn a() {}";
    auto h = highlighted("rust", text);
    // An empty range still yields one segment, so callers may read the front of the result without
    // checking.
    auto empty = h.styles({3, 3}, resolver);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].first, (ByteRange{3, 3}));
    // A range ending inside "é" is widened to the character's end for the capture.
    auto inside = h.styles({0, 4}, resolver);
    EXPECT_EQ(inside.back().first.end, 5u);
}

TEST(SyntaxHighlighter, IncrementalEditRehighlights) {
    NameResolver resolver;
    Rope rope("fn main() { let x = 1; }");
    auto h = SyntaxHighlighter::make("rust");
    ASSERT_TRUE(h.update(std::nullopt, rope));
    // Bytes 12 to 15 are "let", replaced by a string literal of the same length. The helper
    // changes the rope as well as filling in the edit record, so the update below receives the new
    // text together with the edit that led to it.
    auto edit = highlight_test::replace(rope, 12, 15, "\"s\"");
    ASSERT_TRUE(h.update(edit, rope));
    EXPECT_EQ(capture_at(h, resolver, rope.to_string(), "\"s\""), "string");
}

}  // namespace

}  // namespace highlighter_test
