/*
 * Decodes UTF-8 and repairs ill-formed input. valid_utf8 first scans and copies only if it meets a
 * bad sequence. decode checks nothing, so its text must already be valid.
 */
#include "rope/utf8.hpp"

namespace platform::rope_detail {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence at p[0], or 0 with `bad` set to the length
// of its maximal ill-formed prefix (at least 1).
std::size_t well_formed_length(const unsigned char* p, std::size_t avail, std::size_t& bad) {
    unsigned char b = p[0];
    if (b < 0x80) return 1;
    std::size_t need;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // Lead bytes 0xC0 and 0xC1 could only begin overlong forms, so they fall through to the last
    // branch.
    if (b >= 0xC2 && b <= 0xDF) {
        need = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 3;
        if (b == 0xE0) lo = 0xA0;       // no overlong forms
        else if (b == 0xED) hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 4;
        if (b == 0xF0) lo = 0x90;
        else if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        bad = 1;
        return 0;
    }
    for (std::size_t i = 1; i < need; ++i) {
        unsigned char lower = i == 1 ? lo : 0x80, upper = i == 1 ? hi : 0xBF;
        // The length test comes first so that p[i] is not read past the end. For E2 82 41 the
        // third byte fails, bad is 2, and 41 is looked at afresh.
        if (i >= avail || p[i] < lower || p[i] > upper) {
            bad = i;
            return 0;
        }
    }
    return need;
}

}  // namespace

char32_t decode(std::string_view text, std::size_t at) {
    // Going through unsigned char keeps bytes from 0x80 up from turning negative where char is
    // signed.
    auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[at + i])); };
    char32_t c = b(0);
    if (c < 0x80) return c;
    // C3 A9 gives (0x03 << 6) | 0x29, which is 0xE9.
    if (c < 0xE0) return ((c & 0x1F) << 6) | (b(1) & 0x3F);
    if (c < 0xF0) return ((c & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    return ((c & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

std::string_view valid_utf8(std::string_view text, std::string& storage) {
    auto p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size(), i = 0, bad = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = well_formed_length(p + i, n - i, bad);
        if (len == 0) break;
        i += len;
    }
    if (i == n) return text;

    // storage is overwritten while text is still being read, so text must not point into it.
    storage.assign(text.substr(0, i));
    while (i < n) {
        std::size_t len = well_formed_length(p + i, n - i, bad);
        if (len == 0) {
            storage += replacement;
            i += bad;
        } else {
            storage.append(text.substr(i, len));
            i += len;
        }
    }
    // The returned view points into storage and holds only as long as storage is unchanged.
    return storage;
}

}  // namespace platform::rope_detail
