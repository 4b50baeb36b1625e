#pragma once
// The HTML parser's block list without the document around it, for the
// Markdown parser, which moves the blocks of raw HTML into its own tree
// instead of copying them out of a shared document.

#include "base/text/node.hpp"
#include "platform/result.hpp"

#include <string_view>
#include <vector>

namespace html {

// What html::parse(html) holds as its block list.
platform::Result<std::vector<base::BlockNode>> parse_blocks(std::string_view html);

}  // namespace html
