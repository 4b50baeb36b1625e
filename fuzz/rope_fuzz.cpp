// Edit sequences decoded from the input, applied to a rope and to a std::string
// model; every query the rope answers is checked against a scan of the model.
#include "platform/rope.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using platform::Rope;

// The two numbers are whatever helps to find the mismatch, usually the offset or range asked for;
// they print as zero when the caller gives none.
[[noreturn]] void fail(const char* what, std::size_t a = 0, std::size_t b = 0) {
    std::fprintf(stderr, "rope mismatch: %s (%zu, %zu)\n", what, a, b);
    std::abort();
}
// The condition's own source text becomes the message. The do/while makes the macro one statement,
// so it can follow an `if` without braces, and `##` drops the comma when no numbers are passed.
#define EXPECT(cond, ...) \
    do {                  \
        if (!(cond)) fail(#cond, ##__VA_ARGS__); \
    } while (0)

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool done() const { return at >= size; }
    // Past the end this gives zeros, so an operation that started with the last bytes still gets
    // all its arguments; done() is asked only between operations.
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    std::size_t u16() { return byte() | (std::size_t{byte()} << 8); }
};

// Lone "\r" and "\n" are here so that separate edits can bring the two together or split them,
// next to characters of two, three and four bytes. The longest piece has 5 bytes, which the size
// limit of the large insert relies on.
const char* const fragments[] = {
    "a", "Z", " ", "\n", "\r", "\r\n", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "line\n", "\xE4\xB8\xAD\r",
};

bool is_cont(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Reference UTF-8 cleaning written apart from the rope's: a prefix is good when
// the code points it can still complete to meet the valid ones for its length.
bool good_prefix(const unsigned char* p, std::size_t k) {
    unsigned char b = p[0];
    // The lead byte gives the sequence length; 0 stands for a continuation byte or a byte that
    // cannot start a character.
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || k > len) return false;
    for (std::size_t i = 1; i < k; ++i) {
        if ((p[i] & 0xC0) != 0x80) return false;
    }
    // lo and hi are the smallest and largest code points the prefix can still become: missing
    // bytes count as all zeros in lo and all ones in hi. E0 alone gives 0 to 0xFFF, E0 80 gives 0
    // to 0x3F.
    std::uint32_t lo = b & (0x7F >> len), hi = lo;
    for (std::size_t i = 1; i < len; ++i) {
        lo = lo << 6 | (i < k ? p[i] & 0x3F : 0);
        hi = hi << 6 | (i < k ? p[i] & 0x3F : 0x3F);
    }
    const std::uint32_t min_of[] = {0, 0x80, 0x800, 0x10000}, max_of[] = {0x7F, 0x7FF, 0xFFFF, 0x10FFFF};
    // Clamping to the range allowed for the length rules out overlong forms and values above
    // 0x10FFFF. E0 80 becomes 0x800 to 0x3F, which is empty, so it is refused; E0 alone keeps
    // 0x800 to 0xFFF.
    std::uint32_t a = std::max(lo, min_of[len - 1]), z = std::min(hi, max_of[len - 1]);
    if (a > z) return false;
    // Refused only when every completion is a surrogate: ED A0 gives 0xD800 to 0xD83F and fails,
    // while ED alone starts at 0xD000 and can still become valid.
    return !(a >= 0xD800 && z <= 0xDFFF);
}

std::string reference_clean(const std::string& raw) {
    std::string out;
    auto p = reinterpret_cast<const unsigned char*>(raw.data());
    std::size_t i = 0;
    while (i < raw.size()) {
        std::size_t k = 0;
        while (i + k < raw.size() && k < 4 && good_prefix(p + i, k + 1)) ++k;
        // Bytes that cannot start a character also get 4 here, but their k is 0, so they never
        // pass as complete.
        std::size_t len = p[i] < 0x80 ? 1 : (p[i] >> 5) == 6 ? 2 : (p[i] >> 4) == 14 ? 3 : 4;
        if (k == len) {
            out.append(raw, i, k);
            i += k;
        } else {
            // The whole broken prefix becomes one U+FFFD: E2 82 41 has k = 2 of 3, so it turns
            // into EF BF BD 41. A k of 0 still skips one byte, or the loop would not end.
            out += "\xEF\xBF\xBD";
            i += std::max<std::size_t>(k, 1);
        }
    }
    return out;
}

// Rounds down to a character start, with offsets past the end pulled back to the size. In "é",
// offset 1 gives 0 here and 2 from ceil_b.
std::size_t floor_b(const std::string& s, std::size_t at) {
    at = std::min(at, s.size());
    while (at > 0 && at < s.size() && is_cont(s[at])) --at;
    return at;
}
std::size_t ceil_b(const std::string& s, std::size_t at) {
    at = std::min(at, s.size());
    while (at < s.size() && is_cont(s[at])) ++at;
    return at;
}

void apply(Rope& rope, std::string& model, std::size_t start, std::size_t end, const std::string& text) {
    // The model's rule for edits inside a character: start rounds down and end rounds up, but an
    // end at or before the start makes a pure insert. In "é", 1 to 2 replaces the whole character,
    // while 1 to 1 inserts in front of it.
    std::size_t s = floor_b(model, start), e = end <= start ? s : ceil_b(model, end);
    model.replace(s, e - s, reference_clean(text));
    // The rope gets the raw offsets and raw text, so its own rounding and cleaning are compared
    // with the model's.
    rope.replace(start, end, text);
}

void check_offset(const Rope& rope, const std::string& model, std::size_t offset) {
    std::size_t left = floor_b(model, offset);
    std::size_t lf = 0, chars = 0, utf16 = 0, line_start = 0;
    for (std::size_t i = 0; i < left; ++i) {
        auto b = static_cast<unsigned char>(model[i]);
        if (b == '\n') {
            ++lf;
            line_start = i + 1;
        }
        chars += (b & 0xC0) != 0x80;
        // A character counts one UTF-16 unit at its lead byte, and a second one when that byte is
        // F0 or above, for the surrogate pair.
        utf16 += ((b & 0xC0) != 0x80) + (b >= 0xF0);
    }
    EXPECT(rope.clip_offset(offset, Rope::Bias::Left) == left, offset);
    EXPECT(rope.clip_offset(offset, Rope::Bias::Right) == ceil_b(model, offset), offset);
    EXPECT(rope.offset_to_line(offset) == lf, offset);
    EXPECT(rope.line_to_offset(lf) == line_start, offset);
    // The extra parentheses are needed: the preprocessor would split the macro's arguments at the
    // comma inside the braces.
    EXPECT((rope.offset_to_line_column(offset) == platform::LineColumn{lf, left - line_start}), offset);
    EXPECT(rope.line_column_to_offset({lf, left - line_start}) == left, offset);
    EXPECT(rope.offset_to_utf16(offset) == utf16, offset);
    EXPECT(rope.utf16_to_offset(utf16) == left, offset);
    EXPECT(rope.offset_to_char(offset) == chars, offset);
    EXPECT(rope.char_to_offset(chars) == left, offset);
    // The byte is taken at the offset as given, not rounded to a character, and is zero from the
    // end on.
    EXPECT(rope.byte_at(offset) == (offset < model.size() ? model[offset] : '\0'), offset);
    auto chunk = rope.chunk_at(offset);
    EXPECT(chunk.text == std::string_view(model).substr(chunk.start, chunk.text.size()), offset);

    // Chunks both ways from here, and characters both ways.
    auto cursor = rope.chunk_cursor(offset);
    std::string forward;
    // The cursor's first chunk may begin before the offset, so the expected text starts at the
    // chunk's start.
    std::size_t first = cursor.start();
    do {
        forward += cursor.chunk();
    } while (cursor.next());
    EXPECT(forward == model.substr(first), offset);
    std::string backward;
    // The forward loop has left the cursor on the last chunk, so going back from there must
    // collect the whole text.
    do {
        backward.insert(0, cursor.chunk());
    } while (cursor.prev());
    EXPECT(backward == model, offset);
    auto chars_cursor = rope.char_cursor(offset);
    if (chars_cursor.prev()) EXPECT(chars_cursor.offset() == floor_b(model, left - 1), offset);
    // A fresh cursor, because the step back has moved the old one.
    chars_cursor = rope.char_cursor(offset);
    if (chars_cursor.next()) EXPECT(chars_cursor.offset() == ceil_b(model, left + 1), offset);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in{data, size};
    Rope rope;
    std::string model;
    std::vector<std::pair<Rope, std::string>> snapshots;
    constexpr std::size_t max_text = 1 << 20;

    while (!in.done()) {
        std::uint8_t op = in.byte();
        std::size_t limit = model.size() + 3;  // a little past the end too
        // The factor lets 16 bits reach far into a long text: 65535 * 37 is over two million,
        // while the bare value would stop at 65535.
        std::size_t a = in.u16() * 37 % limit;
        std::string text;
        switch (op % 8) {
            case 0:  // insert fragments
            case 1: {
                std::size_t n = in.byte() % 16;
                for (std::size_t i = 0; i < n; ++i) text += fragments[in.byte() % std::size(fragments)];
                apply(rope, model, a, a, text);
                break;
            }
            case 2:  // remove
                apply(rope, model, a, a + in.u16() % 4096, "");
                break;
            case 3: {  // replace with fragments
                std::size_t b = a + in.byte();
                std::size_t n = in.byte() % 8;
                for (std::size_t i = 0; i < n; ++i) text += fragments[in.byte() % std::size(fragments)];
                apply(rope, model, a, b, text);
                break;
            }
            case 4: {  // raw bytes, possibly invalid UTF-8
                std::size_t b = a + in.byte() % 8;
                std::size_t n = in.byte() % 16;
                for (std::size_t i = 0; i < n; ++i) text += static_cast<char>(in.byte());
                apply(rope, model, a, b, text);
                break;
            }
            case 5: {  // a large insert: many leaves at once
                std::size_t reps = in.u16() % 8192;
                const char* piece = fragments[in.byte() % std::size(fragments)];
                // 5 is the length of the longest fragment, so this bounds the new size before the
                // text is built; at most 8191 * 5 = 40955 bytes are added.
                if (model.size() + reps * 5 < max_text) {
                    for (std::size_t i = 0; i < reps; ++i) text += piece;
                    apply(rope, model, a, a, text);
                }
                break;
            }
            case 6: {  // slice
                std::size_t b = in.u16() * 41 % limit;
                // The same rounding as in apply, so a slice and an edit agree on which characters
                // a range covers.
                std::size_t s = floor_b(model, a), e = b <= a ? s : ceil_b(model, b);
                Rope slice = rope.slice(a, b);
                EXPECT(platform::rope_detail::check_invariants(slice).empty(), a, b);
                EXPECT(slice == std::string_view(model).substr(s, e - s), a, b);
                EXPECT(rope.slice_string(a, b) == model.substr(s, e - s), a, b);
                break;
            }
            default:  // keep a copy: later edits must leave it alone
                if (snapshots.size() < 8) snapshots.emplace_back(rope, model);
                break;
        }
        // Runs after every operation, so a broken tree is reported at the edit that broke it.
        std::string fault = platform::rope_detail::check_invariants(rope);
        if (!fault.empty()) {
            std::fprintf(stderr, "%s\n", fault.c_str());
            fail("invariants");
        }
        EXPECT(rope.len() == model.size(), rope.len(), model.size());
        EXPECT(rope == std::string_view(model));
        // The rope grown by edits and one built in one go must be equal by text, however each is
        // divided inside.
        EXPECT(rope == Rope(model));
        EXPECT(rope.line_feeds() == static_cast<std::size_t>(std::count(model.begin(), model.end(), '\n')));
        check_offset(rope, model, in.u16() * 53 % (model.size() + 2));
    }
    // Compared after the last edit, so each copy has been through all the edits that followed it.
    for (const auto& [old_rope, old_text] : snapshots) EXPECT(old_rope == std::string_view(old_text));
    return 0;
}
