/*
 * Turns a language name or common file suffix, in any letter case, into one canonical name: the
 * input is lowered, looked up in a fixed alias table, and returned in lowered form when no alias
 * fits.
 */
#include "component/highlighter/language_name.hpp"

#include "platform/unicode.hpp"

#include <utility>

namespace component {

std::string language_name(std::string_view name) {
    // Keys must be lowercase because they are compared with the lowered input: "YML" becomes
    // "yml", then "yaml".
    static constexpr std::pair<std::string_view, std::string_view> table[] = {
        {"sh", "bash"}, {"cs", "csharp"}, {"ex", "elixir"}, {"js", "javascript"},
        {"kt", "kotlin"}, {"kts", "kotlin"}, {"ktm", "kotlin"}, {"md", "markdown"}, {"mdx", "markdown"},
        {"py", "python"}, {"pyi", "python"}, {"rb", "ruby"}, {"rs", "rust"}, {"ts", "typescript"},
        {"c++", "cpp"}, {"yml", "yaml"}, {"scss", "css"}, {"php3", "php"}, {"php4", "php"},
        {"php5", "php"}, {"phtml", "php"}, {"plain", "text"}, {"plaintext", "text"}, {"jsonc", "json"},
        {"makefile", "make"}, {"protobuf", "proto"}, {"markdown-inline", "markdown_inline"},
    };
    std::string lowered = platform::unicode::to_lower(name);
    for (const auto& [from, to] : table) {
        if (from == lowered) return std::string(to);
    }
    return lowered;
}

}  // namespace component
