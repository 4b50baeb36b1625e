#include "component/highlighter/input_adapter.hpp"
#include "component/highlighter/registry.hpp"

#include "highlight_test_support.hpp"

#include <gtest/gtest.h>

namespace syntax_provider_test {

namespace {

// Captures every "TODO" as a keyword and folds lines 0..2.
class TodoProvider : public highlighter::SyntaxProvider {
public:
    std::vector<highlighter::NamedCapture> captures(const platform::Rope& text, std::size_t start,
                                                    std::size_t end) const override {
        std::string s = text.to_string();
        std::vector<highlighter::NamedCapture> out;
        for (auto at = s.find("TODO"); at != std::string::npos; at = s.find("TODO", at + 1)) {
            if (at + 4 > start && at < end) out.push_back({"keyword", at, at + 4});
        }
        return out;
    }
    std::vector<std::pair<std::size_t, std::size_t>> fold_ranges(const platform::Rope&) const override {
        return {{0, 2}, {1, 9}};
    }
};

TEST(SyntaxProvider, LanguageWithoutGrammarHighlightsThroughProvider) {
    highlighter::LanguageConfig config;
    config.name = "todo-lang";
    config.provider = std::make_shared<TodoProvider>();
    component::LanguageRegistry::singleton().register_language("todo-lang", config);

    auto adapter = component::TreeSitterInputHighlighter::create("todo-lang", nullptr);
    ASSERT_NE(adapter, nullptr);
    std::string text = "* TODO a\nb\nc\nd";
    adapter->update(std::nullopt, platform::Rope(text), true, {});
    highlight_test::NameResolver resolver;
    auto segments = adapter->styles({0, text.size()}, resolver);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[1].first, (highlighter::ByteRange{2, 6}));
    EXPECT_EQ(resolver.name_of(segments[1].second), "keyword");
    // Folds come from the provider, cut to the text: its last line has no line
    // feed, so a fold reaching it ends at the line count.
    EXPECT_EQ(adapter->fold_ranges(), (std::vector<component::FoldRange>{{0, 2}, {1, 4}}));
}

}  // namespace

}  // namespace syntax_provider_test
