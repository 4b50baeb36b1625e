// The Pango text system on the fonts of this machine (the bundled ones when built).

#include <gtest/gtest.h>

#include <algorithm>

#include <fontconfig/fontconfig.h>

#include "pango/pango_text_system_impl.hpp"
#include "platform/unicode.hpp"

namespace pango_text_system_test {

using namespace platform;

namespace {

// gtest makes a new fixture for each test, so each starts with its own text system. The fonts
// registered with Fontconfig are shared by the whole process.
struct Shaping : ::testing::Test {
    void SetUp() override {
        // Comes before the text system is made, so that the bundled faces are there from its
        // start.
        register_bundled_fonts();
        text = std::make_shared<PangoTextSystem>();
        font.family = "SF Mono";
    }
    // One run over the whole text. Its length is in bytes, not characters: "aé€😀b" gives 11.
    std::vector<TextRun> runs(std::string_view s) {
        TextRun r;
        r.len = s.size();
        r.font = font;
        return {r};
    }
    std::shared_ptr<PangoTextSystem> text;
    Font font;
};

}  // namespace

TEST_F(Shaping, GlyphsCarryByteIndicesOnMultiByteText) {
    std::string s = "aé€😀b";  // 1, 2, 3, 4 and 1 bytes
    auto line = text->shape_line(s, 14, runs(s));
    std::vector<std::size_t> indices;
    for (auto& g : line.glyphs) indices.push_back(g.index);
    // Each index is the sum of the byte lengths before it: 1, 1 + 2 = 3, 3 + 3 = 6 and 6 + 4 = 10.
    EXPECT_EQ(indices, (std::vector<std::size_t>{0, 1, 3, 6, 10}));
    for (std::size_t i = 1; i < line.glyphs.size(); ++i) EXPECT_GT(line.glyphs[i].x, line.glyphs[i - 1].x);
    EXPECT_NEAR(line.width, line.glyphs.back().x + line.glyphs.back().advance, 0.01);
    EXPECT_GT(line.ascent, 0);
    EXPECT_GT(line.descent, 0);
}

TEST_F(Shaping, ALineWithANulByteIsShapedWhole) {
    // The length is given because a string made from the bare literal would end at the NUL, as
    // "ab".
    const std::string s("ab\0cd", 5);
    auto line = text->shape_line(s, 14, runs(s));
    std::vector<std::size_t> indices;
    for (auto& g : line.glyphs) indices.push_back(g.index);
    EXPECT_EQ(indices, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    for (std::size_t i = 1; i < line.glyphs.size(); ++i) EXPECT_GT(line.glyphs[i].x, line.glyphs[i - 1].x);
    // A click on the "d" finds the byte the text has there.
    EXPECT_EQ(line.closest_index_for_x(line.x_for_index(4)), 4u);
    // Text cut at the NUL would be only as wide as one "ab". Being wider than two means that the
    // NUL takes up room as well.
    EXPECT_GT(line.width, text->shape_line("ab", 14, runs("ab")).width * 2);
}

TEST_F(Shaping, XAndIndexRoundTrip) {
    std::string s = "héllo wörld ½";
    auto line = text->shape_line(s, 16, runs(s));
    // Steps from character to character, since an index inside a multi-byte character has no place
    // of its own to come back from. The end of the text is included as a caret position.
    for (std::size_t i = 0; i <= s.size(); i = unicode::next_char(s, i)) {
        float x = line.x_for_index(i);
        EXPECT_EQ(line.closest_index_for_x(x), i) << i;
        if (i < s.size()) {
            // Half a pixel to the right is still inside the same character.
            EXPECT_EQ(line.index_for_x(x + 0.5f), i) << i;
        }
        // Leaves before next_char would be asked to step past the end.
        if (i == s.size()) break;
    }
    // Past the line there is no character to hit, so the exact lookup gives nothing, while the
    // closest one goes to the nearer end.
    EXPECT_EQ(line.index_for_x(line.width + 1), std::nullopt);
    EXPECT_EQ(line.closest_index_for_x(-5), 0u);
    EXPECT_EQ(line.closest_index_for_x(line.width + 50), s.size());
}

TEST_F(Shaping, CacheKeepsLinesAndStylesApart) {
    std::string s = "cached line";
    auto a = text->shape_line(s, 14, runs(s));
    // Taken after the first shaping, so the checks below count only the entries added since.
    std::size_t size = text->cache_size();
    auto b = text->shape_line(s, 14, runs(s));
    EXPECT_EQ(text->cache_size(), size) << "the second shaping is a lookup";
    EXPECT_EQ(a.width, b.width);
    auto bold = runs(s);
    bold[0].font.weight.value = FontWeight::bold;
    text->shape_line(s, 14, bold);
    text->shape_line(s, 20, runs(s));
    // One new entry for the bold weight and one for the size of 20.
    EXPECT_EQ(text->cache_size(), size + 2);
}

// A cached line comes back with the runs it was asked for, down to what
// only painting reads (a strike-through's thickness) or only missing
// characters reach (fallback families).
TEST_F(Shaping, CacheAnswersWithTheRunsAskedFor) {
    std::string s = "struck line";
    struct Case {
        const char* name;
        void (*change)(TextRun&);
    };
    const Case cases[] = {
        {"strike-through thickness", [](TextRun& r) { r.strikethrough = StrikethroughStyle{3, std::nullopt}; }},
        {"fallback families", [](TextRun& r) { r.font.fallbacks = {"Noto Color Emoji"}; }},
        {"underline colour", [](TextRun& r) { r.underline = UnderlineStyle{1, hsla(0, 1, 0.5f, 1), false}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto plain = runs(s);
        // Both styles are already present in the plain runs, so a case changes only a detail
        // within a style, not whether there is one.
        plain[0].strikethrough = StrikethroughStyle{};
        plain[0].underline = UnderlineStyle{};
        auto changed = plain;
        c.change(changed[0]);
        EXPECT_EQ(text->shape_line(s, 14, plain).runs, plain);
        EXPECT_EQ(text->shape_line(s, 14, changed).runs, changed);
        // Asked again after the changed runs, to catch a cached line whose runs were overwritten
        // by the second request.
        EXPECT_EQ(text->shape_line(s, 14, plain).runs, plain);
    }
}

TEST_F(Shaping, FamiliesResolveAndUnknownOnesFail) {
    auto families = text->all_font_families();
    EXPECT_FALSE(families.empty());
    // These names must resolve even where no such font is installed, through the replacements that
    // resolve_font_family picks.
    for (auto* name : {".SystemUIFont", "SF Pro Text", "SF Mono", "Menlo", "Monaco", "Courier New"}) {
        Font f;
        f.family = name;
        EXPECT_TRUE(text->font_id(f)) << name;
    }
    Font missing;
    missing.family = "No Such Family 123";
    EXPECT_FALSE(text->font_id(missing));
    // The family itself is still unknown; one fallback that resolves is enough for an id.
    missing.fallbacks = {"Menlo"};
    EXPECT_TRUE(text->font_id(missing));
    std::vector<std::string> installed{"IBM Plex Mono", "IBM Plex Sans", "DejaVu Sans"};
    EXPECT_EQ(resolve_font_family("Menlo", installed), "IBM Plex Mono");
    EXPECT_EQ(resolve_font_family(".SystemUIFont", installed), "IBM Plex Sans");
    // The match ignores case and gives back the name as it was asked for, not as it is installed.
    EXPECT_EQ(resolve_font_family("dejavu sans", installed), "dejavu sans");
    EXPECT_EQ(resolve_font_family("Zapfino", installed), std::nullopt);
    // The bundled families' own names, when their files are missing.
    const std::vector<std::string> desktop{"DejaVu Sans", "DejaVu Sans Mono"};
    EXPECT_EQ(resolve_font_family("IBM Plex Mono", desktop), "DejaVu Sans Mono");
    EXPECT_EQ(resolve_font_family("IBM Plex Sans", desktop), "DejaVu Sans");
}

TEST_F(Shaping, WrapBoundariesFallAfterSpaces) {
    auto id = *text->font_id(font);
    float w = text->advance(id, 14, U'x');
    // Monospace: ten columns per row.
    auto rows = wrap_line(*text, font, 14, {LineFragment::of_text("aaaa bbbb cccc dddddddddddddd")}, w * 10.5f);
    std::vector<std::size_t> at;
    for (auto& r : rows) at.push_back(r.ix);
    // The first two rows end after a space, at 10 and 15. The last word is longer than a row, so
    // it is broken after ten characters, at 25.
    EXPECT_EQ(at, (std::vector<std::size_t>{10, 15, 25}));
}

TEST_F(Shaping, RegisteringAFolderAgainAddsNoFace) {
    std::size_t files = register_bundled_fonts();
    if (files == 0) GTEST_SKIP() << "the build found no bundled faces";
    auto application_faces = [] {
        // This set holds the faces added by the application, not those of the system. It can be
        // null, which counts as none.
        FcFontSet* set = FcConfigGetFonts(FcConfigGetCurrent(), FcSetApplication);
        return set ? set->nfont : 0;
    };
    int before = application_faces();
    // The result is the number of files in the folder, not of those newly added, so it stays the
    // same while the face count below does not grow.
    EXPECT_EQ(register_bundled_fonts(), files);
    EXPECT_EQ(register_font_folder(bundled_font_dir() + "/."), files);  // another spelling of the folder
    EXPECT_EQ(application_faces(), before);
}

TEST_F(Shaping, BundledFacesRegisterWhenBuilt) {
    if (register_bundled_fonts() == 0) GTEST_SKIP() << "the build found no bundled faces";
    // Made after the registration, so its family list must contain the bundled faces.
    PangoTextSystem fresh;
    auto families = fresh.all_font_families();
    EXPECT_NE(std::find(families.begin(), families.end(), "IBM Plex Mono"), families.end());
    EXPECT_NE(std::find(families.begin(), families.end(), "IBM Plex Sans"), families.end());
    EXPECT_EQ(resolve_font_family("Menlo", families), "IBM Plex Mono");
}

}  // namespace pango_text_system_test
