#pragma once
// Long code blocks and tables as the view lists them: consecutive pieces of
// whole lines or rows (base::BlockPiece), so that a frame measures and shapes
// only the pieces near the view, never all 20,000 lines of one block. The
// pieces of a table carry the whole table's column lengths and row numbers, so
// they draw as one table. The segment parser lists its blocks through this;
// html::parse keeps every block whole.

#include "base/text/node.hpp"

#include <vector>

namespace html {

// Appends `block` to `out`: a long code block or table as its pieces, any
// other block as it is.
void push_listed_block(base::BlockNode block, std::vector<base::BlockNode>& out);

// The same for blocks already listed, in place.
void split_long_blocks(std::vector<base::BlockNode>& blocks);

}  // namespace html
