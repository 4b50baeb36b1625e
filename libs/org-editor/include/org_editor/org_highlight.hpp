#pragma once
// The "org" highlight language. No tree-sitter grammar for Org is available,
// so the language is served by the Org syntax layer through the highlighter's
// provider hook: the registered config has no grammar, keeps the highlight
// query as its text (for reference and for tools; it is never compiled) and
// carries an `OrgSyntaxProvider` that yields the query's captures and the fold
// ranges of sections, blocks, drawers and dynamic blocks.
//
// Call `register_language` once at start-up, after the widget kit and the
// theme are initialised; it may be called again (the entry is replaced).
// Thread-safe: the registry takes its own lock.

#include <string_view>

#include "component/highlighter/language_config.hpp"

namespace org_highlight {

// The highlight query of the Org grammar's node vocabulary, 32 patterns.
std::string_view highlights_query();

// "org": no grammar, injection languages {"org"}, the query above as its
// highlights text, empty injections and locals, and a fresh provider.
highlighter::LanguageConfig language_config();

// Adds (or replaces) "org" in `component::LanguageRegistry`.
void register_language();

}  // namespace org_highlight
