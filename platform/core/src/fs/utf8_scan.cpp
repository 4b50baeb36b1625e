/*
 * Splits bytes into UTF-8 sequences with one function, utf8_sequence_length, which both the
 * validity check and the lossy copy use to step through their input. utf8_decode turns a sequence
 * already found well formed into its code point and checks nothing itself.
 */
#include "fs/utf8_scan.hpp"

namespace platform::fs::detail {

namespace {

bool is_continuation(unsigned char b, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return b >= low && b <= high;
}

}  // namespace

// `offset` must be below bytes.size(), as the lead byte is read before any length check.
std::size_t utf8_sequence_length(std::string_view bytes, std::size_t offset, std::size_t* invalid_length) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[offset + i]); };
    const std::size_t available = bytes.size() - offset;
    const unsigned char lead = at(0);
    std::size_t need = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
        if (lead == 0xE0) low = 0xA0;       // no overlong forms
        if (lead == 0xED) high = 0x9F;      // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
        if (lead == 0xF0) low = 0x90;       // no overlong forms
        if (lead == 0xF4) high = 0x8F;      // nothing above U+10FFFF
    } else {
        // Continuation bytes, C0, C1 and F5 to FF cannot begin a sequence, so each is an
        // ill-formed part of its own.
        if (invalid_length != nullptr) *invalid_length = 1;
        return 0;
    }
    // Counts the bytes that fit, the lead included. E2 82 41 stops at 2, so the bad part is two
    // bytes long and 41 is scanned afresh.
    std::size_t good = 1;
    while (good < need && good < available &&
           (good == 1 ? is_continuation(at(1), low, high) : is_continuation(at(good))))
        ++good;
    if (good == need) return need;
    if (invalid_length != nullptr) *invalid_length = good;
    return 0;
}

// `length` must be the 1 to 4 that utf8_sequence_length returned. E2 82 AC gives 0x2000 | 0x80 |
// 0x2C, which is U+20AC.
char32_t utf8_decode(std::string_view bytes, std::size_t offset, std::size_t length) {
    const auto at = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(bytes[offset + i])); };
    switch (length) {
        case 1: return at(0);
        case 2: return ((at(0) & 0x1F) << 6) | (at(1) & 0x3F);
        case 3: return ((at(0) & 0x0F) << 12) | ((at(1) & 0x3F) << 6) | (at(2) & 0x3F);
        default: return ((at(0) & 0x07) << 18) | ((at(1) & 0x3F) << 12) | ((at(2) & 0x3F) << 6) | (at(3) & 0x3F);
    }
}

bool is_valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t n = utf8_sequence_length(bytes, i, nullptr);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t bad = 0;
        const std::size_t n = utf8_sequence_length(bytes, i, &bad);
        if (n > 0) {
            out.append(bytes.substr(i, n));
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            // `bad` is at least 1 here, so the loop moves forward on ill-formed input too.
            i += bad;
        }
    }
    return out;
}

}  // namespace platform::fs::detail
