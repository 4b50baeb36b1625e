#pragma once
// The element parser: headlines, sections and the elements inside them, read
// line by line from the line table with an explicit stack of open containers
// (blocks, drawers, lists, items, footnote definitions), never by recursion.

#include <string_view>
#include <vector>

#include "builder.hpp"
#include "lines.hpp"
#include "objects.hpp"
#include "org_syntax/parser.hpp"

namespace org_syntax::detail {

class ElementParser {
public:
    ElementParser(std::string_view text, const Config& config, NodeTable& nodes);
    void run();
    std::size_t line_count() const { return lines_.size(); }

private:
    enum class EndLine : std::uint8_t { none, block, dynamic, drawer };
    struct Frame {
        bool list = false;
        std::uint32_t end = 0;          // first line after the content
        std::uint32_t end_line = no_line;
        EndLine end_kind = EndLine::none;
        std::uint8_t inner = 0;         // nodes closed before the end line
        std::uint8_t outer = 0;         // nodes closed after it
        std::uint32_t list_indent = 0;
    };

    void headline_line(std::uint32_t l);
    void section(std::uint32_t first, std::uint32_t end, bool under_headline);
    bool planning(std::uint32_t l);
    void elements(std::uint32_t first, std::uint32_t end);
    void element(std::uint32_t l, std::uint32_t end);

    void paragraph_from(std::uint32_t pos, std::uint32_t l, std::uint32_t end);
    void block(std::uint32_t l);
    void dynamic_block(std::uint32_t l);
    void drawer(std::uint32_t l);
    void property_drawer(std::uint32_t l);
    void keyword(std::uint32_t l);
    void comment(std::uint32_t l, std::uint32_t end);
    void fixed_width(std::uint32_t l, std::uint32_t end);
    void table(std::uint32_t l, std::uint32_t end);
    void table_row(std::uint32_t l);
    void rule(std::uint32_t l);
    void latex_environment(std::uint32_t l);
    void clock(std::uint32_t l);
    void list(std::uint32_t l, std::uint32_t end);
    void item(std::uint32_t l, std::uint32_t end);
    void footnote_definition(std::uint32_t l, std::uint32_t end);
    void end_line(std::uint32_t l, EndLine kind);

    // Token helpers: each emits from the builder position.
    void indent(std::uint32_t l);
    void blanks();                                    // whitespace while blank
    void trailing(std::uint32_t l);                   // blanks (or raw) to the content end, then the line end
    void parameters(std::uint32_t to);                // words as parameter tokens
    std::uint32_t trim_end(std::uint32_t from, std::uint32_t to) const;
    // Tag of a descriptive item on line l from `from`: end of the tag text, or 0.
    std::uint32_t item_tag_end(std::uint32_t from, std::uint32_t line_end, std::uint32_t& sep) const;

    std::string_view t_;
    const Config& config_;
    Lines lines_;
    Builder b_;
    ObjectParser objects_;
    std::vector<Frame> frames_;
    std::uint32_t cur_ = 0;
};

}  // namespace org_syntax::detail
