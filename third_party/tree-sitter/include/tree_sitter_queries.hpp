#pragma once
// The query texts published with the grammar packages, embedded at build time.
// Keys are paths below the npm folder ("tree-sitter-c/queries/highlights.scm").

#include <string_view>

namespace tree_sitter_queries {

// The file's text; empty for a path that is not embedded.
std::string_view published(std::string_view path);

}  // namespace tree_sitter_queries
