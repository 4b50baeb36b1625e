#pragma once
// The longest line the editor opens. A logical line is shaped, wrapped and
// painted whole on the UI thread, which takes about a second a megabyte: a
// note with a longer line is refused with a message saying so, instead of a
// window that stops answering (the file stays as it is).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace org_editor {

inline constexpr std::size_t max_line_bytes = 1'000'000;

struct LongLine {
    std::size_t line = 0;   // counted from 1
    std::size_t bytes = 0;  // without its line end
};

// The first line of `text` longer than `limit` bytes, if any.
std::optional<LongLine> first_line_longer_than(std::string_view text, std::size_t limit = max_line_bytes);

// "Line 3 of a.org is 20.0 MB long; the editor opens lines of up to 1 MB".
std::string long_line_message(const LongLine& line, std::string_view file_name);

// The longest line a paste of `pasted` over [start, end) of `text` would leave
// where it is over `limit` bytes (its number counted in the pasted text), if any:
// the note would be one the editor then refuses to open.
std::optional<LongLine> pasted_line_longer_than(std::string_view text, std::size_t start, std::size_t end,
                                                std::string_view pasted, std::size_t limit = max_line_bytes);
// "Not pasted: it would make a line of 2.0 MB; the editor opens lines of up to 1 MB".
std::string long_paste_message(const LongLine& line);

}  // namespace org_editor
