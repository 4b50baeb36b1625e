#pragma once
// Texts with the cursor written into them as "‸", for whole-text round trips.

#include "org_core/org_ops/lines.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace test_support {

inline constexpr std::string_view kCursor = "\xE2\x80\xB8";  // U+2038

// The text without its marker and the marker's offset (0 when there is none).
inline std::pair<std::string, std::size_t> split_cursor(std::string_view marked) {
    std::size_t at = marked.find(kCursor);
    if (at == std::string_view::npos) return {std::string(marked), 0};
    std::string text(marked.substr(0, at));
    text += marked.substr(at + kCursor.size());
    return {text, at};
}

inline std::string mark_cursor(const std::string& text, std::size_t cursor) {
    if (cursor > text.size()) return text + "<cursor beyond the text>";
    return text.substr(0, cursor) + std::string(kCursor) + text.substr(cursor);
}

// An edit result written back as a marked text; "absent" for no result.
inline std::string marked(const org_ops::Edit& edit) {
    return edit ? mark_cursor(edit->text, edit->cursor) : std::string("absent");
}

}  // namespace test_support
