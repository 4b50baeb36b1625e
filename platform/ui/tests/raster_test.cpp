// Scenes rasterised with cairo, checked at known pixels.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/pango_text_system.hpp"
#include "platform/raster.hpp"
#include "scene_fixtures.hpp"

namespace raster_test {

using namespace platform;
using platform::test::hex;
using platform::test::quad;


// The red quad's corner has radius 12, so its arc is centred at (22, 22). Pixel (11, 11) lies
// about 15 px from that centre, inside the bounds but outside the arc, and must stay transparent.
TEST(Raster, QuadColourRoundedCornersAndBorder) {
    Scene scene;
    scene.insert(quad(bounds(10, 10, 40, 40), hex(0xff0000), 12));
    Quad bordered = quad(bounds(60, 10, 30, 30), hex(0x00ff00));
    bordered.border_color = hex(0x0000ff);
    // The border is drawn inside the bounds: 4 px from y = 10 colour rows 10 to 13, so row 11 is
    // blue and row 30 shows the background. At (61, 30), one pixel in from the left edge, a border
    // of equal widths would show up.
    bordered.border_widths = {4, 0, 0, 0};  // top edge only
    scene.insert(bordered);
    // No text system is passed, as the scene holds no text. The values read back below pack red in
    // the top byte and alpha in the lowest, so 0xff0000ff is opaque red.
    auto img = rasterize_scene(scene, {100, 60}, nullptr);
    EXPECT_EQ(img.rgba(30, 30), 0xff0000ffu);
    EXPECT_EQ(img.alpha(11, 11), 0) << "the rounded corner stays transparent";
    EXPECT_EQ(img.alpha(5, 5), 0);
    EXPECT_EQ(img.rgba(75, 11), 0x0000ffffu) << "top border";
    EXPECT_EQ(img.rgba(75, 30), 0x00ff00ffu) << "inside the border";
    EXPECT_EQ(img.rgba(61, 30), 0x00ff00ffu) << "no left border";
}

TEST(Raster, GradientClipOpacityAndScale) {
    Scene scene;
    Quad g;
    g.bounds = bounds(0, 0, 100, 10);
    g.background = linear_gradient(90, {hex(0x000000), 0}, {hex(0xffffff), 1});  // left to right
    scene.insert(g);
    // The mask applies to what is inserted before the matching pop. It cuts the 100 wide quad at x
    // = 50, which is device pixel 100 at scale 2, so 60 is painted and 140, still within the quad
    // itself, is not.
    scene.push_mask(bounds(0, 20, 50, 20));
    scene.insert(quad(bounds(0, 20, 100, 20), hex(0x0000ff)));
    scene.pop_mask();
    // Half of 255 is 127.5, hence the expected 128 with a tolerance of 2 for rounding.
    scene.push_opacity(0.5f);
    scene.insert(quad(bounds(0, 45, 10, 10), hex(0xff0000)));
    scene.pop_opacity();
    RasterOptions o;
    // Scene coordinates and the size passed in stay logical, while the image has twice as many
    // pixels each way. The pixel positions checked below are therefore doubled: the half opaque
    // quad at y = 45 to 55 covers rows 90 to 109.
    o.scale_factor = 2;
    auto img = rasterize_scene(scene, {100, 60}, nullptr, o);
    ASSERT_EQ(img.width, 200);
    // The shift leaves the red byte, which is enough to judge brightness because a grey has equal
    // channels.
    EXPECT_LT(img.rgba(4, 10) >> 24, 0x20u) << "dark at the left";
    EXPECT_GT(img.rgba(195, 10) >> 24, 0xe0u) << "light at the right";
    EXPECT_EQ(img.rgba(60, 60), 0x0000ffffu) << "inside the clip";
    EXPECT_EQ(img.alpha(140, 60), 0) << "clipped away";
    EXPECT_NEAR(img.alpha(10, 100), 128, 2) << "half opaque";
}

TEST(Raster, ShadowFadesOutwardsAndSvgIsTinted) {
    Scene scene;
    // The casting box spans 20 to 40 on both axes. Pixels 41 and 45 are just past its right edge,
    // where the shadow must weaken with distance, and 55 is beyond the reach of a blur radius of
    // 8.
    Shadow s;
    s.bounds = bounds(20, 20, 20, 20);
    s.color = hex(0x000000);
    s.blur_radius = 8;
    scene.insert(s);
    SvgPrimitive icon;
    icon.bounds = bounds(60, 20, 20, 20);
    // The fill differs from the tint on purpose: if the icon's own colour were kept, the check at
    // its centre (70, 30) would fail.
    icon.data = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="10" height="10" fill="#123456"/></svg>)";
    icon.tint = hex(0xff8000);
    scene.insert(icon);
    auto img = rasterize_scene(scene, {100, 60}, nullptr);
    EXPECT_EQ(img.alpha(30, 30), 0) << "nothing under the casting box";
    EXPECT_GT(img.alpha(41, 30), img.alpha(45, 30)) << "fades away from the box";
    EXPECT_EQ(img.alpha(55, 30), 0);
    EXPECT_EQ(img.rgba(70, 30), 0xff8000ffu) << "the icon takes the tint";
}

TEST(Raster, PathsAndImagesFromRegularFilesOnly) {
    auto dir = std::filesystem::temp_directory_path() / "quorvel-raster-test";
    std::filesystem::create_directories(dir);
    Scene source;
    source.insert(quad(bounds(0, 0, 4, 4), hex(0x00ff00)));
    // The rasteriser makes its own input image, so no binary fixture is needed. The assertion
    // stops the test here if the file can't be written, since the later pixel checks would then
    // mean nothing.
    ASSERT_TRUE(write_png(rasterize_scene(source, {4, 4}, nullptr), (dir / "green.png").string()));

    Scene scene;
    // The slanted side is the line x + y = 20: (3, 3) sums to 6 and is inside, (18, 18) sums to 36
    // and is outside.
    scene.insert(PathBuilder().move_to({0, 0}).line_to({20, 0}).line_to({0, 20}).close().fill(hex(0xff0000)));
    ImagePrimitive image;
    image.bounds = bounds(30, 0, 20, 20);
    image.source = (dir / "green.png").string();
    scene.insert(image);
    ImagePrimitive not_a_file = image;
    not_a_file.bounds = bounds(60, 0, 20, 20);
    not_a_file.source = dir.string();
    scene.insert(not_a_file);
    auto img = rasterize_scene(scene, {100, 20}, nullptr);
    EXPECT_EQ(img.rgba(3, 3), 0xff0000ffu);
    EXPECT_EQ(img.alpha(18, 18), 0) << "outside the triangle";
    EXPECT_EQ(img.rgba(40, 10), 0x00ff00ffu) << "the image, scaled up";
    EXPECT_EQ(img.alpha(70, 10), 0) << "a folder is not decoded";
    std::filesystem::remove_all(dir);
}

TEST(Raster, ImagesCompiledIntoTheProgramAreDecodedFromTheirBytes) {
    auto dir = std::filesystem::temp_directory_path() / "quorvel-raster-embedded-test";
    std::filesystem::create_directories(dir);
    Scene source;
    source.insert(quad(bounds(0, 0, 4, 4), hex(0x0000ff)));
    ASSERT_TRUE(write_png(rasterize_scene(source, {4, 4}, nullptr), (dir / "blue.png").string()));
    static std::string bytes;  // the assets keep a view of it
    {
        // The inner scope closes the stream before the folder is removed. Binary mode keeps the
        // PNG bytes unaltered.
        std::ifstream in(dir / "blue.png", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::remove_all(dir);  // no file is left to find
    // Static for the same reason as the bytes above: the assets refer to this storage without
    // owning it.
    static const std::string garbage = "not an image";
    auto assets = std::make_shared<EmbeddedAssets>();
    assets->add("images/blue.png", bytes);
    assets->add("images/broken.png", garbage);

    Scene scene;
    ImagePrimitive image;
    image.bounds = bounds(0, 0, 20, 20);
    // The source is the name the bytes were added under, not a path on disk.
    image.source = "images/blue.png";
    scene.insert(image);
    image.bounds = bounds(30, 0, 20, 20);
    image.source = "images/broken.png";
    scene.insert(image);
    RasterOptions o;
    o.embedded_assets = assets;
    auto img = rasterize_scene(scene, {60, 20}, nullptr, o);
    EXPECT_EQ(img.rgba(10, 10), 0x0000ffffu) << "the embedded image, scaled up";
    EXPECT_EQ(img.alpha(40, 10), 0) << "bytes that are no image draw nothing";
}

TEST(Raster, TextInkInsideTheGlyphBoxes) {
    auto text = make_pango_text_system();
    TextRun run;
    run.len = 5;
    run.font.family = ".SystemUIFont";
    run.color = hex(0x000000);
    run.underline = UnderlineStyle{1, hex(0xff0000), false};
    auto line = text->shape_line("Hello", 20, {run});
    Scene scene;
    line.paint({10, 10}, 30, scene);
    RasterOptions o;
    // An opaque background matters for the count below: an untouched transparent pixel would have
    // a red byte of 0 and pass for dark ink.
    o.clear_color = white();
    auto img = rasterize_scene(scene, {120, 50}, text.get(), o);
    // Ink in the box of "H" (between its x and the next glyph's, above the baseline).
    int dark = 0;
    // Glyph positions are relative to the start of the line, which is painted at x = 10.
    int x0 = 10 + static_cast<int>(line.glyphs[0].x), x1 = 10 + static_cast<int>(line.glyphs[1].x);
    for (int y = 12; y < 38; ++y)
        for (int x = x0; x < x1; ++x) dark += (img.rgba(x, y) >> 24) < 0x80;
    // The red underline has a full red byte, so it never counts as dark. The threshold is loose
    // because the shape of the "H" depends on the installed fonts.
    EXPECT_GT(dark, 20);
    for (int y = 0; y < 50; ++y) EXPECT_EQ(img.rgba(5, y), 0xffffffffu) << "no ink left of the text";
    bool red = false;
    // The underline's row depends on the font's metrics, so a pure red pixel in any row of the
    // lower part is accepted.
    for (int y = 25; y < 50; ++y) red = red || img.rgba(20, y) == 0xff0000ffu;
    EXPECT_TRUE(red) << "the underline";
}

}  // namespace raster_test
