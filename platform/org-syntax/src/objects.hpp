#pragma once
// The object (inline) parser: emphasis, links, snippets, timestamps ... over
// one byte range. One left-to-right pass with an explicit stack of open
// objects; every search for a closer is a precomputed match or a forward
// search whose answers are reused, so long runs of markup stay linear.

#include <cstdint>
#include <string_view>
#include <vector>

#include "builder.hpp"
#include "org_syntax/parser.hpp"

namespace org_syntax::detail {

class ObjectParser {
public:
    ObjectParser(std::string_view text, Builder& builder, const Config& config);

    // Emits the objects and text of [begin, end); the builder must stand at begin.
    void parse(std::uint32_t begin, std::uint32_t end, bool no_links = false);

private:
    struct Frame {
        std::uint32_t start;
        std::uint32_t end;
        std::uint8_t closer_len;
        std::uint8_t inner_closes;  // nodes closed before the closing marker
        std::uint8_t outer_closes;  // nodes closed after it
        bool no_links;
    };
    // First occurrence of a needle at or after a position, remembering the
    // last answer so that increasing queries cost linear time overall.
    struct Finder {
        std::string_view needle;
        std::uint32_t last_from = 0, last_found = 0;
        std::uint32_t range = 0;  // the range the answer belongs to (0: none yet)
        std::uint32_t find(std::string_view text, std::uint32_t from, std::uint32_t end, std::uint32_t current);
    };
    static constexpr std::uint32_t none = 0xffffffffu;

    void prepare(std::uint32_t begin, std::uint32_t end);
    std::uint32_t matching(std::uint32_t pos) const;
    std::uint32_t find(int which, std::uint32_t from) {
        return finders_[which].find(text_, from, range_end_, range_id_);
    }
    void flush(std::uint32_t pos);
    bool try_object(std::uint32_t p, const Frame& f, std::uint32_t& next);

    bool emphasis(std::uint32_t p, const Frame& f);
    bool bracket(std::uint32_t p, const Frame& f, std::uint32_t& next);
    bool angle(std::uint32_t p, const Frame& f, std::uint32_t& next);
    bool backslash(std::uint32_t p, const Frame& f, std::uint32_t& next);
    bool dollar(std::uint32_t p, const Frame& f, std::uint32_t& next);
    bool script(std::uint32_t p, const Frame& f, std::uint32_t& next);
    bool snippet(std::uint32_t p, const Frame& f, std::uint32_t& next);
    bool macro(std::uint32_t p, const Frame& f, std::uint32_t& next);
    bool inline_babel(std::uint32_t p, const Frame& f, std::uint32_t& next);
    bool plain_link(std::uint32_t p, const Frame& f, std::uint32_t& next);

    bool newline_between(std::uint32_t from, std::uint32_t to);

    std::string_view text_;
    Builder& b_;
    const Config& config_;
    std::uint32_t range_begin_ = 0, range_end_ = 0;
    // Counts the ranges parsed: a finder's answer is valid for its range only,
    // so a new range costs no reset of every finder.
    std::uint32_t range_id_ = 0;
    std::vector<std::uint32_t> open_brackets_[3];  // ( [ { while matching
    std::vector<std::uint32_t> match_;            // closing bracket of ( [ { per offset
    std::vector<std::uint32_t> closers_[6];       // valid emphasis closers per marker
    std::size_t closer_cursor_[6] = {};
    std::vector<Finder> finders_;
    std::vector<Frame> frames_;
    std::uint32_t text_start_ = 0;
};

}  // namespace org_syntax::detail
