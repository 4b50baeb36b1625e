/*
 * Checks lookups in the shared language registry and the separate function that normalises
 * language names. The registry tests all work on the same singleton, so what one test registers
 * stays there for those that run after it. Configs are registered under a key that need not equal
 * the name they carry, and aliases lead to the same config as the main name.
 */
#include "component/highlighter/language_name.hpp"
#include "component/highlighter/registry.hpp"

#include <gtest/gtest.h>

namespace registry_test {

namespace {

using component::LanguageInfo;
using component::LanguageRegistry;

TEST(LanguageRegistry, LookupByNameAndAlias) {
    auto& registry = LanguageRegistry::singleton();
    EXPECT_EQ(registry.language("rust")->name, "rust");
    EXPECT_EQ(registry.language("rs")->name, "rust");
    EXPECT_EQ(registry.language("c++")->name, "cpp");
    EXPECT_EQ(registry.language("yml")->name, "yaml");
    // Registry lookup is exact about case, so "Rust" fails here although language_name folds case.
    // Likewise "pyi" is unknown here while language_name maps it to "python".
    for (const char* absent : {"Rust", "", "pyi", "cmake", "diff", "proto", "astro", "graphql", "swift", "averyverylongname"}) {
        EXPECT_FALSE(registry.language(absent)) << absent;
    }
    for (const char* text : {"text", "plaintext", "plain"}) {
        auto config = registry.language(text);
        ASSERT_TRUE(config) << text;
        EXPECT_EQ(config->name, "text");
        EXPECT_EQ(config->language, nullptr);
        EXPECT_TRUE(config->highlights_text().empty());
    }
    auto erb = registry.language("erb"), ejs = registry.language("ejs");
    EXPECT_EQ(erb->language, ejs->language);
    EXPECT_EQ(erb->highlights_text(), ejs->highlights_text());
    EXPECT_EQ(erb->injections_text(), ejs->injections_text());
    for (const char* bare : {"csharp"}) {
        auto config = registry.language(bare);
        // This is the reverse of "text" above: a grammar is present but there are no queries to
        // run with it.
        EXPECT_NE(config->language, nullptr);
        EXPECT_TRUE(config->highlights_text().empty() && config->injections_text().empty() &&
                    config->locals_text().empty());
    }
}

TEST(LanguageRegistry, BuiltinNamesRoundTrip) {
    for (std::size_t i = 0; i < component::builtin_language_count; ++i) {
        auto language = LanguageInfo::all()[i];
        EXPECT_EQ(LanguageInfo::from_name(LanguageInfo::name(language)), language);
        EXPECT_EQ(LanguageInfo::config(language).name, LanguageInfo::name(language));
    }
}

TEST(LanguageRegistry, RegisterReplacesAndShadowsAliases) {
    auto& registry = LanguageRegistry::singleton();
    auto json = *registry.language("json");
    // Both configs borrow the JSON grammar, so the highlight query is what tells them apart after
    // the second registration.
    auto org1 = highlighter::LanguageConfig::make("org", json.language, {"org"}, "(string) @string", "", "");
    auto org2 = highlighter::LanguageConfig::make("org", json.language, {"org"}, "(number) @number", "", "");
    registry.register_language("org", org1);
    registry.register_language("org", org2);
    EXPECT_EQ(registry.language("org")->highlights_text(), "(number) @number");
    // Stored under another name, it keeps its own.
    registry.register_language("org-alt", org1);
    EXPECT_EQ(registry.language("org-alt")->name, "org");

    // Held by value, so the entry can be put back once the test has replaced it.
    auto original = *registry.language("rust");
    auto replaced = original;
    replaced.highlights = highlighter::shared_text("(identifier) @variable");
    registry.register_language("rust", replaced);
    // Looking up by alias shows that replacing "rust" also changes what "rs" finds.
    EXPECT_EQ(registry.language("rs")->highlights_text(), "(identifier) @variable");
    // The singleton outlives this test, so without this step later lookups would get the one-line
    // query.
    registry.register_language("rust", original);
}

TEST(LanguageName, FoldsCaseAndMapsAliases) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Unknown names come back lower-cased instead of being rejected, and folding reaches beyond
    // ASCII, as "ÉCOLE" shows.
    const Case cases[] = {
        {"C++", "cpp"}, {"Markdown-Inline", "markdown_inline"}, {"markdown_inline", "markdown_inline"},
        {"Go", "go"}, {"pyi", "python"}, {"PY", "python"}, {"YML", "yaml"}, {"PlainText", "text"},
        {"Something", "something"}, {"", ""}, {"ÉCOLE", "école"},
    };
    for (const auto& c : cases) EXPECT_EQ(component::language_name(c.in), c.out) << c.in;
}

}  // namespace

}  // namespace registry_test
