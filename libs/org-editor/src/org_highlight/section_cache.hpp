#pragma once
// The parse of one Org text kept in sections: the text is cut before every
// heading line, and each piece is parsed on its own. A heading line ends every
// Org element, so a piece parses exactly as it does inside the whole text, and
// after an edit only the pieces from the heading line before the change to the
// heading line after it are parsed again; the rest move by the edit's length.
// Section folds come from the list of heading lines and their levels.
//
// Only plain ranges are kept for the whole text: each piece's place and the
// fold lines of its blocks and drawers. What lies after an edit moves by a
// shift kept once for all of it, not entry by entry: typing at one place
// adds to the shift, and an edit elsewhere moves only the entries between the
// two places, so a keystroke costs the same in a note of any length. Syntax trees are kept for the pieces
// parsed last (the edited and the shown ones, up to the provider's
// `kept_tree_bytes` of text);
// captures of another piece parse it again. The trees of a large note would
// take many times its size.
//
// Not thread-safe: the provider guards it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "component/highlighter/syntax_provider.hpp"
#include "org_editor/syntax_provider.hpp"
#include "org_editor/tree_captures.hpp"
#include "org_syntax/parser.hpp"
#include "org_syntax/tree.hpp"
#include "platform/rope.hpp"

namespace org_highlight {

class SectionCache {
public:
    // How `text` differs from the cached text: equal bytes at the start and at the end.
    struct Diff {
        std::size_t prefix = 0;
        std::size_t suffix = 0;
        std::size_t shared() const { return prefix + suffix; }
    };
    Diff diff(const platform::Rope& text) const;
    // Brings the cache to `text`, re-parsing only what the change touched; `diff`
    // when already known.
    void update(const platform::Rope& text, std::optional<Diff> diff = std::nullopt);

    // Of the text last given to update.
    std::vector<highlighter::NamedCapture> captures(std::size_t start, std::size_t end) const;
    // Computed once per text.
    const std::vector<FoldLines>& fold_ranges() const;
    // Those of `fold_ranges` that meet lines [first_line, last_line] (end line
    // >= first_line, start line <= last_line), in its order; from the pieces
    // around those lines, so an edit does not build the whole list.
    std::vector<FoldLines> fold_ranges_meeting(std::size_t first_line, std::size_t last_line) const;

    const platform::Rope& text() const { return text_; }
    bool empty() const { return !valid_; }

private:
    struct Piece {
        std::size_t start = 0;       // byte offset in the text
        std::size_t length = 0;
        std::size_t first_line = 0;
        std::size_t line_feeds = 0;
        std::uint32_t level = 0;     // stars of its heading; 0 for the text before the first heading
        // Its tree while one of the recently parsed ones; expired otherwise.
        mutable std::weak_ptr<const org_syntax::Tree> tree;
    };

    // Cuts `text` (at `base` in the whole text, starting on `first_line`) into
    // pieces and parses each; the fold lines of their blocks and drawers go to
    // `inner_folds` in order. With `keep_trees` the trees join the recent ones;
    // without, a text of parallel_parse_bytes or more is parsed by up to
    // max_parse_threads threads.
    static constexpr std::size_t parallel_parse_bytes = std::size_t{512} << 10;
    static constexpr std::size_t max_parse_threads = 4;
    std::vector<Piece> parse_pieces(std::string_view text, std::size_t base, std::size_t first_line,
                                    std::vector<FoldLines>& inner_folds, bool keep_trees) const;
    std::size_t piece_index_at(std::size_t offset) const;
    // Piece `i`'s byte offset and first line, and inner fold `i`, with the
    // pending shift applied.
    std::size_t piece_start(std::size_t i) const;
    std::size_t piece_line(std::size_t i) const;
    FoldLines inner_fold(std::size_t i) const;
    // The first inner fold starting on `line` or later.
    std::size_t inner_fold_from(std::size_t line) const;
    // Makes the pending shift start at entry `to`, the values staying as they are.
    void move_piece_shift(std::size_t to);
    void move_fold_shift(std::size_t to);
    // The line after the text's last one (the end of a section that runs to the end).
    std::size_t text_end_line() const;
    // The tree of a piece of the current text, parsed again when not kept.
    std::shared_ptr<const org_syntax::Tree> tree_of(std::size_t piece) const;
    void keep_tree(std::shared_ptr<const org_syntax::Tree> tree) const;

    platform::Rope text_;
    // The TODO keywords the text declares; a change of them parses it anew.
    org_syntax::Config config_;
    std::vector<Piece> pieces_;
    // Blocks, drawers and dynamic blocks of every piece, in lines of the text and
    // in order, kept in one list so that building the fold ranges reads no tree.
    std::vector<FoldLines> inner_folds_;
    bool valid_ = false;
    mutable std::optional<std::vector<FoldLines>> folds_;
    // Pieces from `piece_shift_from_` on lie `piece_shift_bytes_` bytes and
    // `piece_shift_lines_` lines from what they hold; inner folds from
    // `fold_shift_from_` on, `fold_shift_lines_` lines.
    std::size_t piece_shift_from_ = 0;
    std::ptrdiff_t piece_shift_bytes_ = 0;
    std::ptrdiff_t piece_shift_lines_ = 0;
    std::size_t fold_shift_from_ = 0;
    std::ptrdiff_t fold_shift_lines_ = 0;
    // The trees parsed last, oldest first, and the bytes of text they hold.
    mutable std::deque<std::shared_ptr<const org_syntax::Tree>> recent_trees_;
    mutable std::size_t recent_bytes_ = 0;
};

}  // namespace org_highlight
