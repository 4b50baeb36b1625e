/*
 * Exercises the colour side of the theme code: reading colour names, hex values and linear
 * gradients from text, looking up steps in the built-in palette, reading a palette file and mixing
 * through Oklab. Most tests walk a table that pairs an input with an expected value or an error
 * message, so the wording of errors is held fixed too. Colours that come out of a conversion are
 * mostly compared with a small tolerance, using two reference colours shared between the tests.
 */
#include "component/theme/color.hpp"
#include "component/theme/color_scales.hpp"
#include "component/theme/oklab.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace theme_color_value_test {

using platform::Hsla;
using namespace theme;

namespace {

const Hsla kRed500 = platform::hsla(0.0f, 0.842f, 0.602f, 1.0f);
// Hue is a fraction of a full turn, so 217.2 degrees becomes about 0.603.
const Hsla kBlue500 = platform::hsla(217.2f / 360.0f, 0.912f, 0.598f, 1.0f);

// Channels are compared one by one and hue does not wrap around: 0 and 1 would count as different
// although both are the same red.
void expect_near(Hsla got, Hsla want, const std::string& what) {
    EXPECT_NEAR(got.h, want.h, 1e-4f) << what;
    EXPECT_NEAR(got.s, want.s, 1e-4f) << what;
    EXPECT_NEAR(got.l, want.l, 1e-4f) << what;
    EXPECT_NEAR(got.a, want.a, 1e-4f) << what;
}

}  // namespace

// The form is a name, an optional step after a dash and an optional opacity in percent after a
// slash. Case does not matter. A step that is absent, unknown or unreadable gives 500. For the
// opacity, 50 becomes 0.5, negative values clamp to 0, values above 100 and non-finite ones are
// errors, and text that is no number is ignored. An empty name is reported before a bad opacity,
// as "/nan" shows. Only hex values tolerate a trailing space.
TEST(ColorValue, Table) {
    struct Case {
        const char* text;
        std::optional<Hsla> color;  // empty: `error` expected
        const char* error = "";
    };
    const Hsla black = platform::black(), white = platform::white();
    const Case cases[] = {
        {"red", kRed500},
        {"Red-500", kRed500},
        {"RED-500", kRed500},
        {"red/50", kRed500.opacity(0.5f)},
        {"black/50", black.opacity(0.5f)},
        {"white-900", white},
        {"red-550", kRed500},
        {"red-abc", kRed500},
        {"red-+500", kRed500},
        {"red-500/50%", kRed500},  // the opacity does not read: ignored
        {"red-500/100", kRed500},
        {"red-500/-20", kRed500.opacity(0.0f)},
        {"red-500/0", kRed500.opacity(0.0f)},
        {"blue-500/2.5e1", kBlue500.opacity(0.25f)},
        {"blue", kBlue500},
        {"neutral-500", platform::hsla(0.0f, 0.0f, 0.451f, 1.0f)},
        {"#ff000080", platform::hsla(0.0f, 1.0f, 0.5f, 128.0f / 255.0f)},
        {"#f0f", platform::hsla(5.0f / 6.0f, 1.0f, 0.5f, 1.0f)},
        {"#fff ", white},
        {"red-500/100.5", std::nullopt, "Invalid color opacity"},
        {"red/nan", std::nullopt, "Invalid color opacity"},
        {"red/inf", std::nullopt, "Invalid color opacity"},
        {"red/-inf", std::nullopt, "Invalid color opacity"},
        {"slate-500", std::nullopt, "Invalid color name"},
        {"zinc", std::nullopt, "Invalid color name"},
        {"stone-200", std::nullopt, "Invalid color name"},
        {"210 40% 98%", std::nullopt, "Invalid color name"},
        {"transparent", std::nullopt, "Invalid color name"},
        {"currentColor", std::nullopt, "Invalid color name"},
        {" #fff", std::nullopt, "Invalid color name"},
        {" red", std::nullopt, "Invalid color name"},
        {"red ", std::nullopt, "Invalid color name"},
        {"", std::nullopt, "Empty color name"},
        {"-500", std::nullopt, "Empty color name"},
        {"/50", std::nullopt, "Empty color name"},
        {"/nan", std::nullopt, "Empty color name"},
    };
    for (const Case& c : cases) {
        auto got = try_parse_color(c.text);
        if (c.color) {
            // The streamed message is evaluated only when the assertion fails, so error() is not
            // called on a successful result.
            ASSERT_TRUE(got.ok()) << c.text << ": " << got.error().message();
            expect_near(*got, *c.color, c.text);
        } else {
            ASSERT_FALSE(got.ok()) << c.text;
            EXPECT_EQ(got.error().message(), c.error) << c.text;
        }
    }
}

// Text starting with a hash goes to the hex reader whole. An opacity suffix is therefore not split
// off, and "#fff/50" fails with that reader's own message.
TEST(ColorValue, HexErrorsComeFromTheHexReader) {
    for (const char* text : {"#fff/50", "#ff", "#ggg"}) {
        auto got = try_parse_color(text);
        ASSERT_FALSE(got.ok()) << text;
        EXPECT_EQ(got.error().message(), platform::parse_hex_color(text).error().message());
    }
}

TEST(LinearGradient, Accepted) {
    auto g = parse_linear_gradient("linear-gradient(#000, #fff)");
    ASSERT_TRUE(g.ok()) << g.error().message();
    // Without an angle the gradient runs from top to bottom, and stops without positions sit at
    // the two ends.
    EXPECT_FLOAT_EQ(g->angle, 180.0f);
    EXPECT_EQ(g->from.color, platform::black());
    EXPECT_FLOAT_EQ(g->from.percentage, 0.0f);
    EXPECT_EQ(g->to.color, platform::white());
    EXPECT_FLOAT_EQ(g->to.percentage, 1.0f);

    // Keywords are read in either case, and blanks around the whole value are skipped.
    g = parse_linear_gradient("  LINEAR-GRADIENT(To Right, red-500 20%, blue-500 80%) ");
    ASSERT_TRUE(g.ok()) << g.error().message();
    EXPECT_FLOAT_EQ(g->angle, 90.0f);
    expect_near(g->from.color, kRed500, "from");
    EXPECT_FLOAT_EQ(g->from.percentage, 0.2f);
    expect_near(g->to.color, kBlue500, "to");
    EXPECT_FLOAT_EQ(g->to.percentage, 0.8f);

    // Commas inside parentheses do not split; positions clamp to 0..1.
    g = parse_linear_gradient("linear-gradient(45deg, red 150%, blue -10%)");
    ASSERT_TRUE(g.ok());
    // Clamping does not reorder the stops: 150% becomes 1 and -10% becomes 0, so the first stop
    // ends up behind the second.
    EXPECT_FLOAT_EQ(g->from.percentage, 1.0f);
    EXPECT_FLOAT_EQ(g->to.percentage, 0.0f);
}

// Angles are brought into the range from 0 up to but not including 360: -90 becomes 270 and 450
// becomes 90. The two words of a corner may come in either order, and naming the same side twice
// is accepted.
TEST(LinearGradient, Angles) {
    struct Case {
        const char* angle;
        float degrees;
    };
    const Case cases[] = {
        {"to top", 0},          {"to right", 90},       {"to bottom", 180},     {"to left", 270},
        {"to top right", 45},   {"to right top", 45},   {"to bottom right", 135}, {"to bottom left", 225},
        {"to left top", 315},   {"to top left", 315},   {"to top  top", 0},     {"-90deg", 270},
        {"450deg", 90},         {"0deg", 0},            {"135 DEG", 135},       {"-360deg", 0},
    };
    for (const Case& c : cases) {
        auto g = parse_linear_gradient(std::string("linear-gradient(") + c.angle + ", #000, #fff)");
        ASSERT_TRUE(g.ok()) << c.angle << ": " << g.error().message();
        EXPECT_FLOAT_EQ(g->angle, c.degrees) << c.angle;
        // Reducing -360 can yield negative zero, which the comparison above treats as equal to 0,
        // so the sign is checked separately.
        EXPECT_FALSE(std::signbit(g->angle)) << c.angle;
    }
}

// The number of comma-separated parts picks the error. With three parts the first is taken as the
// angle, so three colours complain about "#000" as an angle, while one or four parts miss the
// two-stop form. Only the last word of a stop is its position: "red 50% 20%" leaves "red 50%",
// which is no colour name. Directions are quoted in lower case with single spaces.
TEST(LinearGradient, Refused) {
    const std::string two_stops =
        "Expected linear-gradient with two color stops, e.g. linear-gradient(135deg, #000, #fff)";
    struct Case {
        const char* text;
        std::string error;
    };
    const Case cases[] = {
        {"", "Unsupported background value"},
        {"   ", "Unsupported background value"},
        {"radial-gradient(#000, #fff)", "Unsupported background value"},
        {"linear-gradient(#000, #fff", "Unsupported background value"},
        {"linear-gradient(#000)", two_stops},
        {"linear-gradient(90deg, #000, #fff, #eee)", two_stops},
        {"linear-gradient(#000, #fff, #eee)", "Unsupported linear-gradient angle: #000"},
        {"linear-gradient(0.5turn, #000, #fff)", "Unsupported linear-gradient angle: 0.5turn"},
        {"linear-gradient(90, #000, #fff)", "Unsupported linear-gradient angle: 90"},
        {"linear-gradient(to top bottom, #000, #fff)", "Unsupported linear-gradient direction: top bottom"},
        {"linear-gradient(to Top Left Right, #000, #fff)", "Unsupported linear-gradient direction: top left right"},
        {"linear-gradient(to middle, #000, #fff)", "Unsupported linear-gradient direction: middle"},
        {"linear-gradient(#000, 50%)", "Expected color in linear-gradient color stop"},
        {"linear-gradient(#000, red 50% 20%)", "Invalid color name"},
        {"linear-gradient(#000, slate-500)", "Invalid color name"},
    };
    for (const Case& c : cases) {
        auto g = parse_linear_gradient(c.text);
        ASSERT_FALSE(g.ok()) << c.text;
        EXPECT_EQ(g.error().message(), c.error) << c.text;
    }
}

// "inf" and "nan" are spellings that common float readers accept, so they are tested next to plain
// garbage; they must fail with the same error, both as angles and as positions.
TEST(LinearGradient, NonFiniteNumbersRefused) {
    for (const char* text : {"linear-gradient(infdeg, #000, #fff)", "linear-gradient(nandeg, #000, #fff)",
                             "linear-gradient(#000 nan%, #fff)", "linear-gradient(#000, #fff inf%)",
                             "linear-gradient(xdeg, #000, #fff)", "linear-gradient(#000 x%, #fff)"}) {
        auto g = parse_linear_gradient(text);
        ASSERT_FALSE(g.ok()) << text;
        EXPECT_NE(g.error().message().find("invalid number"), std::string::npos) << text;
    }
}

TEST(Palette, Lookups) {
    const TintraColors& p = default_colors();
    EXPECT_EQ(&p, &default_colors());  // built once
    expect_near(p.slate.at(50).hsla, platform::hsla(210.0f / 360.0f, 0.4f, 0.98f, 1.0f), "slate 50");
    expect_near(p.slate.at(950).hsla, platform::hsla(222.2f / 360.0f, 0.84f, 0.049f, 1.0f), "slate 950");
    expect_near(p.black.hsla, platform::black(), "black");
    expect_near(p.white.hsla, platform::white(), "white");
    // Black has no steps, so its scale is 0.
    EXPECT_EQ(p.black.scale, 0u);
    for (const ColorScale* family : {&p.slate, &p.gray, &p.zinc, &p.neutral, &p.stone, &p.red, &p.orange, &p.amber,
                                     &p.yellow, &p.lime, &p.green, &p.emerald, &p.teal, &p.cyan, &p.sky, &p.blue,
                                     &p.indigo, &p.violet, &p.purple, &p.fuchsia, &p.pink, &p.rose}) {
        ASSERT_EQ(family->size(), 11u);
        // Lightest at 50, darkest at 950.
        float previous = 2.0f;
        // Together with the size check this proves that a family holds exactly these eleven steps.
        // The starting value of 2 lies above any lightness, so the first comparison passes, and
        // from there each step must be strictly darker than the one before.
        for (std::uint64_t step : {50, 100, 200, 300, 400, 500, 600, 700, 800, 900, 950}) {
            ASSERT_TRUE(family->contains(step));
            EXPECT_LT(family->at(step).hsla.l, previous);
            previous = family->at(step).hsla.l;
        }
    }
    expect_near(scale(ColorName::blue, 500), kBlue500, "blue");
    expect_near(scale(ColorName::blue, 123), kBlue500, "missing step falls back to 500");
    expect_near(scale(ColorName::white, 900), platform::white(), "white ignores the step");
    EXPECT_EQ(scale(ColorName::gray, 200), p.gray.at(200).hsla);
}

TEST(Palette, ColorNames) {
    EXPECT_EQ(*color_name_try_from("FuChSiA"), ColorName::fuchsia);
    EXPECT_EQ(color_name_str(ColorName::rose), "rose");
    // The palette has a slate family, but slate is not among the names that can be written in a
    // theme, which is also why "slate-500" is refused in the table of colour values.
    EXPECT_EQ(color_name_try_from("slate").error().message(), "Invalid color name");
}

TEST(Palette, FileFormat) {
    auto entry = [](const char* c) { return std::string("{\"hslChannel\": \"") + c + "\"}"; };
    // An entry may be an object or a two-element array of step and colour. Step 500 appears twice
    // on purpose, first with 50% and then with 40% lightness.
    auto family = std::string("[") + "{\"scale\": 500, \"hsla\": \"0 0% 50%\"}," +
                  "{\"scale\": 500, \"hsla\": \"0 0% 40%\"}, [600, \"0 0% 30%\"]]";
    // Builds a complete file in which all the families share the same entries, so a test can vary
    // `black` alone. `extra` is pasted in after `white` and has to bring its own leading comma.
    auto palette = [&](const std::string& black, const std::string& extra) {
        std::string text = "{\"black\": " + black + ", \"white\": " + entry("0 0% 100%") + extra;
        for (const char* f : {"slate", "gray", "zinc", "neutral", "stone", "red", "orange", "amber", "yellow", "lime",
                              "green", "emerald", "teal", "cyan", "sky", "blue", "indigo", "violet", "purple",
                              "fuchsia", "pink", "rose"})
            text += std::string(", \"") + f + "\": " + family;
        return text + "}";
    };
    // A key that is not part of the palette is skipped without an error.
    auto ok = parse_palette(palette(entry("0 0% 0%"), ", \"transparent\": \"transparent\""));
    ASSERT_TRUE(ok.ok()) << ok.error().message();
    EXPECT_NEAR(ok->red.at(500).hsla.l, 0.4f, 1e-6f);  // a repeated step replaces the earlier entry
    EXPECT_NEAR(ok->red.at(600).hsla.l, 0.3f, 1e-6f);
    // Repeated percent signs after a number are all dropped, so "98%%" reads as 0.98.
    EXPECT_NEAR(parse_palette(palette(entry("0 0% 98%%"), ""))->black.hsla.l, 0.98f, 1e-6f);

    struct Bad {
        std::string black;
        const char* error;
    };
    // "hsla" and "hslChannel" are two spellings of one field. Giving both is therefore a
    // duplicate, and errors name the field `hsla` whichever spelling was used.
    const Bad bad[] = {
        {entry("0 0%"), "expected hslChannel has 3 parts, e.g: '210 40% 98%'"},
        {entry("0 0% 0% 1"), "expected hslChannel has 3 parts, e.g: '210 40% 98%'"},
        {entry("0 x% 0%"), "failed to parse number"},
        {entry("0 nan% 0%"), "failed to parse number"},
        {"{\"hsla\": 5}", "invalid type: integer `5`, expected a string"},
        {"{\"hsla\": \"0 0% 0%\", \"hslChannel\": \"0 0% 0%\"}", "duplicate field `hsla`"},
        {"{\"scale\": 1}", "missing field `hsla`"},
    };
    for (const Bad& b : bad) {
        auto got = parse_palette(palette(b.black, ""));
        ASSERT_FALSE(got.ok()) << b.black;
        // Looks for the text anywhere in the message, which leaves room for context around it.
        EXPECT_NE(got.error().message().find(b.error), std::string::npos) << got.error().message();
    }
    // The colour families are absent as well, yet the error names `white`.
    auto missing = parse_palette("{\"black\": " + entry("0 0% 0%") + "}");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().message().find("missing field `white`"), std::string::npos);
}

TEST(Oklab, RoundTripAndMix) {
    for (std::uint32_t v : {0x336699u, 0xff0000u, 0x00ff00u, 0x0000ffu, 0xffffffu, 0x000000u, 0x808080u}) {
        platform::Rgba c = platform::rgb_hex(v);
        oklab::Lab lab = oklab::rgb_to_oklab(c.r, c.g, c.b);
        // Both sides are compared as packed integers, which absorbs the small float errors of the
        // two conversions. The inputs include the primaries, black, white and a grey, where a
        // channel sits at the end of its range or all three are equal.
        EXPECT_EQ(oklab::oklab_to_rgb(lab.l, lab.a, lab.b).to_u32(), c.to_u32()) << std::hex << v;
    }
    oklab::Lab white = oklab::rgb_to_oklab(1, 1, 1);
    EXPECT_NEAR(white.l, 1.0f, 1e-3f);
    EXPECT_NEAR(white.a, 0.0f, 1e-3f);

    const Hsla a = platform::hsla(0.6f, 0.7f, 0.4f, 1.0f);
    const Hsla b = platform::hsla(0.1f, 0.5f, 0.7f, 0.5f);
    // The factor is the share of the first colour, so 1 gives `a` and 0 gives `b`; values outside
    // that range act like the nearer end.
    expect_near(mix_oklab(a, b, 1.0f), a, "factor 1");
    expect_near(mix_oklab(a, b, 0.0f), b, "factor 0");
    EXPECT_EQ(mix_oklab(a, b, 2.0f), mix_oklab(a, b, 1.0f));
    EXPECT_EQ(mix_oklab(a, b, -1.0f), mix_oklab(a, b, 0.0f));
    // With both alphas at zero there is nothing to weight the colours by. The result must be exact
    // zeros, and a NaN from a division by zero would fail this comparison.
    EXPECT_EQ(mix_oklab(platform::transparent_white(), platform::transparent_black(), 0.5f), (Hsla{0, 0, 0, 0}));
    // A transparent partner only thins the alpha.
    Hsla half = mix_oklab(a, platform::transparent_black(), 0.5f);
    // Black's own colour has no weight at zero alpha: hue, saturation and lightness stay those of
    // `a`, and only the alpha drops from 1 to 0.5.
    expect_near(half, a.opacity(0.5f), "half with transparent");
}

}  // namespace theme_color_value_test
