#pragma once
// The component layer's language provider for code editors. Names are
// canonicalised through the highlighter's language registry and alias table;
// "text", "json" and "python" have editing configurations of their own, every
// other language the default one; a language whose registry entry has a
// tree-sitter grammar gets a syntax-context provider that parses the text with
// it (syntax_context.hpp).
//
// `language_config::init` installs a fresh provider in the base layer's
// `Languages` global; the kit's start-up calls it, also on every key-binding
// reload. Editors that already hold a syntax-context provider keep using it.
// The configurations are built once per installation and handed out shared;
// the Python indentation patterns are compiled once per process.
// UI thread only.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/input/editor/language.hpp"
#include "base/input/language_config.hpp"

namespace platform {
class App;
}

namespace component {

// The indentation rules shared by every "python" configuration: a line ending
// in an opener or a colon (then only white space) opens a level; a line whose
// first non-blank character is a closer closes one.
const input::IndentationRules& PYTHON_INDENT();

// The built-in configuration of `name`, compared in lower case: "text" (no
// brackets, no auto-closing), "json" (braces, brackets and double quotes that
// close everywhere), "python" (the defaults with `PYTHON_INDENT`), else the
// default configuration.
input::LanguageConfig default_language_config(std::string_view name);

class ComponentLanguages final : public input::LanguageProvider {
public:
    ComponentLanguages();

    // A name registered in the language registry exactly as given comes back
    // unchanged; any other goes through the alias table (lower-cased).
    std::string language_name(std::string_view name) const override;
    // The entry of exactly `canonical_name`, else the default configuration.
    std::shared_ptr<const input::LanguageConfig> config(std::string_view canonical_name) const override;
    // None for a language the registry lacks, or one without a grammar the parser takes.
    std::shared_ptr<const input::SyntaxContextProvider> syntax_context_provider(
        std::string_view canonical_name) const override;

private:
    std::unordered_map<std::string, std::shared_ptr<const input::LanguageConfig>> configs_;
    std::shared_ptr<const input::LanguageConfig> fallback_;
};

}  // namespace component

namespace language_config {
// Installs a new `ComponentLanguages` as the application's language provider.
void init(platform::App& app);
}  // namespace language_config
