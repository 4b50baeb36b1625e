// The component layer's language provider: canonical names, the built-in
// editing configurations, and the syntax context from a tree-sitter parse.

#include "component/input/language_config.hpp"
#include "component/input/syntax_context.hpp"

#include <chrono>
#include <optional>

#include <gtest/gtest.h>

#include "base/input/state.hpp"
#include "component/highlighter/registry.hpp"
#include "platform/div.hpp"
#include "platform/test_app.hpp"

namespace input_languages_test {

namespace {

using input::SyntaxContext;

std::shared_ptr<const input::SyntaxContextProvider> provider_for(const char* language) {
    return component::ComponentLanguages().syntax_context_provider(language);
}

TEST(SyntaxContext, AnswersAtOffsetsOfSmallTexts) {
    struct Case {
        const char* language;
        const char* text;
        std::size_t offset;
        SyntaxContext expected;
    } cases[] = {
        {"javascript", "let s = `a ${b} c`;", 13, SyntaxContext::Code},      // inside the substitution
        {"javascript", "let s = `a ${b} c`;", 10, SyntaxContext::String},    // the template's own text
        {"python", "x = \"abc\"", 4, SyntaxContext::Code},                   // at the opening quote
        {"python", "x = \"abc\"", 5, SyntaxContext::String},                 // one byte further
        {"python", "x = 'abc'\ny = 2", 7, SyntaxContext::String},
        {"python", "x = 1  # note", 10, SyntaxContext::Comment},              // inside a "#" comment
        {"python", "x = 1  # note", 13, SyntaxContext::Comment},              // at its end, no line break yet
        {"python", "x = 1  # note\n", 14, SyntaxContext::Code},               // after the line break
        {"python", "x = 1  # note\n", 99, SyntaxContext::Code},               // past the end: the end
        {"python", "x = 1  # note", 99, SyntaxContext::Comment},
        {"python", "", 0, SyntaxContext::Code},                               // empty text
        {"javascript", "a; // hi", 8, SyntaxContext::Comment},                // "//" comment ending here
        {"javascript", "a; /* hi */", 11, SyntaxContext::Code},               // after a block comment
        {"javascript", "a; /* hi */", 6, SyntaxContext::Comment},             // inside it
        {"rust", "let a = 1; // hi", 16, SyntaxContext::Comment},            // a line_comment node
        {"javascript", "f(1, 2);", 3, SyntaxContext::Code},
    };
    for (const auto& c : cases) {
        auto provider = provider_for(c.language);
        ASSERT_NE(provider, nullptr) << c.language;
        EXPECT_EQ(provider->context_at(platform::Rope(c.text), c.offset), c.expected)
            << c.language << " \"" << c.text << "\" at " << c.offset;
    }
}

TEST(SyntaxContext, ClassifiesNodeKinds) {
    using component::TreeSitterSyntaxContext;
    EXPECT_EQ(TreeSitterSyntaxContext::classify("Template_Substitution"), SyntaxContext::Code);
    EXPECT_EQ(TreeSitterSyntaxContext::classify("interpolation"), SyntaxContext::Code);
    EXPECT_EQ(TreeSitterSyntaxContext::classify("string_comment"), SyntaxContext::Comment);  // comment wins
    EXPECT_EQ(TreeSitterSyntaxContext::classify("raw_string_literal"), SyntaxContext::String);
    EXPECT_EQ(TreeSitterSyntaxContext::classify("identifier"), std::nullopt);
}

highlighter::Parser python_parser() {
    highlighter::Parser parser = highlighter::new_parser();
    auto entry = component::LanguageRegistry::singleton().language("python");
    EXPECT_TRUE(entry && entry->language);
    EXPECT_TRUE(ts_parser_set_language(parser.get(), entry->language));
    return parser;
}

TEST(SyntaxContext, AnUnchangedTextParsesOnce) {
    component::TreeSitterSyntaxContext context(python_parser());
    platform::Rope text("s = 'x'\n# c\n");
    EXPECT_EQ(context.context_at(text, 5), SyntaxContext::String);
    EXPECT_EQ(context.context_at(text, 11), SyntaxContext::Comment);
    platform::Rope same_content("s = 'x'\n# c\n");  // equal text in another rope
    EXPECT_EQ(context.context_at(same_content, 1), SyntaxContext::Code);
    EXPECT_EQ(context.parses_finished(), 1u);
    text.insert(0, "t = 1\n");
    EXPECT_EQ(context.context_at(text, 11), SyntaxContext::String);
    EXPECT_EQ(context.parses_finished(), 2u);
}

TEST(SyntaxContext, AParseOutOfTimeAnswersCodeAndTheNextQueryParsesOn) {
    // Each reading of the clock moves it 3 ms: the parse's first progress
    // check finds 6 ms gone and gives up.
    auto now = std::make_shared<std::chrono::nanoseconds>(0);
    auto fast = std::make_shared<bool>(true);
    component::TreeSitterSyntaxContext context(python_parser(), [now, fast] {
        if (*fast) *now += std::chrono::milliseconds(3);
        return *now;
    });
    std::string source;
    while (source.size() < 20'000) source += "def f(x):\n    return 'abc'  # done\n";
    platform::Rope text(source);
    EXPECT_EQ(context.context_at(text, 23), SyntaxContext::Code);
    EXPECT_EQ(context.parses_finished(), 0u);
    *fast = false;  // time stands still: the next query parses to the end
    EXPECT_EQ(context.context_at(text, 23), SyntaxContext::String);
    EXPECT_EQ(context.parses_finished(), 1u);

    // A cut-off parse of one text does not leak into the parse of another.
    *fast = true;
    platform::Rope other(source + "x = '");
    EXPECT_EQ(context.context_at(other, 27), SyntaxContext::Code);
    *fast = false;
    platform::Rope third("y = \"q\"");
    EXPECT_EQ(context.context_at(third, 5), SyntaxContext::String);
}

TEST(SyntaxContext, AQueryFromInsideAQueryAnswersCodeAndTheOuterOneGoesOn) {
    // The clock is read while the outer query parses; it asks again from there.
    std::optional<SyntaxContext> inner;
    const component::TreeSitterSyntaxContext* self = nullptr;
    platform::Rope text("s = 'x'\n");
    component::TreeSitterSyntaxContext context(python_parser(), [&] {
        if (self && !inner) inner = self->context_at(text, 5);
        return std::chrono::nanoseconds(0);
    });
    self = &context;
    EXPECT_EQ(context.context_at(text, 5), SyntaxContext::String);
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(*inner, SyntaxContext::Code);
    EXPECT_EQ(context.context_at(text, 5), SyntaxContext::String);
}

TEST(ComponentLanguages, NamesConfigurationsAndProviders) {
    component::ComponentLanguages languages;
    EXPECT_EQ(languages.language_name("Python"), "python");
    EXPECT_EQ(languages.language_name("py"), "python");
    // A registered name stays as it is, even where the alias table maps it elsewhere.
    highlighter::LanguageConfig plain;
    plain.name = "JS";
    component::LanguageRegistry::singleton().register_language("JS", plain);
    EXPECT_EQ(languages.language_name("JS"), "JS");
    // Registered without a grammar: no syntax context.
    EXPECT_EQ(languages.syntax_context_provider("JS"), nullptr);
    EXPECT_EQ(languages.syntax_context_provider("no-such-language"), nullptr);
    EXPECT_NE(languages.syntax_context_provider("python"), nullptr);

    auto python = languages.config("python");
    ASSERT_TRUE(python->indentation_rules);
    EXPECT_EQ(python->indentation_rules->increase_indent_pattern->pattern(), R"([\{\(\[:]\s*$)");
    EXPECT_EQ(python->indentation_rules->decrease_indent_pattern->pattern(), R"(^\s*[\}\)\]])");
    EXPECT_TRUE(python->opens_indent("def f(x):  "));
    EXPECT_TRUE(python->closes_indent("    ]"));
    EXPECT_EQ(languages.config("python"), python);  // shared, not rebuilt
    // Not lower-cased here: the fallback.
    EXPECT_FALSE(languages.config("Python")->indentation_rules);
    EXPECT_EQ(languages.config("Python"), languages.config("ruby"));

    auto text = languages.config("text");
    EXPECT_TRUE(text->brackets.empty());
    ASSERT_TRUE(text->auto_closing_pairs);
    EXPECT_TRUE(text->auto_closing_pairs->empty());

    auto json = languages.config("json");
    std::vector<std::string> opens;
    for (const auto& p : json->closing_pairs()) {
        opens.push_back(p.open);
        EXPECT_TRUE(p.not_in.empty()) << p.open;
    }
    EXPECT_EQ(opens, (std::vector<std::string>{"{", "[", "\""}));

    // The free function lower-cases first.
    EXPECT_TRUE(component::default_language_config("Python").indentation_rules);
    EXPECT_EQ(component::default_language_config("JSON").brackets.size(), 2u);
    EXPECT_EQ(&component::PYTHON_INDENT(), &component::PYTHON_INDENT());
}

using Editor = input::InputBaseState<input::EditorMode>;

// What typing `typed` at `at` in `text` leaves in a code editor of `language`.
std::string typed_in_editor(const char* language, const char* text, std::size_t at, const char* typed) {
    platform::TestApp t;
    language_config::init(t.app);
    auto window = t.open_window([](platform::Window&, platform::App&) -> platform::AnyElement { return platform::div(); });
    auto editor = t.app.new_entity<Editor>([&](Editor::Cx& cx) { return Editor::make(*window, cx); });
    editor.update(t.app, [&](Editor& e, Editor::Cx& cx) {
        e.set_language(language, cx);
        e.set_value(text, cx);
        e.edit(cx, [&](input::InputCore& c) {
            c.move_to_with_affinity(at, false);
            c.replace_text_in_range(std::nullopt, typed);
        });
    });
    return editor.read(t.app).core().text.to_string();
}

TEST(ComponentLanguages, AutoClosingFollowsTheLanguageAndTheContext) {
    struct Case {
        const char* language;
        const char* text;
        std::size_t at;
        const char* typed;
        const char* expected;
    } cases[] = {
        {"python", "x = ", 4, "(", "x = ()"},
        {"python", "x = 'a  b'", 7, "(", "x = 'a ( b'"},      // in a string: left open
        {"python", "# a ", 4, "(", "# a ("},                  // in a comment
        {"json", "{\"a  b\"}", 4, "{", "{\"a {} b\"}"},       // json closes braces in strings too
        {"json", "[", 1, "(", "[("},                          // but has no parentheses
        {"text", "a ", 2, "(", "a ("},
    };
    for (const auto& c : cases)
        EXPECT_EQ(typed_in_editor(c.language, c.text, c.at, c.typed), c.expected) << c.language << " " << c.text;
}

}  // namespace

}  // namespace input_languages_test
