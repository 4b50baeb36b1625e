#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace input {

// The indentation unit of a layout: `tab_size` columns of spaces, or one tab.
struct TabSize {
    std::size_t tab_size = 2;
    bool hard_tabs = false;

    std::string to_string() const;
    // Columns of the line's leading tabs and spaces; a tab counts `tab_size`.
    std::size_t indent_count(std::string_view line) const;
    bool operator==(const TabSize&) const = default;
};

}  // namespace input
