/*
 * Checks when typed brackets and quotes are closed, skipped over or deleted as a pair, along with
 * the indent rules and text helpers. Positions are byte offsets into small ropes, and always()
 * fakes the syntax context by giving one answer for any offset. Tests share the default config and
 * build their own when they need other pairs or rules.
 */
#include "base/input/auto_close_rules.hpp"

#include <gtest/gtest.h>

namespace input {
namespace auto_close_rules_test {
namespace {

const LanguageConfig& config() {
    static const LanguageConfig c = LanguageConfig::make_default();
    return c;
}
SyntaxContextAt always(SyntaxContext c) {
    return [c](std::size_t) { return c; };
}

TEST(AutoClose, WhereAnOpenerCloses) {
    struct Case {
        const char* text;
        std::size_t cursor;
        const char* typed;
        // An empty optional means that no closer is expected.
        std::optional<std::string> closer;
    } cases[] = {
        {"f", 1, "(", ")"},          // end of text
        {"f x", 1, "(", ")"},        // before a space
        {"f)", 1, "(", ")"},         // before a closer from the set
        {"fx", 1, "(", std::nullopt},  // before a letter
        {"a", 1, "\"", std::nullopt},  // quote after a letter
        {"1", 1, "\"", std::nullopt},  // quote after a digit
        {"\\", 1, "\"", std::nullopt},   // escaped
        {"\\\\", 2, "\"", "\""},     // two backslashes: not escaped
        {" ", 1, "'", "'"},
        {"", 0, "x", std::nullopt},
        {"", 0, "((", std::nullopt},  // not one character
    };
    for (const auto& c : cases) {
        Rope t(c.text);
        EXPECT_EQ(auto_close_target(t, config(), c.typed, c.cursor, always(SyntaxContext::Code)), c.closer)
            << c.text << " " << c.typed;
    }
    // The cursor stands at the end of the text after a space, where nothing next to it blocks a
    // closer, so the refusals below come from the context.
    Rope t("x ");
    EXPECT_FALSE(auto_close_target(t, config(), "\"", 2, always(SyntaxContext::String)));
    EXPECT_FALSE(auto_close_target(t, config(), "'", 2, always(SyntaxContext::Comment)));
    // Brackets too stay open inside strings and comments.
    EXPECT_FALSE(auto_close_target(t, config(), "(", 2, always(SyntaxContext::String)));
    EXPECT_FALSE(auto_close_target(t, config(), "{", 2, always(SyntaxContext::Comment)));
}

TEST(AutoClose, MultiCharacterOpener) {
    // The typed star completes the opener with the slash already in the text; after an x the same
    // star opens nothing.
    LanguageConfig c = LanguageConfig::make_default().with_auto_closing_pairs({{"/*", "*/", {}}});
    Rope t("/");
    EXPECT_EQ(auto_close_target(t, c, "*", 1, {}), "*/");
    Rope none("x");
    EXPECT_FALSE(auto_close_target(none, c, "*", 1, {}));
}

TEST(AutoClose, SkipOver) {
    Rope t("f()");
    // In f() the opener spans bytes 1 to 2 and the closer 2 to 3; a cursor at 2 stands between
    // them, and skipping lands at 3.
    AutoClosedPairs tracked(std::vector<AutoClosedPair>{{{1, 2}, {2, 3}}});
    EXPECT_EQ(skip_over_target(t, config(), tracked, ")", 2, always(SyntaxContext::Code)), 3u);
    EXPECT_EQ(skip_over_target(t, config(), {}, ")", 2, always(SyntaxContext::Code)), 3u);
    EXPECT_FALSE(skip_over_target(t, config(), tracked, "]", 2, always(SyntaxContext::Code)));
    // A quote in front of a closing quote inside a string skips even untracked.
    Rope q("\"ab\"");
    EXPECT_EQ(skip_over_target(q, config(), {}, "\"", 3, always(SyntaxContext::String)), 4u);
    // An escaped closer is not skipped.
    Rope e("\"a\\\"");
    // Byte 2 is the backslash, so the quote at 3 counts as escaped.
    EXPECT_FALSE(skip_over_target(e, config(), {}, "\"", 3, always(SyntaxContext::Code)));
    // Untracked parenthesis in a comment: the pair would be restricted there.
    LanguageConfig restricted =
        LanguageConfig::make_default().with_auto_closing_pairs({{"(", ")", {SyntaxContext::Comment}}});
    EXPECT_FALSE(skip_over_target(t, restricted, {}, ")", 2, always(SyntaxContext::Comment)));
    // Tracking outweighs the restriction: the same closer in the same context is skipped once its
    // pair is known.
    EXPECT_EQ(skip_over_target(t, restricted, tracked, ")", 2, always(SyntaxContext::Comment)), 3u);
}

TEST(AutoClose, PairDeletion) {
    Rope t("f()");
    AutoClosedPairs tracked(std::vector<AutoClosedPair>{{{1, 2}, {2, 3}}});
    // The range covers both brackets and needs the cursor between them; offset 1, before the
    // opener, yields none at the end of this test.
    EXPECT_EQ(pair_deletion_range(t, config(), tracked, 2, always(SyntaxContext::Code)), (ByteRange{1, 3}));
    LanguageConfig restricted =
        LanguageConfig::make_default().with_auto_closing_pairs({{"(", ")", {SyntaxContext::Comment}}});
    EXPECT_EQ(pair_deletion_range(t, restricted, {}, 2, always(SyntaxContext::Code)), (ByteRange{1, 3}));
    // Untracked, so the comment restriction applies; the tracked pair in the next check is exempt.
    EXPECT_FALSE(pair_deletion_range(t, restricted, {}, 2, always(SyntaxContext::Comment)));
    EXPECT_EQ(pair_deletion_range(t, restricted, tracked, 2, always(SyntaxContext::Comment)), (ByteRange{1, 3}));
    EXPECT_FALSE(pair_deletion_range(t, config(), tracked, 1, always(SyntaxContext::Code)));
}

TEST(AutoClose, EmptyPairListClosesNothing) {
    LanguageConfig c = LanguageConfig::make_default().with_auto_closing_pairs({});
    Rope t("f()");
    EXPECT_FALSE(auto_close_target(t, c, "(", 1, {}));
    EXPECT_FALSE(skip_over_target(t, c, {}, ")", 2, {}));
    EXPECT_FALSE(pair_deletion_range(t, c, {}, 2, {}));
    // Indentation does not depend on the auto-closing pairs, so it still works with the list
    // emptied.
    EXPECT_TRUE(c.opens_indent("fn x() {  "));
}

TEST(LanguageConfig, IndentTests) {
    const auto& c = config();
    EXPECT_TRUE(c.opens_indent("if (x) {   "));
    EXPECT_FALSE(c.opens_indent("x = 1;"));
    EXPECT_FALSE(c.closes_indent("}"));
    // Custom rules take the place of the default ones: a trailing colon now opens an indent and a
    // brace no longer does.
    LanguageConfig rules = LanguageConfig::make_default().with_indentation_rules(
        IndentationRules::make(platform::regex::Regex(":\\s*$"), platform::regex::Regex("^\\s*end")));
    EXPECT_TRUE(rules.opens_indent("def f():"));
    EXPECT_FALSE(rules.opens_indent("x {"));
    EXPECT_TRUE(rules.closes_indent("  end"));
    EXPECT_EQ(c.closing_pairs().size(), 5u);
    LanguageConfig brackets_only;
    brackets_only.brackets = {{"<", ">"}, {"", ")"}};
    // The entry with an empty opener is left out, so two brackets give one pair.
    EXPECT_EQ(brackets_only.closing_pairs().size(), 1u);
}

TEST(TextTests, BoundariesAndEnds) {
    // The rope holds a at byte 0, a two-byte character at 1 and 2, and b at 3, so offset 2 falls
    // inside a character and no match may start or end there.
    Rope t("a\xC3\xA9" "b");
    EXPECT_TRUE(text_before_matches(t, 3, "a\xC3\xA9"));
    EXPECT_FALSE(text_before_matches(t, 3, "\xA9"));  // not a boundary
    EXPECT_FALSE(text_before_matches(t, 1, "xa"));
    EXPECT_TRUE(text_after_matches(t, 3, "b"));
    EXPECT_FALSE(text_after_matches(t, 3, "bc"));
    EXPECT_FALSE(text_after_matches(t, 1, "\xC3"));
    Rope s("\\\\\\x");
    // Parity decides: three backslashes stand before offset 3 and one before offset 1, both odd
    // and so escaped, while the two before offset 2 cancel out.
    EXPECT_TRUE(is_escaped_at(s, 3));
    EXPECT_TRUE(is_escaped_at(s, 1));
    EXPECT_FALSE(is_escaped_at(s, 2));
}

}  // namespace
}  // namespace auto_close_rules_test
}  // namespace input
