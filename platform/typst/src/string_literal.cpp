/*
 * Writes text as a quoted Typst string literal that reads back as the same text, escaping what
 * could end it or break the line.
 */
#include "platform/typst/string_literal.hpp"

#include <fmt/format.h>

namespace platform::typst {

std::string string_literal(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // Without the cast, UTF-8 bytes from 0x80 up would count as below 0x20 where char
                // is signed.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                    out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(static_cast<unsigned char>(c)));
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

}  // namespace platform::typst
