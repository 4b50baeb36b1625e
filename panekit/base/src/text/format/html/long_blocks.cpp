/*
 * Splits code blocks and tables that are too long into runs of 40 lines or rows and appends them
 * to a list in place of the block. `code_pieces` and `table_pieces` return an empty list when
 * there is nothing to split, which tells `push_listed_block` to append the block whole.
 * `split_long_blocks` applies this to an existing list and goes down into divisions that are not
 * indented.
 */
#include "text/format/html/long_blocks.hpp"

#include "base/text/inline.hpp"
#include "base/text/render.hpp"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

namespace html {

namespace {

using base::BlockNode;
using base::BlockPiece;

// Lines per piece of a code block and rows per piece of a table: a piece is
// shaped well within a frame.
constexpr std::size_t kCodePieceLines = 40;
constexpr std::size_t kTablePieceRows = 40;

template <class Piece>
void mark_pieces(std::vector<Piece>& pieces) {
    // A lone piece keeps the value it has, since it is neither a first nor a last one.
    if (pieces.size() < 2) return;
    for (Piece& piece : pieces) piece.piece = BlockPiece::middle;
    pieces.front().piece = BlockPiece::first;
    pieces.back().piece = BlockPiece::last;
}

std::vector<base::CodeBlock> code_pieces(const base::CodeBlock& code) {
    const std::string& text = base::text_of(code.code());
    std::vector<base::CodeBlock> pieces;
    const auto add = [&](std::size_t from, std::size_t to) {
        base::CodeBlock piece(base::share_text(text.substr(from, to - from)), code.lang, code.span);
        // `pieces.size()` is still the number of earlier pieces here, so with a first line of 1
        // the third piece starts at 1 + 2 * 40 = 81.
        if (code.line_start) piece.line_start = *code.line_start + pieces.size() * kCodePieceLines;
        pieces.push_back(std::move(piece));
    };
    std::size_t from = 0, lines = 0;
    // A line feed that ends the text opens no further line and is not counted. A text of 40 lines
    // therefore stays whole, and one of 41 lines becomes pieces of 40 and 1.
    for (std::size_t at = text.find('\n'); at != std::string::npos && at + 1 < text.size(); at = text.find('\n', at + 1)) {
        if (++lines % kCodePieceLines != 0) continue;
        // The line feed between two pieces is the seam itself: a piece ending
        // in one would draw an empty line there.
        add(from, at);
        from = at + 1;
    }
    if (pieces.empty()) return {};
    add(from, text.size());
    mark_pieces(pieces);
    return pieces;
}

// Moves the rows out of `table`, but only once it is sure to be split; after an empty result the
// table is untouched and can still be listed whole.
std::vector<base::Table> table_pieces(base::Table& table) {
    if (table.rows.size() <= kTablePieceRows) return {};
    // The lengths must be measured before the loop moves the rows away. All pieces share the one
    // vector.
    auto lengths = std::make_shared<const std::vector<std::size_t>>(base::table_column_lengths(table));
    std::vector<base::Table> pieces;
    // A table of 100 rows gives the ranges 0 to 40, 40 to 80 and 80 to 100, the end not included.
    for (std::size_t first = 0; first < table.rows.size(); first += kTablePieceRows) {
        const std::size_t last = std::min(table.rows.size(), first + kTablePieceRows);
        base::Table piece;
        piece.span = table.span;
        piece.rows.assign(std::make_move_iterator(table.rows.begin() + static_cast<std::ptrdiff_t>(first)),
                          std::make_move_iterator(table.rows.begin() + static_cast<std::ptrdiff_t>(last)));
        piece.alignments = table.alignments;
        piece.first_row = first;
        piece.column_lengths = lengths;
        pieces.push_back(std::move(piece));
    }
    mark_pieces(pieces);
    return pieces;
}

}  // namespace

void push_listed_block(BlockNode block, std::vector<BlockNode>& out) {
    // Only a whole block is split, so listing a piece again does not cut it a second time or
    // overwrite its position.
    if (const auto* code = block.get<BlockNode::CodeBlock>(); code && code->piece == BlockPiece::whole) {
        std::vector<base::CodeBlock> pieces = code_pieces(*code);
        if (!pieces.empty()) {
            for (base::CodeBlock& piece : pieces) out.emplace_back(std::move(piece));
            return;
        }
    }
    if (auto* table = block.get<BlockNode::Table>(); table && table->piece == BlockPiece::whole) {
        std::vector<base::Table> pieces = table_pieces(*table);
        if (!pieces.empty()) {
            for (base::Table& piece : pieces) out.emplace_back(std::move(piece));
            return;
        }
    }
    out.push_back(std::move(block));
}

void split_long_blocks(std::vector<BlockNode>& blocks) {
    std::vector<BlockNode> out;
    out.reserve(blocks.size());
    for (BlockNode& block : blocks) {
        // An indented division takes the other branch and is kept as one block, with its children
        // unsplit.
        if (auto* div = block.get<BlockNode::Div>(); div && !div->indented) {
            split_long_blocks(div->children);
            out.push_back(std::move(block));
        } else {
            push_listed_block(std::move(block), out);
        }
    }
    blocks = std::move(out);
}

}  // namespace html
