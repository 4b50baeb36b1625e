/*
 * Tests a text rope addressed by byte offsets against plain strings, first with fixed cases and
 * then with random edits made to both. After edits the tree's own invariant check runs as well,
 * because a damaged tree can still give the right text. The rope clamps offsets beyond the end and
 * widens ranges to whole characters, so the string model has to widen a range the same way before
 * it is edited. RopeModel supplies the random input and works out the expected line, character and
 * UTF-16 positions by scanning the string.
 */
#include "platform/rope.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace platform {
namespace rope_test {
// Failure messages show the text, shortened.
void PrintTo(const Rope& rope, std::ostream* out) {
    // Only the first 200 bytes are copied out, so a failure on a huge rope stays readable. A
    // character lying across byte 200 is shown whole, since slices widen.
    std::string text = rope.slice_string(0, 200);
    *out << testing::PrintToString(text) << (rope.len() > 200 ? "..." : "") << " (" << rope.len() << " bytes)";
}
}  // namespace platform

namespace {

using platform::LineColumn;
using platform::Rope;
using platform::TextSummary;
using Bias = Rope::Bias;

// Returns an empty string when the tree is in order. Callers compare it with "" so that a failure
// prints the returned text.
std::string check(const Rope& rope) { return platform::rope_detail::check_invariants(rope); }

// Walks the chunks from the chunk at `offset` to the end (or the start) and
// joins what it sees.
std::string chunks_forward(const Rope& rope, std::size_t offset) {
    // The cursor lands on the chunk that holds the offset, not on the offset itself, so the joined
    // text begins at that chunk's start.
    auto cursor = rope.chunk_cursor(offset);
    std::size_t first = cursor.start();
    std::string out;
    // The first chunk is read before moving on. An empty rope also has one chunk, an empty one, so
    // reading first is valid there too.
    do {
        // Each chunk has to start exactly where the text joined so far ends, which rules out gaps
        // and overlaps.
        EXPECT_EQ(cursor.start(), first + out.size());
        out += cursor.chunk();
    } while (cursor.next());
    return out;
}

// Gives the text from the start of the rope to the end of the chunk holding the offset, built from
// back to front.
std::string chunks_backward(const Rope& rope, std::size_t offset) {
    auto cursor = rope.chunk_cursor(offset);
    std::string out;
    do {
        out.insert(0, cursor.chunk());
        // The start falls by as much as the joined text grows, so their sum stays at the end of
        // the first chunk visited.
        EXPECT_EQ(cursor.start() + out.size(), rope.chunk_at(offset).end());
    } while (cursor.prev());
    return out;
}

// An empty rope still has one line and one empty chunk, and out-of-range positions clamp to 0
// instead of failing.
TEST(Rope, EmptyRope) {
    Rope rope;
    EXPECT_EQ(rope.len(), 0u);
    EXPECT_TRUE(rope.empty());
    EXPECT_EQ(rope.line_count(), 1u);
    EXPECT_EQ(rope.summary(), TextSummary{});
    EXPECT_EQ(rope.to_string(), "");
    EXPECT_EQ(rope, "");
    EXPECT_EQ(rope, Rope(""));
    EXPECT_EQ(rope.line_to_offset(0), 0u);
    EXPECT_EQ(rope.line_to_offset(3), 0u);
    EXPECT_EQ(rope.offset_to_line(5), 0u);
    EXPECT_EQ(rope.offset_to_line_column(5), (LineColumn{0, 0}));
    EXPECT_EQ(rope.line_column_to_offset({0, 4}), 0u);
    EXPECT_EQ(rope.utf16_to_offset(2), 0u);
    EXPECT_EQ(rope.char_to_offset(2), 0u);
    EXPECT_EQ(rope.clip_offset(3, Bias::Right), 0u);
    EXPECT_TRUE(rope.is_char_boundary(0));
    // Reading at or past the end gives a zero byte.
    EXPECT_EQ(rope.byte_at(0), '\0');
    EXPECT_EQ(rope.chunk_at(0).text, "");
    EXPECT_EQ(rope.slice(0, 10).len(), 0u);
    auto chunks = rope.chunk_cursor(0);
    EXPECT_EQ(chunks.chunk(), "");
    EXPECT_FALSE(chunks.next());
    EXPECT_FALSE(chunks.prev());
    auto chars = rope.char_cursor(0);
    EXPECT_EQ(chars.next(), std::nullopt);
    EXPECT_EQ(chars.prev(), std::nullopt);

    // Offset 7 lies beyond the end, so the text is added at the end. Removing it again must lead
    // back to a valid empty tree.
    rope.insert(7, "x");
    EXPECT_EQ(rope, "x");
    rope.remove(0, 1);
    EXPECT_TRUE(rope.empty());
    EXPECT_EQ(check(rope), "");
}

// A lone carriage return does not end a line, so "a\rb\r" is a single line.
TEST(Rope, LinesEndAtLineFeedOnly) {
    struct Case {
        std::string text;
        // Its size is the expected number of lines. "x\ny\r\nz\n" has starts 0, 2, 5 and 7, the
        // last being the empty line after the final line feed.
        std::vector<std::size_t> line_starts;
    };
    const std::vector<Case> cases = {
        {"ab\n", {0, 3}},
        {"a\r\nb", {0, 3}},
        {"a\rb\r", {0}},
        {"\n\n", {0, 1, 2}},
        {"x\ny\r\nz\n", {0, 2, 5, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Rope rope(c.text);
        ASSERT_EQ(rope.line_count(), c.line_starts.size());
        for (std::size_t line = 0; line < c.line_starts.size(); ++line) {
            EXPECT_EQ(rope.line_to_offset(line), c.line_starts[line]);
            EXPECT_EQ(rope.offset_to_line(c.line_starts[line]), line);
            EXPECT_EQ(rope.offset_to_line_column(c.line_starts[line]), (LineColumn{line, 0}));
        }
        // A line number past the last gives the end of the text, while an offset past the end
        // gives the last line.
        EXPECT_EQ(rope.line_to_offset(c.line_starts.size()), rope.len());
        EXPECT_EQ(rope.offset_to_line(1000), c.line_starts.size() - 1);
    }

    // A CR before the LF is content of the line; a column beyond the content
    // stops before the LF, never in the next line.
    Rope crlf("a\r\nb");
    // Offset 2 is the line feed, after the a and the carriage return, so its column is 2. A too
    // large column in that line stops there as well.
    EXPECT_EQ(crlf.offset_to_line_column(2), (LineColumn{0, 2}));
    EXPECT_EQ(crlf.line_column_to_offset({0, 1000}), 2u);
    EXPECT_EQ(crlf.line_column_to_offset({1, 1000}), 4u);
    EXPECT_EQ(crlf.line_column_to_offset({2, 0}), 4u);
    Rope trailing("ab\n");
    EXPECT_EQ(trailing.line_column_to_offset({1, 5}), 3u);
    // The end of "ab\n" belongs to the empty second line, not to the first.
    EXPECT_EQ(trailing.offset_to_line_column(3), (LineColumn{1, 0}));
}

// The euro sign fills bytes 1 to 3 and the b is byte 4, so offsets 2 and 3 fall inside a
// character.
TEST(Rope, OffsetsInsideCharactersAreClipped) {
    const std::string text = "a\xE2\x82\xAC" "b";  // a, euro sign (3 bytes), b
    Rope rope(text);
    EXPECT_FALSE(rope.is_char_boundary(2));
    EXPECT_TRUE(rope.is_char_boundary(4));
    EXPECT_TRUE(rope.is_char_boundary(5));
    // The end, 5, counts as a boundary, but an offset past it does not.
    EXPECT_FALSE(rope.is_char_boundary(6));
    for (std::size_t inside : {2u, 3u}) {
        EXPECT_EQ(rope.clip_offset(inside, Bias::Left), 1u);
        EXPECT_EQ(rope.clip_offset(inside, Bias::Right), 4u);
        // Conversions to other units round down to the start of the character, here byte 1.
        EXPECT_EQ(rope.offset_to_line_column(inside), (LineColumn{0, 1}));
        EXPECT_EQ(rope.offset_to_char(inside), 1u);
        EXPECT_EQ(rope.offset_to_utf16(inside), 1u);
    }
    // Past the end both biases can only give the length, 5.
    EXPECT_EQ(rope.clip_offset(9, Bias::Left), 5u);
    // Columns count bytes, so column 2 is inside the euro sign and moves back to 1.
    EXPECT_EQ(rope.line_column_to_offset({0, 2}), 1u);
    // Ranges widen to the whole characters they touch.
    EXPECT_EQ(rope.slice_string(2, 3), "\xE2\x82\xAC");
    EXPECT_EQ(rope.slice(3, 5), "\xE2\x82\xAC" "b");
    Rope edited = rope;
    // The range 2 to 3 touches only part of the euro sign, yet the whole sign is replaced.
    edited.replace(2, 3, "x");
    EXPECT_EQ(edited, "axb");
    edited = rope;
    // An insertion inside a character moves in front of it, so the character is not split.
    edited.insert(3, "y");
    EXPECT_EQ(edited, "ay\xE2\x82\xAC" "b");
    // An end before the start is an empty range at the start.
    edited = rope;
    // Nothing is removed here; the z goes in at 4, before the b.
    edited.replace(4, 1, "z");
    EXPECT_EQ(edited, "a\xE2\x82\xAC" "zb");
}

TEST(Rope, Utf16AndCharacterOffsets) {
    // a, e-acute (2), euro (3), grinning face (4, a surrogate pair), b
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" "b";
    Rope rope(text);
    EXPECT_EQ(rope.char_count(), 5u);
    EXPECT_EQ(rope.utf16_len(), 6u);
    // The same position in three units: bytes, UTF-16 units and characters.
    struct Case {
        std::size_t offset, utf16, chars;
    };
    // After the face, byte 10 is UTF-16 position 5 but character position 4, because the face
    // takes two units. These positions are all character boundaries, so each conversion can be
    // checked in both directions.
    for (auto c : {Case{0, 0, 0}, Case{1, 1, 1}, Case{3, 2, 2}, Case{6, 3, 3}, Case{10, 5, 4}, Case{11, 6, 5}}) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(rope.offset_to_utf16(c.offset), c.utf16);
        EXPECT_EQ(rope.utf16_to_offset(c.utf16), c.offset);
        EXPECT_EQ(rope.offset_to_char(c.offset), c.chars);
        EXPECT_EQ(rope.char_to_offset(c.chars), c.offset);
    }
    // Half a pair is no valid position, so the result is the start of the face.
    EXPECT_EQ(rope.utf16_to_offset(4), 6u);  // between the halves of the pair
    EXPECT_EQ(rope.utf16_to_offset(99), 11u);
    EXPECT_EQ(rope.char_to_offset(99), 11u);

    // The cursor stands between characters: next() returns the one after it and steps over it,
    // prev() the one before. Turning round after the face at offset 10 therefore returns the face
    // again.
    auto cursor = rope.char_cursor(3);
    EXPECT_EQ(cursor.next(), U'\u20AC');
    EXPECT_EQ(cursor.next(), U'\U0001F600');
    EXPECT_EQ(cursor.offset(), 10u);
    EXPECT_EQ(cursor.prev(), U'\U0001F600');
    EXPECT_EQ(cursor.prev(), U'\u20AC');
    EXPECT_EQ(cursor.prev(), U'\u00E9');
    EXPECT_EQ(cursor.prev(), U'a');
    // At the start prev() gives nothing and the cursor stays at 0.
    EXPECT_EQ(cursor.prev(), std::nullopt);
    EXPECT_EQ(cursor.offset(), 0u);
}

// One replacement stands for the longest valid beginning of a sequence, or for a single bad byte.
// E2 82 is a good beginning and becomes one, whereas after E0 the byte 80 is not allowed, so E0 80
// 80 becomes three.
TEST(Rope, InvalidUtf8BecomesReplacementCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string input, expected;
    };
    const std::vector<Case> cases = {
        {"ok \xC3\xA9", "ok \xC3\xA9"},
        {"\xFF", fffd},
        {"a\x80\x80" "b", "a" + fffd + fffd + "b"},
        {"a\xE2\x82", "a" + fffd},                       // truncated at the end
        {"\xE2\x82" "a", fffd + "a"},                    // truncated before ASCII
        {"\xC0\xAF", fffd + fffd},                       // overlong
        {"\xE0\x80\x80", fffd + fffd + fffd},            // overlong three-byte
        {"\xED\xA0\x80", fffd + fffd + fffd},            // surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd}, // above U+10FFFF
        {"\xF0\x9F\x98", fffd},                          // one maximal subpart
        {"\xF0\x9F\x98\xF0\x9F\x98\x80", fffd + "\xF0\x9F\x98\x80"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input));
        EXPECT_EQ(Rope(c.input).to_string(), c.expected);
        // Inserted bytes have to be cleaned just like those given to the constructor, and the
        // brackets show that the neighbouring text is left alone.
        Rope inserted("[]");
        inserted.insert(1, c.input);
        EXPECT_EQ(inserted.to_string(), "[" + c.expected + "]");
        EXPECT_EQ(check(inserted), "");
    }
    // Each inserted text is cleaned on its own: a lone continuation byte does not
    // join the rope's text around it.
    Rope rope("\xE2\x82\xAC");
    rope.insert(3, "\xAC");
    EXPECT_EQ(rope, "\xE2\x82\xAC" + fffd);
}

// Edits to a copy must not show in the original, nor edits to the original in a slice taken
// earlier.
TEST(Rope, CopiesAreIndependent) {
    Rope original(std::string(5000, 'a') + "\n" + std::string(5000, 'b'));
    Rope copy = original;
    EXPECT_EQ(copy, original);
    copy.insert(10, "X");
    copy.remove(4000, 6000);
    EXPECT_EQ(original.len(), 10001u);
    EXPECT_EQ(original.to_string(), std::string(5000, 'a') + "\n" + std::string(5000, 'b'));
    EXPECT_NE(copy, original);
    // Bytes 4990 to 5009 are ten a's, the line feed at 5000 and nine b's.
    Rope slice = original.slice(4990, 5010);
    original.replace(0, original.len(), "gone");
    EXPECT_EQ(slice, std::string(10, 'a') + "\n" + std::string(9, 'b'));
    EXPECT_EQ(check(slice), "");
}

// Two ropes are equal when their bytes are, whatever their trees look like.
TEST(Rope, EqualityIgnoresChunkLayout) {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + " \xC3\xA9\n";
    Rope built(text);
    // The same text reached by edits has other chunk boundaries.
    Rope edited;
    // Appending line by line reaches the same text through 3000 small edits instead of one build.
    for (int i = 0; i < 3000; ++i) edited.insert(edited.len(), "line " + std::to_string(i) + " \xC3\xA9\n");
    EXPECT_EQ(edited.to_string(), text);
    EXPECT_EQ(built, edited);
    EXPECT_EQ(built, std::string_view(text));
    Rope different = built;
    // No Z occurs in the text, so this makes a difference wherever the byte lies.
    different.replace(12345, 12346, "Z");
    EXPECT_NE(built, different);
    EXPECT_NE(built, std::string_view(text.substr(1)));
    EXPECT_NE(Rope("ab"), Rope("ac"));
    EXPECT_NE(Rope("ab"), "ac");
}

// An edited copy shares the untouched parts of the tree with its original:
// the shared bytes at either end never pass the first difference, and reach
// to within the few nodes the edit rebuilt, wherever it is and whatever it does.
TEST(Rope, SharedEndsBoundTheCommonEndsAndReachTheEdit) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + " \xC3\xA9\n";
    const Rope original(text);
    struct Case {
        const char* name;
        std::size_t start, end;
        std::string inserted;
    };
    const std::size_t mid = text.size() / 2;
    const Case cases[] = {
        {"a character typed in the middle", mid, mid, "x"},
        {"a line deleted in the middle", mid, text.find('\n', mid) + 1, ""},
        {"a paste near the start", 10, 10, std::string(5000, 'p')},
        {"a character typed at the end", text.size(), text.size(), "x"},
        {"the first byte replaced", 0, 1, "Q"},
        {"most of the text replaced", 100, text.size() - 100, "short"},
    };
    constexpr std::size_t slack = 16384;  // the few nodes an edit rebuilds around it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rope edited = original;
        // The copy is edited, so the original keeps its nodes and the two can be compared for what
        // they still share.
        edited.replace(c.start, c.end, c.inserted);
        const std::string now = edited.to_string();
        // The true common ends are counted byte by byte. They can reach past the edit when new
        // text happens to repeat the old, so the edit's position alone would not be a valid upper
        // bound.
        std::size_t prefix = 0;
        while (prefix < std::min(text.size(), now.size()) && text[prefix] == now[prefix]) ++prefix;
        std::size_t suffix = 0;
        while (suffix < std::min(text.size(), now.size()) &&
               text[text.size() - 1 - suffix] == now[now.size() - 1 - suffix])
            ++suffix;
        const Rope& e = edited;
        // Asking from either rope has to respect the same bounds.
        for (const auto& [a, b] : {std::pair{&original, &e}, std::pair{&e, &original}}) {
            EXPECT_LE(a->shared_prefix(*b), prefix);
            EXPECT_LE(a->shared_suffix(*b), suffix);
            // The slack is added on the left because subtracting it from a start such as 10 would
            // wrap round in unsigned arithmetic.
            EXPECT_GE(a->shared_prefix(*b) + slack, c.start);
            // The bytes after the edit's end are the same number in both ropes, so the original's
            // size serves for both.
            EXPECT_GE(a->shared_suffix(*b) + slack, text.size() - c.end);
        }
    }
    // Ropes built apart share nothing, equal or not; a copy shares all.
    EXPECT_EQ(original.shared_prefix(Rope(text)), 0u);
    // Sharing means the same nodes, not the same bytes, so even equal text built separately gives
    // 0.
    EXPECT_EQ(original.shared_suffix(Rope(text)), 0u);
    const Rope copy = original;
    EXPECT_EQ(copy.shared_prefix(original), text.size());
    EXPECT_EQ(copy.shared_suffix(original), text.size());
    // An empty rope has no bytes to share.
    EXPECT_EQ(Rope().shared_prefix(original), 0u);
}

TEST(Rope, ChunksNeverSplitCharacters) {
    // Text of four-byte characters and CR LF pairs only, so arbitrary cut points
    // would fall inside one of them.
    std::string text;
    for (int i = 0; i < 20000; ++i) text += i % 7 == 0 ? "\r\n" : "\xF0\x9F\x98\x80";
    Rope rope(text);
    // The middle and the removal's ends may fall inside a character; the rope adjusts them, so no
    // split character may appear.
    rope.insert(rope.len() / 2, "\xE2\x82\xAC");
    rope.remove(1001, 1001 + 4096);
    // Taken from the rope itself, because this test is about the chunks agreeing with the whole
    // text, not about what the edits did.
    std::string model = rope.to_string();
    EXPECT_EQ(check(rope), "");
    auto cursor = rope.chunk_cursor(0);
    do {
        std::string_view chunk = cursor.chunk();
        ASSERT_FALSE(chunk.empty());
        // Continuation bytes have the top bits 10, which the mask 0xC0 leaves as 0x80. A chunk
        // starting with one would have cut a character.
        EXPECT_NE(static_cast<unsigned char>(chunk.front()) & 0xC0, 0x80u);
        if (cursor.end() < rope.len()) {
            // The byte after the chunk must not be a continuation byte either. At the end of the
            // rope there is no such byte, hence the condition.
            EXPECT_NE(static_cast<unsigned char>(rope.byte_at(cursor.end())) & 0xC0, 0x80u);
        }
        EXPECT_EQ(rope.chunk_at(cursor.start()).start, cursor.start());
        // The last byte of a chunk must lead back to the same chunk; one past it already belongs
        // to the next.
        EXPECT_EQ(rope.chunk_at(cursor.end() - 1).start, cursor.start());
    } while (cursor.next());
    // The end of the rope belongs to the last chunk.
    EXPECT_EQ(rope.chunk_at(rope.len()).end(), rope.len());
    EXPECT_EQ(chunks_forward(rope, 0), model);
    EXPECT_EQ(chunks_backward(rope, rope.len()), model);
}

// Without line feeds the line lookups have nothing to go by inside the tree, and still have to
// give the right ends.
TEST(Rope, HugeSingleLine) {
    const std::size_t n = 3 * 1024 * 1024;
    Rope rope(std::string(n, 'x'));
    // Makes sure that the text is large enough for a tree of several levels, so that the checks
    // below mean something.
    EXPECT_GE(platform::rope_detail::height(rope), 3u);
    EXPECT_EQ(check(rope), "");
    EXPECT_EQ(rope.line_count(), 1u);
    EXPECT_EQ(rope.line_to_offset(1), n);
    EXPECT_EQ(rope.offset_to_line_column(n), (LineColumn{0, n}));
    EXPECT_EQ(rope.line_column_to_offset({0, n + 10}), n);
    rope.insert(n / 2, "\n");
    // The second line begins just after the inserted line feed. Offset n is then n - (n / 2 + 1)
    // bytes into it, which is the column expected next.
    EXPECT_EQ(rope.line_to_offset(1), n / 2 + 1);
    EXPECT_EQ(rope.offset_to_line_column(n), (LineColumn{1, n - n / 2 - 1}));
    // Keeps the first 10 bytes and the last one, 11 in all. Cutting nearly everything away tests
    // that a tall tree shrinks to a valid small one.
    rope.remove(10, rope.len() - 1);
    EXPECT_EQ(rope, std::string(11, 'x'));
    EXPECT_EQ(check(rope), "");
}

// ---- randomised comparison with a std::string model

std::size_t floor_boundary(const std::string& s, std::size_t at);
// Both are declared ahead because widen uses them.
std::size_t ceil_boundary(const std::string& s, std::size_t at);

// The range the rope edits or slices for [start, end): whole characters, empty
// at the start when end is not after it.
std::pair<std::size_t, std::size_t> widen(const std::string& s, std::size_t start, std::size_t end) {
    // The start moves down and the end up. With a three-byte character at 1 to 3, the range 2 to 3
    // becomes 1 to 4, while the empty range 3 to 3 becomes 1 to 1 and removes nothing.
    std::size_t from = floor_boundary(s, start);
    return {from, end <= start ? from : ceil_boundary(s, end)};
}

// Clamps to the size, then steps back while on a continuation byte. The end of the string is a
// boundary and has no byte to look at, so it is returned as it is. The string has to be valid
// UTF-8.
std::size_t floor_boundary(const std::string& s, std::size_t at) {
    at = std::min(at, s.size());
    while (at > 0 && at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) --at;
    return at;
}
// The same in the other direction: from byte 2 of a character filling bytes 1 to 3 it goes on to
// 4.
std::size_t ceil_boundary(const std::string& s, std::size_t at) {
    at = std::min(at, s.size());
    while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
    return at;
}

// The random generator is the only state; the rope and its string belong to the caller. The checks
// draw from the same generator as the edits, so adding or removing a draw changes all the steps
// after it.
class RopeModel {
public:
    explicit RopeModel(std::uint64_t seed) : rng_(seed) {}

    // The count is in fragments, not bytes. Each fragment is valid UTF-8, so the rope stores the
    // text unchanged and the string can serve as its model.
    std::string random_text(std::size_t pieces) {
        static const char* const fragments[] = {
            "a", "b", "c", " ", "word ", "\n", "\r", "\r\n", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "x\n",
        };
        std::string out;
        for (std::size_t i = 0; i < pieces; ++i) out += fragments[pick(std::size(fragments))];
        return out;
    }
    // Gives 0 to n - 1. n must not be 0, as n - 1 would wrap; callers that want the end of a text
    // as a possible offset pass its size plus 1.
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

    // Checks the rope against the model at the given offsets, with the model's
    // metrics computed independently by scanning it.
    void check_offsets(const Rope& rope, const std::string& model, std::vector<std::size_t> offsets) {
        // One sweep over the model, in offset order, counts what lies before each.
        std::sort(offsets.begin(), offsets.end());
        // These totals carry over from one offset to the next, which works only because the
        // offsets were sorted and the scan never has to go back.
        std::size_t scanned = 0, lf = 0, chars = 0, utf16 = 0, line_start = 0;
        for (std::size_t offset : offsets) {
            SCOPED_TRACE(offset);
            // Counting stops at the start of the character, since the rope rounds an offset inside
            // one down.
            std::size_t left = floor_boundary(model, offset);
            for (; scanned < left; ++scanned) {
                auto b = static_cast<unsigned char>(model[scanned]);
                lf += b == '\n';
                chars += (b & 0xC0) != 0x80;
                // The lead byte of a four-byte character is F0 or more and counts 2, for a
                // surrogate pair; other lead bytes count 1 and continuation bytes 0.
                utf16 += ((b & 0xC0) != 0x80) + (b >= 0xF0);
                if (b == '\n') line_start = scanned + 1;
            }
            ASSERT_EQ(rope.clip_offset(offset, Bias::Left), left);
            ASSERT_EQ(rope.clip_offset(offset, Bias::Right), ceil_boundary(model, offset));
            // An offset past the end is clamped, so it differs from left and must not be reported
            // as a boundary.
            ASSERT_EQ(rope.is_char_boundary(offset), left == offset);
            ASSERT_EQ(rope.byte_at(offset), offset < model.size() ? model[offset] : '\0');
            ASSERT_EQ(rope.prefix_summary(offset), (TextSummary{left, lf, utf16, chars}));
            ASSERT_EQ(rope.offset_to_line(offset), lf);
            ASSERT_EQ(rope.offset_to_utf16(offset), utf16);
            // Converting back gives the start of the character, not the offset that was asked for.
            ASSERT_EQ(rope.utf16_to_offset(utf16), left);
            ASSERT_EQ(rope.offset_to_char(offset), chars);
            ASSERT_EQ(rope.char_to_offset(chars), left);
            ASSERT_EQ(rope.line_to_offset(lf), line_start);
            ASSERT_EQ(rope.offset_to_line_column(offset), (LineColumn{lf, left - line_start}));
            ASSERT_EQ(rope.line_column_to_offset({lf, left - line_start}), left);
            auto chunk = rope.chunk_at(offset);
            ASSERT_EQ(chunk.text, std::string_view(model).substr(chunk.start, chunk.text.size()));
            // At or past the end the last chunk is given; before it the chunk has to contain the
            // offset.
            ASSERT_TRUE(offset >= model.size() ? chunk.end() == model.size()
                                               : chunk.start <= offset && offset < chunk.end());
        }
    }

    void check_everything(const Rope& rope, const std::string& model) {
        ASSERT_EQ(check(rope), "");
        ASSERT_EQ(rope.to_string(), model);
        ASSERT_EQ(rope, std::string_view(model));
        // A freshly built rope compares text across different chunk layouts.
        ASSERT_EQ(rope, Rope(model));
        // Line starts and ends, a sample of them (with the last line).
        std::size_t line = 0, start = 0;
        // Walks the lines by their line feeds and tests about one in 16, but always the last,
        // which has no line feed after it.
        for (;;) {
            std::size_t lf = model.find('\n', start);
            if (pick(16) == 0 || lf == std::string::npos) {
                ASSERT_EQ(rope.line_to_offset(line), start);
                std::size_t content_end = lf == std::string::npos ? model.size() : lf;
                // The largest possible column must stop at the line's content end without
                // overflowing.
                ASSERT_EQ(rope.line_column_to_offset({line, std::string::npos}), content_end);
            }
            if (lf == std::string::npos) break;
            start = lf + 1;
            ++line;
        }
        // line is now the index of the last line, so the count is one more.
        ASSERT_EQ(rope.line_count(), line + 1);
        // Chunk iteration both ways from a few places.
        for (int i = 0; i < 3; ++i) {
            std::size_t at = pick(model.size() + 1);
            auto chunk = rope.chunk_at(at);
            ASSERT_EQ(chunks_forward(rope, at), model.substr(chunk.start));
            ASSERT_EQ(chunks_backward(rope, at), model.substr(0, chunk.end()));
        }
        // Characters both ways across the whole text.
        auto cursor = rope.char_cursor(0);
        // Counts up going forward and down going back, so it returns to 0 only when both
        // directions see the same number of characters.
        std::size_t count = 0;
        while (cursor.next()) ++count;
        ASSERT_EQ(count, rope.char_count());
        ASSERT_EQ(cursor.offset(), model.size());
        while (cursor.prev()) --count;
        ASSERT_EQ(count, 0u);
    }

private:
    std::mt19937_64 rng_;
};

TEST(Rope, RandomEditsMatchStringModel) {
    // A fixed seed repeats the same edits, so a failing step can be found again by its number.
    RopeModel m(20261215);
    std::string model = m.random_text(12000);
    Rope rope(model);
    TextSummary expected = TextSummary::of(model);
    std::vector<std::pair<Rope, std::string>> snapshots;

    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        std::size_t start = m.pick(model.size() + 1);
        std::size_t end = start;
        std::string text;
        // Out of 100: 45 small insertions, 30 small removals, 10 small replacements, 6 large
        // insertions, 6 large removals and 3 large replacements.
        std::size_t kind = m.pick(100);
        if (kind < 45) {
            text = m.random_text(1 + m.pick(8));
        } else if (kind < 75) {
            // The end may lie past the text or inside a character, which tests the rope's own
            // clamping.
            end = start + m.pick(12);
        } else if (kind < 85) {
            end = start + m.pick(6);
            text = m.random_text(1 + m.pick(4));
        } else if (kind < 91) {
            text = m.random_text(200 + m.pick(3000));  // spans several chunks
        } else if (kind < 97) {
            // Above 60000 bytes the removals get larger, which keeps the text from growing without
            // bound.
            end = start + m.pick(model.size() > 60000 ? 20000 : 4000);
        } else {
            end = start + m.pick(3000);
            text = m.random_text(m.pick(1500));
        }
        // The model widens the range to whole characters as the rope does.
        auto [s, e] = widen(model, start, end);
        // Has to be measured before the model is changed, while the removed text is still there.
        TextSummary removed = TextSummary::of(std::string_view(model).substr(s, e - s));
        model.replace(s, e - s, text);
        // The rope gets the raw range, not the widened one, so its own widening is compared with
        // the model's.
        rope.replace(start, end, text);

        // The model's metrics follow the edit without a rescan.
        TextSummary added = TextSummary::of(text);
        // Subtracting first cannot go below zero, because the removed text is part of the counted
        // total.
        expected = {expected.bytes - removed.bytes + added.bytes, expected.line_feeds - removed.line_feeds + added.line_feeds,
                    expected.utf16 - removed.utf16 + added.utf16, expected.chars - removed.chars + added.chars};
        ASSERT_EQ(rope.len(), model.size());
        ASSERT_EQ(rope.summary(), expected);
        // The new text must stand at the widened start, which can be lower than start.
        ASSERT_EQ(rope.slice_string(s, s + text.size()), text);
        std::size_t a = m.pick(model.size() + 1), b = m.pick(model.size() + 1);
        if (a > b) std::swap(a, b);
        Rope slice = rope.slice(a, b);
        auto [from, to] = widen(model, a, b);
        ASSERT_EQ(slice, std::string_view(model).substr(from, to - from));
        // Checks that scan the whole text are the costly part: every few steps.
        if (step % 4 == 0) {
            ASSERT_EQ(check(rope), "");
            ASSERT_EQ(check(slice), "");
            // Tests a random offset, possibly one past the end, and both ends of the new text,
            // where a wrong join would show.
            m.check_offsets(rope, model, {m.pick(model.size() + 2), s, s + text.size()});
        }

        // Keeps 12 earlier ropes with their text; later edits must not reach them through shared
        // nodes.
        if (step % 250 == 0) snapshots.emplace_back(rope, model);
        if (step % 100 == 99) {
            m.check_everything(rope, model);
            std::vector<std::size_t> offsets;
            for (std::size_t o = 0; o <= model.size(); o += 1 + m.pick(400)) offsets.push_back(o);
            m.check_offsets(rope, model, offsets);
            for (const auto& [old_rope, old_text] : snapshots) ASSERT_EQ(old_rope, std::string_view(old_text));
        }
        // A failed ASSERT in a helper leaves only that helper, so the loop has to stop here or it
        // would report follow-on failures for the remaining steps.
        if (testing::Test::HasFatalFailure()) return;
    }
    // Had the tree stayed a single level, the edits would not have tested splitting and joining of
    // nodes.
    EXPECT_GE(platform::rope_detail::height(rope), 2u);
}

TEST(Rope, RandomEditsOnDeepTree) {
    // Fewer, larger edits on a tree of several levels, checked in full each time.
    RopeModel m(77);
    // A fragment is 2 bytes on average, so this is about 800000 bytes.
    std::string model = m.random_text(400000);
    Rope rope(model);
    ASSERT_GE(platform::rope_detail::height(rope), 3u);
    for (int step = 0; step < 60; ++step) {
        SCOPED_TRACE(step);
        std::size_t start = m.pick(model.size() + 1);
        // Each third step can remove up to 299999 bytes, and each fourth can insert up to 49999
        // fragments, so whole subtrees are dropped and added.
        std::size_t end = start + m.pick(step % 3 == 0 ? 300000 : 5000);
        std::string text = m.random_text(m.pick(step % 4 == 0 ? 50000 : 50));
        auto [s, e] = widen(model, start, end);
        model.replace(s, e - s, text);
        rope.replace(start, end, text);
        ASSERT_EQ(check(rope), "");
        ASSERT_EQ(rope, std::string_view(model));
        // With only 60 steps a full recount is affordable, so the totals are not carried along as
        // in the test above.
        ASSERT_EQ(rope.summary(), TextSummary::of(model));
        m.check_offsets(rope, model, {m.pick(model.size() + 1), s, s + text.size(), model.size()});
        if (testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace rope_test
}  // namespace
