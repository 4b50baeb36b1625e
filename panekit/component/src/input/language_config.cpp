/*
 * Supplies the per-language editing rules of the code input: brackets, auto-closing pairs,
 * indentation and a parser-backed syntax context. Configurations for three languages are built
 * once and shared, and other names get a common fallback. Installing the provider in the app is
 * what makes the inputs consult it; they first turn a name into its canonical form, then look up
 * the rest by that form.
 */
#include "component/input/language_config.hpp"

#include "component/highlighter/language_name.hpp"
#include "component/highlighter/registry.hpp"
#include "component/input/syntax_context.hpp"
#include "platform/app.hpp"

namespace component {

const input::IndentationRules& PYTHON_INDENT() {
    // The static compiles both patterns once, on the first call. The first matches a line ending
    // in an opening bracket or a colon, trailing blanks allowed, such as "if x:  "; the second
    // matches a line whose first non-blank is a closing bracket, such as "  )".
    static const input::IndentationRules rules = input::IndentationRules::make(
        platform::regex::Regex(R"([\{\(\[:]\s*$)"), platform::regex::Regex(R"(^\s*[\}\)\]])"));
    return rules;
}

input::LanguageConfig default_language_config(std::string_view name) {
    std::string lower = input::DefaultLanguages().language_name(name);
    input::LanguageConfig config = input::LanguageConfig::make_default();
    if (lower == "python") return std::move(config).with_indentation_rules(PYTHON_INDENT());
    if (lower == "text") return std::move(config).with_brackets({}).with_auto_closing_pairs({});
    if (lower == "json") {
        return std::move(config)
            .with_brackets({{"{", "}"}, {"[", "]"}})
            .with_auto_closing_pairs({{"{", "}", {}}, {"[", "]", {}}, {"\"", "\"", {}}});
    }
    return config;
}

ComponentLanguages::ComponentLanguages()
    : fallback_(std::make_shared<const input::LanguageConfig>(input::LanguageConfig::make_default())) {
    for (const char* name : {"text", "json", "python"})
        configs_.emplace(name, std::make_shared<const input::LanguageConfig>(default_language_config(name)));
}

std::string ComponentLanguages::language_name(std::string_view name) const {
    // A name the registry holds is kept exactly as given; only others go through the general name
    // mapping.
    if (LanguageRegistry::singleton().contains(name)) return std::string(name);
    return component::language_name(name);
}

std::shared_ptr<const input::LanguageConfig> ComponentLanguages::config(std::string_view canonical_name) const {
    // The lookup is exact, so pass the result of language_name. A miss yields the fallback, so the
    // result is not null.
    auto found = configs_.find(std::string(canonical_name));
    return found != configs_.end() ? found->second : fallback_;
}

std::shared_ptr<const input::SyntaxContextProvider> ComponentLanguages::syntax_context_provider(
    std::string_view canonical_name) const {
    if (!LanguageRegistry::singleton().contains(canonical_name)) return nullptr;
    auto entry = LanguageRegistry::singleton().language(canonical_name);
    if (!entry || !entry->language) return nullptr;
    // Each call makes a new parser and moves it into the returned context, so no two contexts
    // share parser state. A null result means no syntax context: the language is unregistered, has
    // no grammar, or its grammar was refused by tree-sitter.
    highlighter::Parser parser = highlighter::new_parser();
    if (!ts_parser_set_language(parser.get(), entry->language)) return nullptr;
    return std::make_shared<const TreeSitterSyntaxContext>(std::move(parser));
}

}  // namespace component

namespace language_config {

void init(platform::App& app) {
    input::set_language_provider(std::make_shared<const component::ComponentLanguages>(), app);
}

}  // namespace language_config
