#pragma once
// The line table: every line of the text with what it could start, and the
// closing line of every block, drawer and environment opener. Built once per
// parse in two linear passes, so later decisions never rescan the text.

#include <cstdint>
#include <string_view>
#include <vector>

#include "org_syntax/table_allocator.hpp"

namespace org_syntax::detail {

inline constexpr std::uint32_t no_line = 0xffffffffu;

enum class LineKind : std::uint8_t {
    other,
    blank,
    headline,
    block_begin,    // #+begin_NAME
    block_end,      // #+end_NAME
    dyn_begin,      // #+BEGIN: name
    dyn_end,        // #+END:
    drawer_begin,   // :NAME:
    drawer_end,     // :END:
    latex_begin,    // \begin{NAME}
    latex_end,      // \end{NAME}
    keyword,        // #+KEY: value
    comment,        // # text
    fixed_width,    // : text
    table,          // | ...
    rule,           // -----
    item,           // - + * 1. 1)
    fndef,          // [fn:LABEL] at column 0
    clock,          // CLOCK:
};

struct Line {
    std::uint32_t start = 0;
    std::uint32_t content_end = 0;  // before "\n" or "\r\n"
    std::uint32_t end = 0;          // after the line end
    std::uint32_t indent = 0;       // columns (tabs to multiples of 8)
    std::uint32_t body = 0;         // offset of the first non-blank byte
    std::uint32_t name_start = 0;   // block / drawer / environment name
    std::uint32_t name_end = 0;
    std::uint32_t match = no_line;  // closing line of an opener
    std::uint32_t item_end = no_line;
    std::uint16_t level = 0;        // headline stars
    LineKind kind = LineKind::other;
};

class Lines {
public:
    explicit Lines(std::string_view text);

    std::size_t size() const { return lines_.size(); }
    const Line& operator[](std::size_t i) const { return lines_[i]; }
    Line& operator[](std::size_t i) { return lines_[i]; }
    std::string_view name(std::size_t i) const {
        return text_.substr(lines_[i].name_start, lines_[i].name_end - lines_[i].name_start);
    }
    // The headline lines, in order.
    const std::vector<std::uint32_t>& headlines() const { return headlines_; }
    // Line index holding byte offset `pos` (pos at a line start gives that line).
    std::uint32_t line_at(std::uint32_t pos) const;

    // Whether line i opens an element whose closing line lies before `limit`.
    bool opener_closes_before(std::uint32_t i, std::uint32_t limit) const {
        const Line& l = lines_[i];
        return l.match != no_line && l.match < limit;
    }
    // Whether line i starts an element other than a paragraph inside a
    // container whose content ends before line `limit`.
    bool starts_element(std::uint32_t i, std::uint32_t limit) const;

    // Ends of the items of the list that starts at line `first`, nested items
    // included, bounded by `limit`; computed once.
    void compute_item_ends(std::uint32_t first, std::uint32_t limit);

private:
    void classify(Line& line) const;
    void match_openers();

    std::string_view text_;
    std::vector<Line, TableAllocator<Line>> lines_;
    std::vector<std::uint32_t> headlines_;
    struct OpenItem {
        std::uint32_t line;
        std::uint32_t indent;
    };
    // Scratch of compute_item_ends, kept: a list of n items calls it n times.
    std::vector<OpenItem> open_items_;
};

// Item bullet at `pos` (a line body): length of the bullet or 0.
std::uint32_t bullet_length(std::string_view text, std::uint32_t pos, std::uint32_t content_end, bool indented);

}  // namespace org_syntax::detail
