#pragma once
// One highlight language: its grammar and its three query texts.

#include "component/highlighter/syntax_provider.hpp"

#include <tree_sitter/api.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace highlighter {

// Immutable text shared by reference between copies of a config.
using SharedText = std::shared_ptr<const std::string>;

SharedText shared_text(std::string_view text);

struct LanguageConfig {
    std::string name;
    // Absent only for "text" and for languages served without tree-sitter.
    const TSLanguage* language = nullptr;
    std::vector<std::string> injection_languages;
    SharedText highlights;
    SharedText injections;
    SharedText locals;
    // For a language without grammar: what names its captures instead.
    std::shared_ptr<const SyntaxProvider> provider;

    static LanguageConfig make(std::string_view name, const TSLanguage* language,
                               std::vector<std::string> injection_languages,
                               std::string_view highlights, std::string_view injections,
                               std::string_view locals);

    std::string_view highlights_text() const { return highlights ? std::string_view(*highlights) : std::string_view(); }
    std::string_view injections_text() const { return injections ? std::string_view(*injections) : std::string_view(); }
    std::string_view locals_text() const { return locals ? std::string_view(*locals) : std::string_view(); }
};

}  // namespace highlighter
