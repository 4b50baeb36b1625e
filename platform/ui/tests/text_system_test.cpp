/*
 * Covers text from shaping to wrapped rows, and two services used beside it: channels between
 * threads and the fake clipboard and URL opener. A fake text system gives every character the same
 * advance, so widths and break positions can be worked out by hand. Offsets into text are bytes
 * while widths count characters times the advance, and many cases use multi-byte characters to
 * keep the two apart. The channel and service tests run on a TestApp, whose queued work proceeds
 * only when the test asks for it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/channel.hpp"
#include "platform/test_app.hpp"
#include "platform/text.hpp"
#include "platform/text_system.hpp"

namespace text_system_test {

using namespace platform;

namespace {
Font sans() { return Font{"Sans", {}, FontStyle::normal, {}}; }
// The length is in bytes, so callers pass `text.size()` for one run over the whole string.
TextRun run(std::size_t len) { return TextRun{len, sans(), black(), std::nullopt, std::nullopt, std::nullopt}; }
}  // namespace

TEST(TextSystem, FakeShapesWithFixedAdvances) {
    // At size 10 a factor of 0.5 makes each character 5 px wide: four characters give 20 px
    // although the text has five bytes.
    FakeTextSystem ts(0.5f);
    std::string text = "aé b";  // é is two bytes
    auto line = ts.shape_line(text, 10, {run(text.size())});
    ASSERT_EQ(line.glyphs.size(), 4u);
    EXPECT_EQ(line.width, 20);
    EXPECT_EQ(line.glyphs[2].index, 3u);
    EXPECT_EQ(line.x_for_index(3), 10);
    EXPECT_EQ(line.x_for_index(99), 20);
    // "é" covers 5 to 10 px and starts at byte 1. An x of 7 falls in it; positions outside the
    // line have no index here, whereas the closest-index lookup clamps to the end.
    EXPECT_EQ(line.index_for_x(7), 1u);
    EXPECT_FALSE(line.index_for_x(25));
    EXPECT_FALSE(line.index_for_x(-1));
    EXPECT_EQ(line.closest_index_for_x(8), 3u);  // past the middle of é
    EXPECT_EQ(line.closest_index_for_x(7), 1u);
    EXPECT_EQ(line.closest_index_for_x(100), text.size());
    auto m = ts.metrics(0, 10);
    EXPECT_EQ(m.ascent, 8);
    EXPECT_EQ(m.descent, 2);
    EXPECT_FALSE(ts.font_id(Font{"Nope", {}, FontStyle::normal, {}}).ok());
    // The unknown family alone fails, but a known one in the fallback list makes the lookup
    // succeed.
    EXPECT_TRUE(ts.font_id(Font{"Nope", {}, FontStyle::normal, {"Mono"}}).ok());
}

TEST(LineWrapper, Boundaries) {
    FakeTextSystem ts(1.0f);  // 1 px per character at size 1: widths count characters
    // Each pair holds the byte offset where a new row starts and the indent of that row. The first
    // row is not listed, so text that fits gives an empty list.
    auto wrap = [&](std::vector<LineFragment> fs, float width, bool indent = false) {
        std::vector<std::pair<std::size_t, std::size_t>> out;
        for (auto& b : wrap_line(ts, sans(), 1, fs, width, indent)) out.push_back({b.ix, b.next_indent});
        return out;
    };
    using V = std::vector<std::pair<std::size_t, std::size_t>>;
    // "aaa bbb " fills exactly 8 columns, so the next row starts at byte 8.
    EXPECT_EQ(wrap({LineFragment::of_text("aaa bbb ccc")}, 8), (V{{8, 0}}));
    EXPECT_EQ(wrap({LineFragment::of_text("aaa bbb ccc")}, 4), (V{{4, 0}, {8, 0}}));
    EXPECT_EQ(wrap({LineFragment::of_text("abcdefgh")}, 3), (V{{3, 0}, {6, 0}}));  // inside a word
    EXPECT_EQ(wrap({LineFragment::of_text("short")}, 80), V{});
    EXPECT_EQ(wrap({LineFragment::of_text("ééé")}, 2), (V{{4, 0}}));  // character boundaries
    // An element fragment never breaks and counts its own width.
    EXPECT_EQ(wrap({LineFragment::of_text("ab "), LineFragment::element(5, 1), LineFragment::of_text(" cd")}, 6),
              (V{{3, 0}, {5, 0}}));
    // Continuation indent: the first row's leading blanks.
    EXPECT_EQ(wrap({LineFragment::of_text("  aaa bbb")}, 7, true), (V{{6, 2}}));
    // ... at most 256 columns of it; the word moves to the next row, then breaks inside.
    std::string deep(300, ' ');
    deep += std::string(400, 'x');
    // The blanks and the word need 700 columns, so the word moves down at byte 300. With an indent
    // of 256 that row has 600 - 256 = 344 columns left, and the word is cut at 300 + 344 = 644.
    EXPECT_EQ(wrap({LineFragment::of_text(deep)}, 600, true), (V{{300, 256}, {644, 256}}));
}

TEST(LineWrapper, UnicodeLineBreakRules) {
    FakeTextSystem ts(1.0f);  // every character one column wide, emoji parts included
    // Widths are in columns and rows in bytes: four ideographs of three bytes each fill 4 columns,
    // so the second row starts at 12. In the full stop case eight characters would fit, but the
    // stop would then start a row, so the break comes after seven, at 21.
    struct Case {
        const char* name;
        std::string text;
        float width;
        std::vector<std::size_t> rows;  // byte offsets where rows start
    } cases[] = {
        {"ideographs break between any two", "中文字符测试", 4, {12}},
        {"a closing full stop never starts a row", "日本語のテキスト。次", 8, {21}},
        {"a URL breaks after its slashes", "https://example.org/path", 12, {8, 20}},
        {"after a hyphen", "well-known fact", 7, {5, 11}},
        {"a hyphen before a digit is a minus sign", "ab a-5", 5, {3}},
        {"a non-breaking space holds its words together", "x aa\u00A0bb", 5, {2}},
        {"the same words with a plain space", "x aa bb", 5, {5}},
        {"an emoji with a skin tone stays whole", "hi \U0001F44D\U0001F3FD ok", 4, {3, 12}},
        {"a joined emoji wider than the row is not cut",
         "\U0001F468\u200D\U0001F469\u200D\U0001F467x", 3, {18}},
        {"a combining accent stays on its letter", "abe\u0301f", 3, {2}},
        {"a long word is cut at characters", "abcdefgh", 3, {3, 6}},
        {"... never inside a CR LF, after which a row may start", "abcd\r\nefghij", 3, {3, 6, 9}},
        {"... nor between a letter and its accent", "abcde\u0301fgh", 3, {3, 7}},
        {"spaces at the end of a row hang", "aaa    bbb", 3, {7}},
        {"punctuation after spaces may start a row", "* Head    :tag:", 12, {10}},
    };
    for (auto& c : cases) {
        std::vector<std::size_t> rows;
        // Only the offsets are kept, since no indent is asked for here.
        for (auto& b : wrap_line(ts, sans(), 1, {LineFragment::of_text(c.text)}, c.width)) rows.push_back(b.ix);
        EXPECT_EQ(rows, c.rows) << c.name;
    }
}

namespace {
// Fixed advances, but every shaped line 3 px narrower than their sum, as
// kerning pairs ("Tu", "We") make it.
class KerningTextSystem final : public TextSystem {
public:
    std::vector<std::string> all_font_families() const override { return fake.all_font_families(); }
    Result<FontId> font_id(const Font& font) override { return fake.font_id(font); }
    FontMetrics metrics(FontId font, float font_size) const override { return fake.metrics(font, font_size); }
    float advance(FontId font, float font_size, char32_t c) const override { return fake.advance(font, font_size, c); }
    // Only the total width shrinks; glyph positions and `advance` stay as the fake gives them. The
    // sum of advances thus exceeds the shaped width, which is the mismatch the layout has to cope
    // with. Texts of one byte or less are left alone.
    ShapedLine shape_line(std::string_view text, float font_size, const std::vector<TextRun>& runs) override {
        ShapedLine line = fake.shape_line(text, font_size, runs);
        if (text.size() > 1) line.width -= 3;
        return line;
    }
    Result<void> add_font_data(std::string data) override { return fake.add_font_data(std::move(data)); }
    FakeTextSystem fake;
};
}  // namespace

TEST(TextLayout, KernedLineFitsTheWidthItMeasured) {
    KerningTextSystem ts;
    const std::string text = "Tu";
    // Unwrapped it is 17 px wide (20 px of advances); given those 17 px it stays one row.
    TextLayout natural = TextLayout::shape(ts, text, {run(text.size())}, sans(), 20, 24, std::nullopt);
    ASSERT_EQ(natural.size().width, 17);
    // Judged by advances alone, 20 px would not fit in 17 and the second letter would wrap. One
    // row is 24 px high, two are 48.
    TextLayout fitted = TextLayout::shape(ts, text, {run(text.size())}, sans(), 20, 24, 17.0f);
    EXPECT_EQ(fitted.size().height, 24);
    // Narrower than the shaped line it still wraps.
    EXPECT_EQ(TextLayout::shape(ts, text, {run(text.size())}, sans(), 20, 24, 12.0f).size().height, 48);
}

TEST(Channel, MessagesFromAnotherThreadArriveOnTheUiThread) {
    TestApp t;
    std::vector<int> got;
    auto [sender, sub] = open_channel<int>(t.app, t.app.shared_dispatcher(), [&](int v, App&) { got.push_back(v); });
    // The init-capture gives the thread its own sender, and a structured binding can't be captured
    // by plain name before C++20.
    std::thread worker([s = sender] {
        for (int i = 0; i < 3; ++i) s.send(i);
    });
    worker.join();
    // All three sends are done once the thread is joined, yet nothing has arrived: the handler
    // runs only when the app's dispatcher does.
    EXPECT_TRUE(got.empty());
    t.run_until_parked();
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2}));
    // Dropping the subscription closes the receiving end, which the sender learns from the false
    // result.
    sub.reset();
    EXPECT_FALSE(sender.send(9));
}

TEST(Services, FakeClipboardAndUrlOpener) {
    TestApp t;
    auto& clip = *t.app.services().clipboard;
    EXPECT_FALSE(clip.read_text());
    // The literal is split because "b" would otherwise be read as another hex digit of the escape.
    // The byte 0xff is never valid UTF-8 and comes back as U+FFFD, three bytes long.
    clip.write_text("a\xff" "b");
    EXPECT_EQ(clip.read_text(), std::string("a\xEF\xBF\xBD" "b"));
    t.app.services().url_opener->open_url("https://example.com");
    EXPECT_EQ(t.url_opener().opened, std::vector<std::string>{"https://example.com"});
    EXPECT_EQ(t.clipboard().writes.size(), 1u);
}

}  // namespace text_system_test
