#pragma once
// The process-wide table from a language name to its highlight config, filled
// with the built-in languages on first use. `register_language` adds or replaces
// a language at run time (the Org editor adds "org" this way); a config whose
// grammar is absent is allowed and highlights nothing through tree-sitter.

#include "component/highlighter/language_config.hpp"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace component {

// The built-in languages, in registry order.
enum class Language : std::uint8_t {
    Json, Text, Bash, C, CSharp, Cpp, Css, Ejs, Elixir, Erb, Go, Html, Java, JavaScript,
    JsDoc, Kotlin, Lua, Make, Markdown, MarkdownInline, Php, Python, Ruby, Rust, Scala,
    Sql, Svelte, Toml, Tsx, TypeScript, Yaml, Zig,
};

inline constexpr std::size_t builtin_language_count = 32;

struct LanguageInfo {
    // Exact, case-sensitive alias table ("rs" -> Rust).
    static std::optional<Language> from_name(std::string_view name);
    static std::string_view name(Language language);
    static highlighter::LanguageConfig config(Language language);
    static const Language* all();  // builtin_language_count members in order
};

class LanguageRegistry {
public:
    static LanguageRegistry& singleton();

    // A copy of the config under `name`, else under the canonical name of its alias.
    std::optional<highlighter::LanguageConfig> language(std::string_view name) const;
    // Stores a copy under `name`, replacing what was there.
    void register_language(std::string_view name, const highlighter::LanguageConfig& config);
    bool contains(std::string_view name) const;
    std::vector<std::string> names() const;

    LanguageRegistry(const LanguageRegistry&) = delete;
    LanguageRegistry& operator=(const LanguageRegistry&) = delete;

private:
    LanguageRegistry();
    mutable std::mutex mutex_;
    std::unordered_map<std::string, highlighter::LanguageConfig> languages_;
};

}  // namespace component
