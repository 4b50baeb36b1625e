/*
 * Checks, formats and strips text according to a mask, which is either a row of slots and literals
 * or a number format with grouping. Text is decoded to code points first, so positions count
 * characters rather than bytes, and encoded again on return. mask adds the literals or separators
 * and unmask takes them away. A separate function turns full-width number characters into their
 * ASCII forms.
 */
#include "base/input/mask_pattern.hpp"

#include <algorithm>

#include "platform/unicode.hpp"

namespace input {

namespace u = platform::unicode;

namespace {

std::u32string decode(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        auto d = u::decode_at(text, i);
        out.push_back(d.code_point);
        // A reported length of zero would loop forever, so at least one byte is consumed.
        i += d.length ? d.length : 1;
    }
    return out;
}

std::string encode(std::u32string_view chars) {
    std::string out;
    for (char32_t c : chars) u::append_utf8(out, c);
    return out;
}

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool is_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

}  // namespace

// Slots take ASCII digits and letters only; a literal takes exactly its own character.
bool MaskToken::accepts(char32_t c) const {
    switch (kind) {
        case Kind::Digit: return is_digit(c);
        case Kind::Letter: return is_letter(c);
        case Kind::Alphanumeric: return is_digit(c) || is_letter(c);
        case Kind::Literal: return c == literal;
    }
    return false;
}

// In the pattern text 9 stands for a digit, A for a letter and * for either; other characters are
// literals. There is no escape, so a literal 9, A or * needs from_tokens.
MaskPattern MaskPattern::pattern(std::string_view pattern_text) {
    std::vector<MaskToken> tokens;
    for (char32_t c : decode(pattern_text)) {
        switch (c) {
            case U'9': tokens.push_back({MaskToken::Kind::Digit, 0}); break;
            case U'A': tokens.push_back({MaskToken::Kind::Letter, 0}); break;
            case U'*': tokens.push_back({MaskToken::Kind::Alphanumeric, 0}); break;
            default: tokens.push_back({MaskToken::Kind::Literal, c});
        }
    }
    return from_tokens(std::move(tokens), std::string(pattern_text));
}

MaskPattern MaskPattern::from_tokens(std::vector<MaskToken> tokens, std::string pattern_text) {
    MaskPattern m;
    m.kind_ = Kind::Pattern;
    m.tokens_ = std::move(tokens);
    m.pattern_text_ = std::move(pattern_text);
    return m;
}

MaskPattern MaskPattern::number(std::optional<char32_t> separator, std::optional<std::size_t> fraction) {
    MaskPattern m;
    m.kind_ = Kind::Number;
    m.separator_ = separator;
    m.fraction_ = fraction;
    return m;
}

// Accepts partial input, so it can be asked while the user is still typing; empty text is valid in
// every mode.
bool MaskPattern::is_valid(std::string_view text) const {
    switch (kind_) {
        case Kind::None: return true;
        case Kind::Pattern: {
            std::u32string chars = decode(text);
            std::size_t pos = 0;
            for (const MaskToken& t : tokens_) {
                if (pos >= chars.size()) break;
                // A token that does not accept the character is passed over, so literals may be
                // left out: for "(999)" both "(123" and "123" are valid, while "1234" leaves its
                // last digit unmatched and fails.
                if (t.accepts(chars[pos])) ++pos;
            }
            return pos == chars.size();
        }
        case Kind::Number: {
            if (text.empty()) return true;
            std::u32string chars = decode(text);
            if (std::count(chars.begin(), chars.end(), U'.') > 1) return false;
            auto dot = chars.find(U'.');
            bool sep_ok = separator_.has_value();
            for (std::size_t i = 0; i < chars.size(); ++i) {
                char32_t c = chars[i];
                if (i == dot) continue;
                bool in_fraction = dot != std::u32string::npos && i > dot;
                // A sign is allowed as the first character only.
                if (!in_fraction && i == 0 && (c == U'+' || c == U'-')) continue;
                // Separators may stand anywhere, also in the fraction, as their grouping is not
                // checked. A configured number of decimals is not checked either; mask cuts the
                // excess.
                if (is_digit(c) || (sep_ok && c == *separator_)) continue;
                return false;
            }
            return true;
        }
    }
    return true;
}

// Formats as much as fits and drops the rest instead of failing.
std::string MaskPattern::mask(std::string_view text) const {
    switch (kind_) {
        case Kind::None: return std::string(text);
        case Kind::Pattern: {
            std::u32string chars = decode(text);
            std::u32string out;
            std::size_t pos = 0;
            for (const MaskToken& t : tokens_) {
                // Stopping as soon as the input is used up keeps later literals from appearing
                // early: with "(999) 999", "123" gives "(123" and "1234" gives "(123) 4".
                if (pos >= chars.size()) break;
                if (!t.is_slot()) {
                    out.push_back(t.literal);
                    // A literal already present in the input is consumed, so masking formatted
                    // text again does not double it.
                    if (chars[pos] == t.literal) ++pos;
                } else if (t.accepts(chars[pos])) {
                    out.push_back(chars[pos++]);
                } else {
                    break;
                }
            }
            return encode(out);
        }
        case Kind::Number: {
            if (!separator_) return std::string(text);
            std::u32string chars = decode(text);
            // Old separators go first, because the groups are counted afresh. With ',' and two
            // decimals, "-1234.567" becomes "-1,234.56".
            std::erase(chars, *separator_);
            auto dot = chars.find(U'.');
            std::u32string integer = chars.substr(0, dot);
            std::optional<std::u32string> frac;
            // An empty fraction differs from none: "12." keeps its point, so typing can go on
            // after it.
            if (dot != std::u32string::npos) frac = chars.substr(dot + 1);
            if (frac && fraction_ && frac->size() > *fraction_) frac->resize(*fraction_);
            std::u32string sign;
            auto sign_at = integer.find_last_of(U"+-");
            if (sign_at != std::u32string::npos) {
                // The sign is taken out before grouping; otherwise it would count as a digit and
                // "-123" would become "-,123".
                sign.push_back(integer[sign_at]);
                integer.erase(sign_at, 1);
            }
            std::u32string grouped;
            for (std::size_t i = 0; i < integer.size(); ++i) {
                // A separator goes in wherever a multiple of three digits remains: in "1234" that
                // is before index 1, with three left.
                if (i > 0 && (integer.size() - i) % 3 == 0) grouped.push_back(*separator_);
                grouped.push_back(integer[i]);
            }
            std::u32string out = sign + grouped;
            // With zero decimals allowed, the point is dropped along with the digits.
            if (frac && !(fraction_ && *fraction_ == 0)) out += U"." + *frac;
            return encode(out);
        }
    }
    return std::string(text);
}

// Pattern text is matched to the tokens by position, so it must already be in masked form: with
// "(999) 999", "(123) 4" gives "1234".
std::string MaskPattern::unmask(std::string_view text) const {
    switch (kind_) {
        case Kind::None: return std::string(text);
        case Kind::Pattern: {
            std::u32string chars = decode(text);
            std::u32string out;
            for (std::size_t i = 0; i < std::min(chars.size(), tokens_.size()); ++i)
                if (tokens_[i].is_slot()) out.push_back(chars[i]);
            return encode(out);
        }
        case Kind::Number: {
            if (!separator_) return std::string(text);
            std::u32string chars = decode(text);
            std::erase(chars, *separator_);
            // Trailing zeros are removed only when there is a point, so "1,234.50" gives "1234.5"
            // while "100" stays as it is.
            if (chars.find(U'.') != std::u32string::npos)
                while (!chars.empty() && chars.back() == U'0') chars.pop_back();
            return encode(chars);
        }
    }
    return std::string(text);
}

// Shows each slot as an underscore, so "99/99" gives "__/__".
std::optional<std::string> MaskPattern::placeholder() const {
    if (kind_ != Kind::Pattern) return std::nullopt;
    std::u32string out;
    for (const MaskToken& t : tokens_) out.push_back(t.is_slot() ? U'_' : t.literal);
    return encode(out);
}

namespace {

// Must list the same characters that normalize_number_input converts; one missing here would be
// left unchanged when it occurs alone.
bool needs_number_normalisation(char32_t c) {
    return (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF0B && c <= 0xFF0E) || c == 0x2212 || c == 0x3002;
}

}  // namespace

std::string normalize_number_input(std::string text) {
    std::u32string chars = decode(text);
    if (std::none_of(chars.begin(), chars.end(), needs_number_normalisation)) return text;
    for (char32_t& c : chars) {
        // Full-width digits lie 0xFEE0 above the ASCII ones: 0xFF11 becomes 0x31, the digit 1.
        if (c >= 0xFF10 && c <= 0xFF19) c -= 0xFEE0;
        else if (c == 0xFF0B) c = U'+';
        else if (c == 0xFF0C) c = U',';
        else if (c == 0xFF0D || c == 0x2212) c = U'-';
        else if (c == 0xFF0E || c == 0x3002) c = U'.';
    }
    return encode(chars);
}

}  // namespace input
