#include "org_editor/line_limit.hpp"

#include <cstring>

#include <fmt/format.h>

namespace org_editor {

std::optional<LongLine> first_line_longer_than(std::string_view text, std::size_t limit) {
    std::size_t start = 0;
    for (std::size_t line = 1;; ++line) {
        const void* found = text.size() > start ? std::memchr(text.data() + start, '\n', text.size() - start) : nullptr;
        const std::size_t end = found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : text.size();
        std::size_t bytes = end - start;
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

}  // namespace org_editor
