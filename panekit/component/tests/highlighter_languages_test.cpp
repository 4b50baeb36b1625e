#include "component/highlighter/highlighter.hpp"
#include "component/highlighter/registry.hpp"

#include "platform/log.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace highlighter_languages_test {

namespace {

using component::LanguageRegistry;
using highlighter::Query;
using highlighter::SyntaxHighlighter;

// Every built-in language builds its highlighter with all its queries; a
// failing query would silently fall back to "text". (Other tests register
// languages of their own without a grammar in the same process-wide registry.)
TEST(HighlighterLanguages, EveryBuiltInLanguageBuilds) {
    auto& registry = LanguageRegistry::singleton();
    ASSERT_GE(registry.names().size(), component::builtin_language_count);
    for (std::size_t i = 0; i < component::builtin_language_count; ++i) {
        std::string name(component::LanguageInfo::name(component::LanguageInfo::all()[i]));
        SCOPED_TRACE(name);
        ASSERT_TRUE(registry.contains(name));
        auto built = SyntaxHighlighter::build_for_language(name);
        EXPECT_TRUE(built.ok()) << built.error().full_message();
        if (!built.ok()) continue;
        auto config = registry.language(name);
        ASSERT_TRUE(config);
        EXPECT_EQ(built->language(), config->name);
        if (config->name == "text") {
            EXPECT_FALSE(built->has_grammar());
            continue;
        }
        EXPECT_NE(built->language(), "text") << "fell back";
        EXPECT_TRUE(built->has_grammar());
        // Only these languages come without any query text.
        bool bare = config->name == "csharp";
        EXPECT_EQ(config->highlights_text().empty(), bare);
        // The injection query compiles on its own, and it names the content.
        if (!config->injections_text().empty()) {
            auto injections = Query::compile(config->language, config->injections_text());
            ASSERT_TRUE(injections.ok()) << injections.error().full_message();
            EXPECT_TRUE(built->injection_query());
            EXPECT_TRUE(built->injection_content_capture());
        }
        // Highlights alone compile too: that is how an injected language is used.
        auto highlights = Query::compile(config->language, config->highlights_text());
        EXPECT_TRUE(highlights.ok()) << highlights.error().full_message();
    }
}

TEST(HighlighterLanguages, InjectedLanguagesResolveWhereRegistered) {
    auto& registry = LanguageRegistry::singleton();
    for (const auto& name : registry.names()) {
        auto config = registry.language(name);
        for (const auto& injected : config->injection_languages) {
            SCOPED_TRACE(name + " -> " + injected);
            auto target = registry.language(injected);
            if (injected == "graphql") {
                EXPECT_FALSE(target);  // its grammar is not obtainable
                continue;
            }
            ASSERT_TRUE(target);
            auto built = SyntaxHighlighter::build_for_language(injected);
            EXPECT_TRUE(built.ok());
        }
    }
}

TEST(HighlighterLanguages, MatchPatternsOfQueriesCompile) {
    // A #match? pattern that our regex engine refuses fails the query compile,
    // which the first test catches; this one spells the refusal out.
    auto& registry = LanguageRegistry::singleton();
    auto config = registry.language("c");
    auto bad = Query::compile(config->language, "((identifier) @x (#match? @x \"(\"))");
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.error().full_message().find("#match?"), std::string::npos);
}

}  // namespace

}  // namespace highlighter_languages_test
