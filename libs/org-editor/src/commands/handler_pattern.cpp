/*
 * Clamps a byte offset to the text and steps back off UTF-8 continuation bytes: in "aé", 2 becomes
 * 1.
 */
#include "org_editor/handler_pattern.hpp"

#include <algorithm>

namespace org_editor {

std::size_t char_boundary_at_or_before(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    while (offset > 0 && offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) --offset;
    return offset;
}

}  // namespace org_editor
