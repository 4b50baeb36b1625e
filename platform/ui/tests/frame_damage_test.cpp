// A frame repainted only where the scene changed must show exactly the
// pixels of a full repaint of the new scene.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>

#include "platform/frame_damage.hpp"
#include "platform/pango_text_system.hpp"
#include "platform/raster.hpp"
#include "scene_fixtures.hpp"

namespace frame_damage_test {

using namespace platform;
using platform::test::hex;
using platform::test::quad;

namespace {

// What the test scene shows: an editor-like window with text, a cursor, a
// panel with a shadow and border, an icon, a path and a translucent overlay,
// all on a square background on a pane with rounded corners.
struct Model {
    std::vector<std::string> lines;
    float scroll = 0;
    Point cursor{60.3f, 40};
    Hsla panel = hex(0xeeeeff);
    float shadow_blur = 6;
    float overlay_opacity = 0.6f;
    Bounds text_mask = bounds(0, 20, 300, 160);
    float icon_rotation = 0;
    Point path_at{220, 30};
    bool overlay_on_top = true;  // the overlay after the panel, else before it
    bool badge = false;          // an extra quad over the text
    bool wavy = true;
};

Model initial_model() {
    Model m;
    for (int i = 0; i < 14; ++i) m.lines.push_back(fmt::format("line {:02} with ünïcödé, *bold* and /italic/", i));
    return m;
}

Scene build(const Model& m, TextSystem& text) {
    Scene s;
    s.insert(quad(bounds(0, 0, 320, 200), hex(0xffffff)));
    // A pane with a rounded frame behind everything, as an editor sits in:
    // what changes inside it lies between its curved corners.
    Quad pane = quad(bounds(1.5f, 17.25f, 316.3f, 181.5f), hex(0xf4f4f8), 9.5f);
    pane.border_color = hex(0x8899aa);
    pane.border_widths = {1.5f, 0.5f, 2.25f, 1};
    s.insert(pane);
    // The editor's own square background on the pane, a little smaller than
    // the text's mask: repainting the text reaches a few pixels past it.
    s.insert(quad(bounds(6.5f, 24.5f, 290, 150), hex(0xfcfcfe)));
    Shadow sh;
    sh.bounds = bounds(200, 110, 90, 60);
    sh.corner_radii = Corners<float>::all(6);
    sh.color = hex(0x000000).opacity(0.4f);
    sh.blur_radius = m.shadow_blur;
    sh.offset = {2, 3};
    auto overlay = [&] {
        s.push_opacity(m.overlay_opacity);
        Quad g = quad(bounds(150.5f, 90.25f, 100, 50), hex(0x000000), 4);
        g.background = linear_gradient(90, {hex(0x2244ff), 0}, {hex(0xff4422), 1});
        s.insert(g);
        s.pop_opacity();
    };
    if (!m.overlay_on_top) overlay();
    s.insert(sh);
    Quad panel = quad(bounds(200, 110, 90, 60), m.panel, 6);
    panel.border_color = hex(0x3355aa);
    panel.border_widths = Edges<float>::all(1.5f);
    s.insert(panel);
    if (m.overlay_on_top) overlay();

    s.push_mask(m.text_mask);
    for (std::size_t i = 0; i < m.lines.size(); ++i) {
        const std::string& line = m.lines[i];
        TextRun plain, link;
        plain.font.family = "SF Mono";
        plain.len = std::min<std::size_t>(line.size(), 12);
        link.font.family = "SF Mono";
        link.font.style = FontStyle::italic;
        link.color = hex(0x2563eb);
        link.len = line.size() - plain.len;
        link.underline = UnderlineStyle{1, std::nullopt, m.wavy && i % 3 == 0};
        auto shaped = text.shape_line(line, 11, {plain, link});
        shaped.paint({4, 22 + static_cast<float>(i) * 12.5f - m.scroll}, 12.5f, s);
    }
    s.pop_mask();
    s.insert(quad(bounds(m.cursor.x, m.cursor.y, 1.5f, 12.5f), hex(0x111111)));
    if (m.badge) s.insert(quad(bounds(100, 60, 30, 14), hex(0xffcc00), 7));

    SvgPrimitive icon;
    icon.bounds = bounds(290, 4, 16, 16);
    icon.data = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><path d="M1 1 L9 5 L1 9 Z" fill="#000"/></svg>)";
    icon.tint = hex(0x884400);
    icon.rotation_degrees = m.icon_rotation;
    s.insert(icon);
    s.insert(PathBuilder()
                 .move_to(m.path_at)
                 .line_to({m.path_at.x + 30, m.path_at.y + 25})
                 .line_to({m.path_at.x + 5, m.path_at.y + 40})
                 .stroke(hex(0x008800), 2.5f));
    return s;
}

struct Change {
    const char* name;
    std::function<void(Model&)> apply;
    bool partial;  // the repaint should stay well inside the window
    bool keeps_icon = false;  // the icon above the text is left as it was
};

const std::vector<Change>& changes() {
    static const std::vector<Change> table{
        {"nothing", [](Model&) {}, true},
        {"one line typed into", [](Model& m) { m.lines[3] += "x"; }, true},
        {"cursor moved", [](Model& m) { m.cursor = {71.7f, 52.5f}; }, true},
        {"cursor moved into a rounded corner", [](Model& m) { m.cursor = {3.6f, 186.2f}; }, true},
        {"scrolled by one line", [](Model& m) { m.scroll = 12.5f; }, false, true},
        {"scrolled by a fraction", [](Model& m) { m.scroll = 3.3f; }, false, true},
        {"line removed", [](Model& m) { m.lines.erase(m.lines.begin() + 5); }, false, true},
        {"badge added over the text", [](Model& m) { m.badge = true; }, true},
        {"overlay moved under the panel", [](Model& m) { m.overlay_on_top = false; }, true},
        {"panel colour under the overlay", [](Model& m) { m.panel = hex(0xffeeee); }, true},
        {"shadow blur grown", [](Model& m) { m.shadow_blur = 14; }, true},
        {"overlay opacity", [](Model& m) { m.overlay_opacity = 0.3f; }, true},
        {"text mask shrunk", [](Model& m) { m.text_mask = bounds(0, 20, 300, 90.5f); }, false},
        {"icon rotated", [](Model& m) { m.icon_rotation = 45; }, true},
        {"path moved", [](Model& m) { m.path_at = {228.6f, 33.2f}; }, true},
        {"underline no longer wavy", [](Model& m) { m.wavy = false; }, false},
    };
    return table;
}

class FrameDamageTest : public ::testing::TestWithParam<float> {
protected:
    static void SetUpTestSuite() { register_bundled_fonts(); }
};

TEST_P(FrameDamageTest, DamagedRepaintEqualsFullRepaint) {
    const float scale = GetParam();
    auto text = make_pango_text_system();
    RasterOptions options;
    options.scale_factor = scale;
    options.clear_color = hex(0xfafafa);
    const Size size{320, 200};
    const Model before = initial_model();
    for (const auto& change : changes()) {
        SCOPED_TRACE(change.name);
        Model after = before;
        change.apply(after);
        FrameRaster frame(text.get(), options);
        EXPECT_TRUE(frame.paint(build(before, *text), size).full);
        Scene next = build(after, *text);
        FrameDamage damage = frame.paint(next, size);
        if (std::string_view(change.name) == "nothing") EXPECT_TRUE(damage.rects.empty());
        else EXPECT_FALSE(damage.rects.empty());
        long long painted = 0;
        for (auto& r : damage.rects) painted += r.area();
        if (change.partial) EXPECT_LT(painted * 2, static_cast<long long>(frame.width()) * frame.height());
        const PixelRect icon_middle{static_cast<int>(296 * scale), static_cast<int>(10 * scale), 4, 4};
        if (change.keeps_icon)
            for (auto& r : damage.rects) EXPECT_FALSE(r.intersects(icon_middle));

        RasterImage got = frame.image();
        RasterImage want = rasterize_scene(next, size, text.get(), options);
        ASSERT_EQ(got.width, want.width);
        ASSERT_EQ(got.height, want.height);
        int differing = 0, first_x = -1, first_y = -1;
        for (int y = 0; y < want.height; ++y)
            for (int x = 0; x < want.width; ++x)
                if (got.pixel(x, y) != want.pixel(x, y) && differing++ == 0) first_x = x, first_y = y;
        EXPECT_EQ(differing, 0) << "first at (" << first_x << ", " << first_y << ")";
    }
}

// The same items recorded afresh: another revision, so a painter compares it whole.
Scene recorded_afresh(const Scene& scene) {
    Scene out;
    for (const SceneItem& it : scene.items()) {
        if (it.mask) out.push_mask(*it.mask);
        out.push_opacity(it.opacity);
        out.insert(it.primitive);
        out.pop_opacity();
        if (it.mask) out.pop_mask();
    }
    return out;
}

std::size_t index_of_quad(const Scene& scene, Hsla color) {
    const auto& items = scene.items();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (auto* q = std::get_if<Quad>(&items[i].primitive); q && q->background.solid() == color) return i;
    ADD_FAILURE() << "no such quad";
    return 0;
}

void expect_pixels_of_a_full_repaint(const FrameRaster& frame, const Scene& scene, Size size, TextSystem& text,
                                     const RasterOptions& options) {
    RasterImage got = frame.image();
    RasterImage want = rasterize_scene(scene, size, &text, options);
    ASSERT_EQ(got.pixels.size(), want.pixels.size());
    int differing = 0;
    for (std::size_t i = 0; i < want.pixels.size(); ++i) differing += got.pixels[i] != want.pixels[i];
    EXPECT_EQ(differing, 0);
}

// A scene changed in place by edits (as a frame of live parts changes it) is
// repainted from the edits alone, with the pixels of a full repaint, and the
// painter's record of it stays right for the frames after.
TEST_P(FrameDamageTest, EditedSceneRepaintEqualsFullRepaint) {
    const float scale = GetParam();
    auto text = make_pango_text_system();
    RasterOptions options;
    options.scale_factor = scale;
    options.clear_color = hex(0xfafafa);
    const Size size{320, 200};
    const Hsla caret = hex(0x111111), panel = hex(0xeeeeff);
    auto caret_at = [&](Point p) { return Primitive(quad(bounds(p.x, p.y, 1.5f, 12.5f), caret)); };
    struct Case {
        const char* name;
        std::function<void(Scene&)> edit;
        bool damages;
    };
    const Case cases[] = {
        {"the caret moved", [&](Scene& s) { s.replace(index_of_quad(s, caret), 1, {caret_at({71.7f, 52.5f})}, {}, 1); }, true},
        {"the caret hidden", [&](Scene& s) { s.replace(index_of_quad(s, caret), 1, {}, {}, 1); }, true},
        {"a second caret", [&](Scene& s) {
             s.replace(index_of_quad(s, caret), 1, {caret_at({60.3f, 40}), caret_at({3.6f, 186.2f})}, {}, 1);
         }, true},
        {"the caret moved twice", [&](Scene& s) {
             s.replace(index_of_quad(s, caret), 1, {caret_at({100, 100})}, {}, 1);
             s.replace(index_of_quad(s, caret), 1, {caret_at({120.2f, 64.5f})}, {}, 1);
         }, true},
        {"an earlier item split, then the caret moved", [&](Scene& s) {
             const std::size_t at = index_of_quad(s, panel);
             Quad left = quad(bounds(200, 110, 45, 60), hex(0xddeedd), 6), right = quad(bounds(245, 110, 45, 60), hex(0xeedddd), 6);
             s.replace(at, 1, {left, right}, s.items()[at].mask, s.items()[at].opacity);
             s.replace(index_of_quad(s, caret), 1, {caret_at({30.5f, 120})}, {}, 1);
         }, true},
        {"the caret put back as it was", [&](Scene& s) { s.replace(index_of_quad(s, caret), 1, {caret_at({60.3f, 40})}, {}, 1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene = build(initial_model(), *text);
        FrameRaster frame(text.get(), options);
        frame.paint(scene, size);
        c.edit(scene);
        FrameDamage damage = frame.paint(scene, size);
        EXPECT_EQ(damage.rects.empty(), !c.damages);
        long long painted = 0;
        for (auto& r : damage.rects) painted += r.area();
        EXPECT_LT(painted * 8, static_cast<long long>(frame.width()) * frame.height());
        expect_pixels_of_a_full_repaint(frame, scene, size, *text, options);
        // What the painter kept describes the scene: compared whole, nothing
        // changed; and a later edit still lands where it should.
        Scene afresh = recorded_afresh(scene);
        EXPECT_TRUE(frame.paint(afresh, size).rects.empty());
        const Primitive path = PathBuilder().move_to({30, 150}).line_to({80, 170}).stroke(hex(0x008800), 2.5f);
        afresh.replace(afresh.items().size() - 1, 1, {path}, {}, 1);
        frame.paint(afresh, size);
        expect_pixels_of_a_full_repaint(frame, afresh, size, *text, options);
    }
}

// Where an opaque quad holds the whole of a repainted rectangle nothing under
// it shows, and a repaint there may start at it. Sheets that only seem to hold
// it (a translucent colour or layer, a gradient, edges or a mask between
// pixels, a rounded corner) must still show what lies under them; and text
// scrolled inside a rounded pane is repainted without cutting the pane's
// corners, nor the shapes that reach the pane's edges in turn.
TEST_P(FrameDamageTest, RepaintUnderASheetEqualsFullRepaint) {
    const float scale = GetParam();
    auto text = make_pango_text_system();
    RasterOptions options;
    options.scale_factor = scale;
    options.clear_color = hex(0xfafafa);
    const Size size{320, 200};
    struct Case {
        const char* name;
        std::function<void(Scene&)> sheet;
        Point mark_from, mark_to;
        float scroll_to = 0;
    };
    const Hsla paper = hex(0x335577);
    auto sheet = [](Bounds b, Background fill, float radius = 0, std::optional<Bounds> mask = {}, float opacity = 1) {
        return [=](Scene& s) {
            if (mask) s.push_mask(*mask);
            s.push_opacity(opacity);
            Quad q = quad(b, hex(0), radius);
            q.background = fill;
            s.insert(q);
            s.pop_opacity();
            if (mask) s.pop_mask();
        };
    };
    const Bounds whole_pixels = bounds(96, 64, 120, 60), between_pixels = bounds(99.5f, 69.5f, 120, 60);
    const Case cases[] = {
        {"an opaque sheet on whole pixels", sheet(whole_pixels, paper), {100.4f, 70.2f}, {140.9f, 90.6f}},
        {"an opaque sheet with edges between pixels", sheet(between_pixels, paper), {100.1f, 70.3f}, {140.9f, 90.6f}},
        {"a translucent sheet", sheet(whole_pixels, paper.opacity(0.7f)), {100.4f, 70.2f}, {140.9f, 90.6f}},
        {"an opaque sheet in a translucent layer", sheet(whole_pixels, paper, 0, {}, 0.8f), {100.4f, 70.2f}, {140.9f, 90.6f}},
        {"a gradient sheet", sheet(whole_pixels, linear_gradient(0, {paper, 0}, {hex(0x2244ff), 1})), {100.4f, 70.2f}, {140.9f, 90.6f}},
        {"a sheet with rounded corners", sheet(whole_pixels, paper, 10), {97.2f, 65.1f}, {140.9f, 90.6f}},
        {"a sheet under a mask between pixels", sheet(bounds(0, 0, 320, 200), paper, 0, between_pixels), {100.1f, 70.3f}, {140.9f, 90.6f}},
        {"text scrolled inside a rounded pane", [](Scene&) {}, {140.9f, 90.6f}, {140.9f, 90.6f}, 25.5f},
    };
    auto build_scene = [&](const Case& c, Point mark, float scroll) {
        Scene s;
        s.insert(quad(bounds(0, 0, 320, 200), hex(0xffffff)));
        Quad pane = quad(bounds(10.5f, 10.25f, 280, 170), hex(0xf4f4f8), 6);
        pane.border_color = hex(0x8899aa);
        pane.border_widths = Edges<float>::all(1);
        s.insert(pane);
        s.push_mask(bounds(11.5f, 11.25f, 278, 158));
        for (int i = 0; i < 16; ++i) {
            TextRun run;
            run.font.family = "SF Mono";
            std::string line = fmt::format("line {:02} of text under the sheet, ünïcödé", i);
            run.len = line.size();
            text->shape_line(line, 11, {run}).paint({14, 14 + static_cast<float>(i) * 12.5f - scroll}, 12.5f, s);
        }
        s.pop_mask();
        // Below the text, inside the pane: a bar, and a badge across the pane's edge.
        s.insert(quad(bounds(20.25f, 172.5f, 100, 4.5f), hex(0x88aa44)));
        s.insert(quad(bounds(200.5f, 174.5f, 30, 12.5f), hex(0xaa4488), 6));
        c.sheet(s);
        s.insert(quad(bounds(mark.x, mark.y, 6.5f, 5.5f), hex(0x111111)));
        return s;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameRaster frame(text.get(), options);
        frame.paint(build_scene(c, c.mark_from, 0), size);
        Scene next = build_scene(c, c.mark_to, c.scroll_to);
        FrameDamage damage = frame.paint(next, size);
        EXPECT_FALSE(damage.rects.empty());
        EXPECT_FALSE(damage.full);
        expect_pixels_of_a_full_repaint(frame, next, size, *text, options);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, FrameDamageTest, ::testing::Values(1.0f, 2.0f));

TEST(FrameDamage, NewSizeScaleOrClearColourRepaintsEverything) {
    auto text = make_pango_text_system();
    Model m = initial_model();
    Scene scene = build(m, *text);
    FrameRaster frame(text.get(), {});
    EXPECT_TRUE(frame.paint(scene, {320, 200}).full);
    EXPECT_TRUE(frame.paint(scene, {320, 200}).rects.empty());
    EXPECT_TRUE(frame.paint(scene, {300, 200}).full);
    frame.set_scale_factor(2);
    EXPECT_TRUE(frame.paint(scene, {300, 200}).full);
    EXPECT_EQ(frame.width(), 600);
    frame.set_clear_color(hex(0x000000));
    EXPECT_TRUE(frame.paint(scene, {300, 200}).full);
}

TEST(FrameDamage, RectanglesMergeIntoAFew) {
    // Neighbouring line bands become one; far-apart spots stay apart; never more than asked.
    auto merged = merge_rects({{0, 0, 100, 10}, {0, 10, 100, 10}, {500, 500, 5, 5}}, 4);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0], (PixelRect{0, 0, 100, 20}));
    EXPECT_EQ(merged[1], (PixelRect{500, 500, 5, 5}));
    std::vector<PixelRect> spots;
    for (int i = 0; i < 40; ++i) spots.push_back({i * 50, (i * 37) % 400, 4, 4});
    auto few = merge_rects(spots, 4);
    EXPECT_EQ(few.size(), 4u);
    for (auto& s : spots) {
        bool covered = false;
        for (auto& f : few) covered = covered || f.united(s) == f;
        EXPECT_TRUE(covered);
    }
}

}  // namespace

}  // namespace frame_damage_test
