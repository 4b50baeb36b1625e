/*
 * Drives EditorLanguage against the default language provider, a custom one and per-name config
 * overrides, then checks what CompletionProvider does for methods a subclass leaves alone. Each
 * editor is built on the language settings cell of its test's own TestApp, so overrides written to
 * that cell and a provider installed for that app both reach it. The stub providers return fixed,
 * recognisable values, and one counts its queries, which lets a test tell a cached answer from a
 * fresh one.
 */
#include <gtest/gtest.h>

#include "base/input/editor/language.hpp"
#include "platform/div.hpp"
#include "platform/test_app.hpp"

namespace input {
namespace language_test {
namespace {

// Splits at offset 5, so one provider can give two different answers and a test can see that the
// queried offset really arrives here.
struct CountingContext final : SyntaxContextProvider {
    SyntaxContext context_at(const Rope&, std::size_t offset) const override {
        return offset < 5 ? SyntaxContext::Comment : SyntaxContext::String;
    }
};

struct CountingLanguages final : LanguageProvider {
    // Mutable because the provider interface is const, yet each lookup has to be counted.
    mutable int context_asks = 0;
    // The "<" bracket marks this config: seeing it in an editor proves that the config came from
    // this provider.
    std::shared_ptr<const LanguageConfig> config_ =
        std::make_shared<const LanguageConfig>(LanguageConfig::make_default().with_brackets({{"<", ">"}}));
    std::shared_ptr<const LanguageConfig> config(std::string_view) const override { return config_; }
    std::shared_ptr<const SyntaxContextProvider> syntax_context_provider(std::string_view name) const override {
        ++context_asks;
        // Matches lower case only, so an editor named "JSON" gets a context only if its name was
        // canonicalised before the call.
        return name == "json" ? std::make_shared<CountingContext>() : nullptr;
    }
};

TEST(Languages, DefaultProviderAndCanonicalNames) {
    platform::TestApp t;
    EditorLanguage editor(Languages::global(t.app));
    auto fallback = editor.config();
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->brackets.size(), LanguageConfig::make_default().brackets.size());
    DefaultLanguages d;
    EXPECT_EQ(d.language_name("JSON"), "json");
    EXPECT_EQ(d.language_name("org"), "org");
    // Lower-casing must cover more than ASCII: the two-byte letter C3 89 becomes C3 A9, while the
    // plain T between the two becomes t.
    EXPECT_EQ(d.language_name("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(editor.syntax_context_at(Rope("x"), 0), SyntaxContext::Code);
}

// Both keys canonicalise to "json", so the entries collide and the one added last has to win. The
// comparisons are between shared pointers, so the editor must hand out the very object stored in
// the settings, not an equal copy.
TEST(Languages, LaterOverridesWinAfterCanonicalisation) {
    platform::TestApp t;
    auto cell = Languages::global(t.app);
    auto first = std::make_shared<const LanguageConfig>(LanguageConfig::make_default().with_brackets({}));
    auto second = std::make_shared<const LanguageConfig>(LanguageConfig::make_default().with_brackets({{"[", "]"}}));
    cell->write([&](LanguageSettings& s) {
        s.configs.emplace_back("JSON", first);
        s.configs.emplace_back("Json", second);
    });
    EditorLanguage editor(cell);
    editor.set_name("json");
    EXPECT_EQ(editor.config(), second);
    editor.set_name("toml");
    EXPECT_NE(editor.config(), second);
}

TEST(Languages, ReplacingTheProviderReachesExistingEditors) {
    platform::TestApp t;
    EditorLanguage editor(Languages::global(t.app));
    editor.set_name("JSON");
    // Queried before the swap on purpose: whatever the editor keeps from the default provider must
    // not survive the replacement below.
    EXPECT_EQ(editor.syntax_context_at(Rope("0123456789"), 1), SyntaxContext::Code);
    auto provider = std::make_shared<CountingLanguages>();
    set_language_provider(provider, t.app);
    EXPECT_EQ(editor.syntax_context_at(Rope("0123456789"), 1), SyntaxContext::Comment);
    EXPECT_EQ(editor.syntax_context_at(Rope("0123456789"), 7), SyntaxContext::String);
    EXPECT_EQ(provider->context_asks, 1);  // asked once per name and provider
    editor.set_name("JSON");                // same name: a fresh cache all the same
    // The result is dropped; the call is there to make the editor ask the provider again, since
    // the count is expected to move from 1 to 2.
    editor.syntax_context_at(Rope("x"), 0);
    EXPECT_EQ(provider->context_asks, 2);
    EXPECT_EQ(editor.config()->brackets.front().open, "<");
}

// Overrides just these two methods, so the other calls in the test below run the base class
// defaults.
struct MinimalCompletions final : CompletionProvider {
    ProviderTask<lsp::CompletionResponse> completions(const Rope&, std::size_t, const lsp::CompletionContext&,
                                                      platform::Window&, platform::App&) override {
        lsp::CompletionItem item;
        item.label = "item";
        return ready_task(platform::Result<lsp::CompletionResponse>(lsp::CompletionList{false, {item}}));
    }
    bool is_completion_trigger(std::size_t, std::string_view typed, platform::App&) override { return typed == "."; }
};

TEST(Providers, CompletionDefaults) {
    platform::TestApp t;
    MinimalCompletions p;
    auto window = t.open_window([](platform::Window&, platform::App&) { return platform::AnyElement(platform::div()); });
    // The default must finish at once with an empty list; readiness is asserted first because
    // result() is dereferenced next.
    auto inline_task = p.inline_completion(Rope("x"), 0, {}, *window, t.app);
    ASSERT_TRUE(inline_task.is_ready());
    EXPECT_TRUE(lsp::inline_completion_items(inline_task.result()->value()).empty());
    // Index 0 points past the end of the empty item list, and the default still answers false.
    auto resolved = p.resolve_completions({0}, std::make_shared<std::vector<lsp::CompletionItem>>(), t.app);
    ASSERT_TRUE(resolved.is_ready());
    EXPECT_FALSE(resolved.result()->value());
    EXPECT_EQ(p.inline_completion_debounce(), std::chrono::milliseconds(300));
    auto items = p.completions(Rope(), 0, {}, *window, t.app);
    EXPECT_EQ(lsp::completion_items(items.result()->value()).at(0).label, "item");
}

}  // namespace
}  // namespace language_test
}  // namespace input
