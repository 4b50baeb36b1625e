#pragma once
// Text as a persistent B-tree of UTF-8 chunks.
//
// A copy shares every node with its original and costs O(1); an edit builds new
// nodes along the paths it touches, so it changes only the rope it is called on
// and never another copy. Nodes are immutable once built, so copies may be read
// from several threads at once (a single Rope object is not itself synchronised).
//
// Positions are byte offsets. The text is always valid UTF-8: text given to a
// constructor or an edit has each maximal ill-formed subsequence replaced with
// U+FFFD. No chunk ever splits a character (a chunk may end between CR and LF).
// Lines end at LF only; CR is ordinary content, so a text has line feeds + 1
// lines and line indices start at 0. The offset between CR and LF is an ordinary
// boundary here; keeping cursors off it is the editing layer's rule.
//
// Offsets past the end mean the end. A single offset inside a character moves to
// that character's first byte (towards the start). A range [start, end) covers
// every character it touches: start moves back, end forward; an end before the
// start makes the range empty at the start. Every operation is O(log n) plus the
// size of one chunk (at most 1 KiB), except those that copy text out.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

namespace rope_detail {
struct Node;
struct Access;
}  // namespace rope_detail

// Metrics of a piece of text; every node of the tree caches them.
struct TextSummary {
    std::size_t bytes = 0;
    std::size_t line_feeds = 0;
    std::size_t utf16 = 0;  // UTF-16 code units (2 for a character above U+FFFF)
    std::size_t chars = 0;  // Unicode scalar values

    // Metrics of valid UTF-8 text.
    static TextSummary of(std::string_view text);
    TextSummary& operator+=(const TextSummary& other);
    bool operator==(const TextSummary&) const = default;
};

// A line index and a byte column within that line.
struct LineColumn {
    std::size_t line = 0;
    std::size_t column = 0;
    bool operator==(const LineColumn&) const = default;
};

class Rope {
public:
    // Which way an offset inside a character moves.
    enum class Bias { Left, Right };

    // One chunk of the text and the offset of its first byte. The view stays valid
    // while this rope (or a copy of it) is alive and unchanged.
    struct Chunk {
        std::string_view text;
        std::size_t start = 0;
        std::size_t end() const { return start + text.size(); }
    };

    class ChunkCursor;
    class CharCursor;

    Rope() = default;
    explicit Rope(std::string_view text);

    // ---- metrics
    std::size_t len() const;  // bytes
    bool empty() const { return len() == 0; }
    std::size_t line_feeds() const;
    std::size_t line_count() const { return line_feeds() + 1; }
    std::size_t utf16_len() const;
    std::size_t char_count() const;
    TextSummary summary() const;
    // Metrics of the text before the offset.
    TextSummary prefix_summary(std::size_t offset) const;

    // ---- text
    std::string to_string() const;
    std::string slice_string(std::size_t start, std::size_t end) const;
    // Shares the nodes the range covers whole; O(log n).
    Rope slice(std::size_t start, std::size_t end) const;
    // The byte at the offset; '\0' at or past the end.
    char byte_at(std::size_t offset) const;

    // ---- edits (this rope only; copies keep their text)
    void replace(std::size_t start, std::size_t end, std::string_view text);
    void insert(std::size_t offset, std::string_view text) { replace(offset, offset, text); }
    void remove(std::size_t start, std::size_t end) { replace(start, end, {}); }

    // ---- character boundaries
    // True at the start of a character and at the end of the text.
    bool is_char_boundary(std::size_t offset) const;
    // The offset moved to a boundary: unchanged on one, else the start of its
    // character (Left) or of the next one (Right); the length when past the end.
    std::size_t clip_offset(std::size_t offset, Bias bias) const;

    // ---- lines
    // Line of the offset: the number of line feeds before it.
    std::size_t offset_to_line(std::size_t offset) const;
    // Offset of the first byte of the line; the length for a line past the last.
    std::size_t line_to_offset(std::size_t line) const;
    LineColumn offset_to_line_column(std::size_t offset) const;
    // The column is taken within the line's content (before its LF) and clipped to
    // its end; a line past the last gives the length.
    std::size_t line_column_to_offset(LineColumn position) const;

    // ---- UTF-16 code units and characters, counted from the start of the text
    std::size_t offset_to_utf16(std::size_t offset) const;
    // A count that falls between the two units of a surrogate pair gives the start
    // of that character; a count past the end gives the length.
    std::size_t utf16_to_offset(std::size_t utf16) const;
    std::size_t offset_to_char(std::size_t offset) const;
    std::size_t char_to_offset(std::size_t index) const;

    // ---- chunks
    // The chunk holding the byte at the offset (at a chunk boundary the chunk that
    // starts there); at the end the last chunk; {"", 0} for an empty rope.
    Chunk chunk_at(std::size_t offset) const;
    // A cursor on chunk_at(offset) that walks the chunks forwards and backwards.
    ChunkCursor chunk_cursor(std::size_t offset) const;
    // A cursor between characters at the offset (before a character it falls inside).
    CharCursor char_cursor(std::size_t offset) const;

    // ---- content equality (O(1) when both share one tree)
    bool operator==(const Rope& other) const;
    bool operator==(std::string_view text) const;
    // Bytes at the start (end) of both held by parts of the tree the two share,
    // as an edited copy shares the untouched parts with its original: a lower
    // bound of their common prefix (suffix), found without reading the text, in
    // time of the tree's height.
    std::size_t shared_prefix(const Rope& other) const;
    std::size_t shared_suffix(const Rope& other) const;

private:
    friend struct rope_detail::Access;
    std::shared_ptr<const rope_detail::Node> root_;
};

// Walks the chunks of the rope version it was made from; it keeps that version
// alive, so editing the rope afterwards does not disturb it.
//   auto c = rope.chunk_cursor(0); do { use(c.chunk()); } while (c.next());
class Rope::ChunkCursor {
public:
    std::string_view chunk() const;
    std::size_t start() const { return start_; }
    std::size_t end() const { return start_ + chunk().size(); }
    // Moves to the following (preceding) chunk; false, staying put, when there is none.
    bool next();
    bool prev();

private:
    friend class Rope;
    struct Frame {
        const rope_detail::Node* node = nullptr;
        std::size_t index = 0;
    };
    // The tree is balanced with at least two children per internal node, so its
    // height stays far below this for any text that fits in memory.
    static constexpr std::size_t max_depth = 48;

    std::shared_ptr<const rope_detail::Node> root_;
    std::array<Frame, max_depth> path_{};  // internal nodes from the root down
    std::size_t depth_ = 0;
    const rope_detail::Node* leaf_ = nullptr;
    std::size_t start_ = 0;
};

// Steps over characters (scalar values) in either direction.
class Rope::CharCursor {
public:
    std::size_t offset() const { return chunks_.start() + local_; }
    // The character after the cursor, stepping over it; none at the end.
    std::optional<char32_t> next();
    // The character before the cursor, stepping back over it; none at the start.
    std::optional<char32_t> prev();

private:
    friend class Rope;
    ChunkCursor chunks_;
    std::size_t local_ = 0;
};

namespace rope_detail {
// Checks the tree's structure and cached metrics; empty when sound, otherwise a
// description of the first fault. For tests and fuzzing.
std::string check_invariants(const Rope& rope);
// Height of the tree (0 for a single chunk or an empty rope).
std::size_t height(const Rope& rope);
}  // namespace rope_detail

}  // namespace platform
