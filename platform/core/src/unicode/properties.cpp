// Character properties (ICU) and White_Space trimming.
#include "platform/unicode.hpp"
#include "platform/unicode_width.hpp"

#include <unicode/uchar.h>

namespace platform::unicode {

// Uses the Unicode White_Space property, which includes the no-break space U+00A0.
bool is_white_space(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

bool is_alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }

// Wider than decimal digits: Roman numeral characters and fractions such as "½" count as well.
bool is_numeric(char32_t c) {
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_DECIMAL_DIGIT_NUMBER:
        case U_LETTER_NUMBER:
        case U_OTHER_NUMBER:
            return true;
        default:
            return false;
    }
}

bool is_alphanumeric(char32_t c) { return is_alphabetic(c) || is_numeric(c); }

std::size_t char_width(char32_t c) {
    // Settles ASCII without asking ICU. A tab counts as one column; other control characters and
    // DEL count as none.
    if (c < 0x80) return c == '\t' || (c >= 0x20 && c != 0x7f) ? 1 : 0;
    const auto uc = static_cast<UChar32>(c);
    switch (u_charType(uc)) {
        case U_NON_SPACING_MARK:
        case U_ENCLOSING_MARK:
        case U_FORMAT_CHAR:
        case U_CONTROL_CHAR:
            return 0;
        default:
            break;
    }
    // Conjoining Hangul vowels and final consonants join the syllable before them.
    const auto hangul = u_getIntPropertyValue(uc, UCHAR_HANGUL_SYLLABLE_TYPE);
    // A syllable spelled as leading consonant, vowel and final consonant thus measures 2 + 0 + 0.
    if (hangul == U_HST_VOWEL_JAMO || hangul == U_HST_TRAILING_JAMO) return 0;
    const auto east_asian = u_getIntPropertyValue(uc, UCHAR_EAST_ASIAN_WIDTH);
    // Characters of ambiguous East Asian width count as one column.
    return east_asian == U_EA_WIDE || east_asian == U_EA_FULLWIDTH ? 2 : 1;
}

std::size_t display_width(std::string_view text) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = decode_at(text, i);
        // Widths are added per code point: "e" with a combining acute accent gives 1 + 0.
        width += char_width(d.code_point);
        i += d.length;
    }
    return width;
}

std::string_view trim_start(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const Decoded d = decode_at(text, i);
        if (!is_white_space(d.code_point)) break;
        i += d.length;
    }
    // When everything is white space, i equals the size and the result is an empty view.
    return text.substr(i);
}

std::string_view trim_end(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0) {
        // Steps backward by whole characters, so the cut never falls inside a multi-byte space.
        const Decoded d = decode_before(text, end);
        if (!is_white_space(d.code_point)) break;
        end -= d.length;
    }
    return text.substr(0, end);
}

// The result is a view into text, so it lives no longer than the text does.
std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

}  // namespace platform::unicode
