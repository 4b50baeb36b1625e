#pragma once
// The query texts this program writes itself (the rest come from the grammar
// packages, see tree_sitter_queries.hpp).

#include <string_view>

namespace highlighter::queries {

extern const std::string_view json_highlights;
extern const std::string_view go_highlights;
extern const std::string_view javascript_injections;
extern const std::string_view lua_highlights;
extern const std::string_view lua_injections;
extern const std::string_view lua_locals;
extern const std::string_view markdown_injections;
extern const std::string_view markdown_inline_highlights;
extern const std::string_view php_injections;
extern const std::string_view svelte_highlights;
extern const std::string_view svelte_injections;
extern const std::string_view svelte_locals;
extern const std::string_view zig_injections;

}  // namespace highlighter::queries
