/*
 * Measures lines in bytes, reports the first one over a limit and words the refusals shown to the
 * user. Opening and reverting a note scan its whole text. A paste is checked by building just the
 * lines it would produce and running the same scan over them, so both paths agree on what counts
 * as too long.
 */
#include "org_editor/line_limit.hpp"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

namespace org_editor {

std::optional<LongLine> first_line_longer_than(std::string_view text, std::size_t limit) {
    std::size_t start = 0;
    for (std::size_t line = 1;; ++line) {
        // When `start` has reached the end, after a final line feed or in empty text, the search
        // is skipped and an empty last line is measured.
        const void* found = text.size() > start ? std::memchr(text.data() + start, '\n', text.size() - start) : nullptr;
        const std::size_t end = found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : text.size();
        std::size_t bytes = end - start;
        // A carriage return closing the line is not counted: "ab\r\n" measures 2 bytes. The zero
        // check keeps an empty line from looking at the byte before its start.
        if (bytes > 0 && text[end - 1] == '\r') --bytes;
        if (bytes > limit) return LongLine{line, bytes};
        if (!found) return std::nullopt;
        start = end + 1;
    }
}

std::string long_line_message(const LongLine& line, std::string_view file_name) {
    return fmt::format("Line {} of {} is {:.1f} MB long; the editor opens lines of up to {} MB", line.line, file_name,
                       static_cast<double>(line.bytes) / 1e6, max_line_bytes / 1'000'000);
}

std::optional<LongLine> pasted_line_longer_than(std::string_view text, std::size_t start, std::size_t end,
                                                std::string_view pasted, std::size_t limit) {
    // Offsets beyond the text or in reverse order are pulled into range, so the lengths subtracted
    // below cannot wrap.
    start = std::min(start, text.size());
    end = std::clamp(end, start, text.size());
    // The pasted text's first line joins the text before it on its line, its
    // last line the text after it.
    const std::size_t lf_before = start == 0 ? std::string_view::npos : text.rfind('\n', start - 1);
    const std::size_t line_start = lf_before == std::string_view::npos ? 0 : lf_before + 1;
    const std::size_t lf_after = text.find('\n', end);
    const std::size_t line_end = lf_after == std::string_view::npos ? text.size() : lf_after;
    std::string joined;
    joined.reserve(start - line_start + pasted.size() + line_end - end);
    joined.append(text.substr(line_start, start - line_start));
    joined.append(pasted);
    joined.append(text.substr(end, line_end - end));
    // With "abc\ndef", a paste of "X\nY" over bytes 5 to 6 joins "d", "X\nY" and "f" into two
    // lines of 2 bytes. The line number found counts within this joined text, not the note, and
    // `long_paste_message` leaves it out.
    return first_line_longer_than(joined, limit);
}

std::string long_paste_message(const LongLine& line) {
    return fmt::format("Not pasted: it would make a line of {:.1f} MB; the editor opens lines of up to {} MB",
                       static_cast<double>(line.bytes) / 1e6, max_line_bytes / 1'000'000);
}

}  // namespace org_editor
