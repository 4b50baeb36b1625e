#pragma once
// A language served without a tree-sitter grammar (the Org syntax layer): it
// names the captures of a text and the line ranges that may fold, and the
// highlighter turns its captures into styles like those of a query.

#include "platform/rope.hpp"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace highlighter {

struct NamedCapture {
    std::string name;  // a capture name such as "keyword" or "markup.heading"
    std::size_t start = 0;
    std::size_t end = 0;
};

class SyntaxProvider {
public:
    virtual ~SyntaxProvider() = default;
    // Captures overlapping [start, end) of `text`, ordered by start (outer before
    // inner at one start). Called on the highlighter's thread; may cache by text.
    virtual std::vector<NamedCapture> captures(const platform::Rope& text, std::size_t start,
                                               std::size_t end) const = 0;
    // Foldable (start line, end line) pairs of the whole text.
    virtual std::vector<std::pair<std::size_t, std::size_t>> fold_ranges(const platform::Rope& text) const = 0;
    // Those of `fold_ranges` that meet lines [first_line, last_line] (end line
    // >= first_line, start line <= last_line), in its order: what an edit of
    // those lines asks. A provider that can find them without the whole list
    // says so here.
    virtual std::vector<std::pair<std::size_t, std::size_t>> fold_ranges_meeting(const platform::Rope& text,
                                                                                 std::size_t first_line,
                                                                                 std::size_t last_line) const {
        std::vector<std::pair<std::size_t, std::size_t>> out;
        for (const auto& f : fold_ranges(text))
            if (f.second >= first_line && f.first <= last_line) out.push_back(f);
        return out;
    }
};

}  // namespace highlighter
