/*
 * Checks colour parsing, conversion between RGBA and HSLA, clamping on construction, and the
 * opacity, blend, gradient and background operations. Results are compared in two ways: packed
 * through to_u32 as 0xRRGGBBAA where the exact bytes matter, and as floats with a small tolerance
 * where divisions leave rounding errors. Hue is a fraction of a full turn, so green is 1/3 and
 * magenta 5/6. The tests share no state and can run in any order.
 */
#include "platform/color.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace color_test {

using namespace platform;

namespace {

// The hue is compared as a plain number: 0 and 1 are the same red, yet would differ here.
void expect_hsla(Hsla c, float h, float s, float l, float a) {
    EXPECT_NEAR(c.h, h, 1e-5f);
    EXPECT_NEAR(c.s, s, 1e-5f);
    EXPECT_NEAR(c.l, l, 1e-5f);
    EXPECT_NEAR(c.a, a, 1e-5f);
}

}  // namespace

TEST(HexColor, AcceptedForms) {
    struct Case {
        const char* text;
        std::uint32_t rgba;
    };
    // Short forms double each digit, so #F0f8 gives ff, 00, ff, 88. Without alpha digits the alpha
    // is ff, and white space is accepted after the last digit.
    const Case cases[] = {
        {"#f00", 0xff0000ff},       {"#F0f8", 0xff00ff88},    {"#102030", 0x102030ff},
        {"#aBcDeF80", 0xabcdef80},  {"#fff \t\n", 0xffffffff}, {"#00000000", 0x00000000},
    };
    for (const auto& c : cases) {
        auto result = parse_hex_color(c.text);
        ASSERT_TRUE(result.ok()) << c.text;
        EXPECT_EQ(result->to_u32(), c.rgba) << c.text;
    }
}

TEST(HexColor, RefusedForms) {
    // "#fff/50", "#ff 0" and "#-ff" have six, four and three characters after the #, so a check of
    // the length alone would let them through.
    for (const char* text : {"", "#", "fff", " #fff", "#ff", "#fffff", "#fffffff", "#fffffffff", "#ggg",
                             "#fff/50", "#ff 0", "#-ff"}) {
        auto result = parse_hex_color(text);
        ASSERT_FALSE(result.ok()) << text;
        EXPECT_NE(result.error().message().find("invalid hex color"), std::string::npos);
    }
}

TEST(ColorConversion, RgbaToHsla) {
    expect_hsla(parse_hex_color("#ff000080")->to_hsla(), 0.0f, 1.0f, 0.5f, 128.0f / 255.0f);
    expect_hsla(parse_hex_color("#f0f")->to_hsla(), 5.0f / 6.0f, 1.0f, 0.5f, 1.0f);
    expect_hsla(parse_hex_color("#0f0")->to_hsla(), 1.0f / 3.0f, 1.0f, 0.5f, 1.0f);
    expect_hsla(parse_hex_color("#00f")->to_hsla(), 2.0f / 3.0f, 1.0f, 0.5f, 1.0f);
    // Greys have no hue, and max - min is 0 for them: hue and saturation must come out as 0, not
    // as the NaN of 0 / 0.
    expect_hsla(parse_hex_color("#ffffff")->to_hsla(), 0.0f, 0.0f, 1.0f, 1.0f);
    expect_hsla(parse_hex_color("#000")->to_hsla(), 0.0f, 0.0f, 0.0f, 1.0f);
    // Magenta-leaning red: (g - b) negative wraps the hue into the last sector.
    Hsla c = rgba(1.0f, 0.0f, 0.5f, 1.0f).to_hsla();
    // (g - b) / (max - min) is -0.5, a sixth of that is -1/12, and one full turn added gives
    // 11/12.
    EXPECT_NEAR(c.h, 11.0f / 12.0f, 1e-5f);
}

TEST(ColorConversion, RoundTripsThroughRgba) {
    for (std::uint32_t v : {0x336699ffu, 0xabcdef80u, 0x102030ffu, 0xfe01a7ffu, 0x7f7f7fffu}) {
        Rgba back = rgba_hex(v).to_hsla().to_rgba();
        EXPECT_EQ(back.to_u32(), v);
    }
    // Hue 1 is red again, like hue 0.
    EXPECT_EQ(hsla(1.0f, 1.0f, 0.5f, 1.0f).to_rgba().to_u32(), 0xff0000ffu);
}

TEST(ColorConstruct, ClampsAndRefusesNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A hue of 1.5 is clamped to 1, not wrapped to 0.5, and NaN becomes 0.
    expect_hsla(hsla(1.5f, -1.0f, nan, 2.0f), 1.0f, 0.0f, 0.0f, 1.0f);
    Rgba r = rgba(nan, 2.0f, -3.0f, 0.5f);
    EXPECT_EQ(r, (Rgba{0.0f, 1.0f, 0.0f, 0.5f}));
}

TEST(ColorOps, Opacity) {
    Hsla c = hsla(0.2f, 0.5f, 0.5f, 0.8f);
    EXPECT_FLOAT_EQ(c.opacity(0.5f).a, 0.4f);
    // The product is clamped, not the factor: 0.8 * 2 = 1.6 ends at 1, where a factor cut to 1
    // would leave 0.8.
    EXPECT_FLOAT_EQ(c.opacity(2.0f).a, 1.0f);
    EXPECT_FLOAT_EQ(c.opacity(-1.0f).a, 0.0f);
    EXPECT_EQ(c.opacity(0.5f).h, c.h);
}

TEST(ColorOps, BlendKeepsLowerAlpha) {
    Hsla below = rgb_hex(0x000000).to_hsla().opacity(0.6f);
    Hsla above = rgb_hex(0xffffff).to_hsla().opacity(0.5f);
    Hsla mixed = below.blend(above);
    EXPECT_NEAR(mixed.l, 0.5f, 1e-5f);
    // Painting one over the other would give 0.5 + 0.6 * 0.5 = 0.8; blend keeps the 0.6 of the
    // colour below.
    EXPECT_FLOAT_EQ(mixed.a, 0.6f);
    // Transparent on top changes nothing; opaque on top covers.
    EXPECT_EQ(below.blend(transparent_white()), below);
    Hsla red = rgb_hex(0xff0000).to_hsla();
    EXPECT_EQ(below.blend(red), red);
}

TEST(Gradient, InterpolatesInSrgb) {
    LinearGradient g = linear_gradient(90.0f, {black(), 0.2f}, {white(), 0.8f});
    EXPECT_EQ(g.color_at(0.0f).to_u32(), 0x000000ffu);
    EXPECT_EQ(g.color_at(0.2f).to_u32(), 0x000000ffu);
    // Halfway between the stops: (0.5 - 0.2) / (0.8 - 0.2) = 0.5. Outside them the nearer stop's
    // colour holds.
    EXPECT_NEAR(g.color_at(0.5f).r, 0.5f, 1e-5f);
    EXPECT_EQ(g.color_at(1.0f).to_u32(), 0xffffffffu);
    // Stops in the wrong order or on one spot: a hard edge, never a division by zero.
    LinearGradient edge = linear_gradient(0.0f, {black(), 0.5f}, {white(), 0.5f});
    EXPECT_EQ(edge.color_at(0.49f).to_u32(), 0x000000ffu);
    EXPECT_EQ(edge.color_at(0.51f).to_u32(), 0xffffffffu);
    // A second stop before the first moves up to it, as in CSS.
    LinearGradient reversed = linear_gradient(0.0f, {black(), 0.9f}, {white(), 0.1f});
    // Both stops now sit at 0.9. Had they been sorted instead, 0.5 would be a mid grey.
    EXPECT_EQ(reversed.color_at(0.5f).to_u32(), 0x000000ffu);
    EXPECT_EQ(reversed.color_at(0.95f).to_u32(), 0xffffffffu);
}

TEST(BackgroundValue, SolidAndGradient) {
    Background solid(hsla(0.5f, 1.0f, 0.5f, 1.0f));
    EXPECT_TRUE(solid.is_solid());
    ASSERT_TRUE(solid.solid().has_value());
    EXPECT_FALSE(solid.gradient().has_value());
    EXPECT_FLOAT_EQ(solid.opacity(0.25f).solid()->a, 0.25f);

    Background grad(linear_gradient(135.0f, {black(), 0.0f}, {white(), 1.0f}));
    EXPECT_TRUE(grad.is_gradient());
    EXPECT_FALSE(grad.solid().has_value());
    Background faded = grad.opacity(0.0f);
    // Opacity reaches the gradient's stops and returns a new value, so grad itself stays visible.
    EXPECT_TRUE(faded.is_transparent());
    EXPECT_FALSE(grad.is_transparent());
    EXPECT_NE(solid, grad);
    EXPECT_EQ(grad, Background(*grad.gradient()));
    EXPECT_TRUE(Background().is_transparent());
}

}  // namespace color_test
