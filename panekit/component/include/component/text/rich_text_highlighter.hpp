#pragma once
// The component highlighter as the code-block highlighter of base rich text.
// The block renderer keeps each block's highlights with the highlighter they
// came from and compares highlighters by identity, so make one adapter per
// highlight theme and keep it: an adapter made anew each frame would
// highlight every block again every frame.

#include "base/text/node.hpp"
#include "component/text/code_block_highlighter.hpp"

namespace component::text {

base::CodeBlockHighlighter rich_text_code_block_highlighter(CodeBlockHighlighter highlighter);

}  // namespace component::text
