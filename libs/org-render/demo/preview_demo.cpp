// One window with the live preview of a small note: a heading with a coloured
// tag, two paragraphs (the first with a footnote reference), a formula and a
// table. Drag to select, Super-c copies; a clicked link is reported, not
// opened. With --state FILE it writes where the pieces the end-to-end test
// looks at are drawn, the clipboard's text and the last clicked link.

#include <cstdio>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "demo_session.hpp"
#include "component/init.hpp"
#include "component/root.hpp"
#include "component/theme/theme.hpp"
#include "org_render/org_preview.hpp"
#include "platform/canvas.hpp"
#include "platform/div.hpp"
#include "platform/scene.hpp"
#include "platform/sdl_platform.hpp"
#include "platform/services.hpp"
#include "platform/system_services.hpp"

using namespace platform;

namespace {

// The literals that Report::scan looks for must match this text: the opening words of the heading
// and of both paragraphs, and the tag's background #c0392b. Change one here and its entry
// disappears from the state file unless scan changes too.
constexpr const char* kNote = R"(#+TITLE: Preview demo
#+TAG_FACES: ("urgent" . (:foreground "#ffffff" :background "#c0392b"))

* Preview demo heading :urgent:

First paragraph of the note, with a footnote[fn:1] in it.

Second paragraph of the note, below the first.

The area is $A = \pi r^2$ for a circle.

| Name  | Value |
|-------+-------|
| one   |     1 |
| two   |     2 |
| three |     3 |

[fn:1] The footnote's text.
)";

// Gives "left,top,width,height"; the casts cut fractions off, so 12.9 is written as 12.
std::string box(Bounds b) {
    return fmt::format("{},{},{},{}", static_cast<int>(b.left()), static_cast<int>(b.top()),
                       static_cast<int>(b.size.width), static_cast<int>(b.size.height));
}

std::string hex_of(Hsla c) {
    Rgba r = c.to_rgba();
    // Clamping keeps each channel within two hex digits, and adding 0.5 rounds to the nearest
    // step: 0.5 gives 127.5 + 0.5 = 128, written as 80.
    auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return fmt::format("#{:02x}{:02x}{:02x}", byte(r.r), byte(r.g), byte(r.b));
}

// A tolerance of 0.02 is about five steps of 255, enough to absorb the rounding of the HSL round
// trip. The alpha test rejects faint fills of the same hue.
bool near(Hsla a, Rgba b) {
    Rgba x = a.to_rgba();
    return std::abs(x.r - b.r) < 0.02f && std::abs(x.g - b.g) < 0.02f && std::abs(x.b - b.b) < 0.02f && x.a > 0.9f;
}

// Where the pieces of the note lie on screen, read from the frame's scene.
struct Report {
    demo::StateWriter out;
    std::string link, clipboard;
    // Holds the last scan's result, so a write caused by a click or a clipboard change repeats the
    // latest known positions. The sorted keys keep the order of lines stable.
    std::map<std::string, std::string> found;

    void scan(const Scene& scene, Hsla stripe, Hsla background) {
        // Starting afresh each frame drops pieces that are no longer drawn.
        found.clear();
        for (const auto& item : scene.items()) {
            if (const auto* run = std::get_if<GlyphRun>(&item.primitive)) {
                // Calling back() and front() below needs at least one glyph.
                if (run->glyphs.empty()) continue;
                const auto& last = run->glyphs.back();
                // The width runs to the end of the last glyph's advance. The height is an estimate
                // from the font size: with size 20 and origin y 100, the box goes from 80 to 106.
                Bounds b{{run->origin.x, run->origin.y - run->font_size}, {last.x + last.advance, run->font_size * 1.3f}};
                // Searching backwards from position 0 can match only at the start, so this is a
                // prefix test.
                auto starts = [&](const char* prefix) { return run->text.rfind(prefix, 0) == 0; };
                if (starts("Preview demo heading")) found["heading"] = box(b);
                if (starts("First paragraph")) found["paragraph1"] = box(b);
                if (starts("Second paragraph")) found["paragraph2"] = box(b);
                // The footnote reference is a link of its own in the first paragraph's flow.
                if (run->text == "[1]" && !found.count("footnote_ref"))
                    found["footnote_ref"] = fmt::format("{},{}", static_cast<int>(run->origin.x + (run->glyphs.front().x + last.x + last.advance) / 2),
                                                        static_cast<int>(run->origin.y - run->font_size / 3));
            } else if (const auto* quad = std::get_if<Quad>(&item.primitive)) {
                auto solid = quad->background.solid();
                if (!solid) continue;
                if (near(*solid, Rgba{0xc0 / 255.0f, 0x39 / 255.0f, 0x2b / 255.0f, 1}) && !found.count("tag"))
                    found["tag"] = box(quad->bounds);
                // The comparison is exact because the stripe colour comes from the preview itself;
                // the first matching quad wins.
                if (*solid == stripe && !found.count("stripe")) {
                    found["stripe"] = box(quad->bounds);
                    // Blended over the theme's background, a translucent stripe is reported as the
                    // colour seen on screen.
                    found["stripe_color"] = hex_of(background.blend(stripe));
                }
            } else if (const auto* image = std::get_if<ImagePrimitive>(&item.primitive)) {
                // Planning icons are SVG files too, kept in a folder named "icons", so the path
                // tells them from formulas.
                if (image->source.ends_with(".svg") && image->source.find("icons") == std::string::npos)
                    found["formula"] = box(image->bounds);
            }
        }
    }
    void write() {
        std::string s;
        for (const auto& [k, v] : found) s += k + "=" + v + "\n";
        std::string escaped;
        // Escaping line breaks keeps a clipboard of several lines on a single "clipboard=" line.
        for (char c : clipboard) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
        s += "clipboard=" + escaped + "\nlink=" + link + "\n";
        out.write(s);
    }
};

struct Demo {
    Entity<preview::OrgPreview> preview;
    std::shared_ptr<Report> report;
    AnyElement render(Window&, Context<Demo>& cx) {
        // The paint callback runs after render has returned, so it captures copies of the handles,
        // not `this`.
        auto p = preview;
        auto r = report;
        // The canvas draws nothing itself. It follows the preview so that the scene it reads
        // already holds the preview's primitives for this frame.
        return div().size_full().child(view(preview)).child(canvas(nullptr, [p, r](Bounds, Window& w, App& app) {
            auto stripe = p.read(app).table_stripe_color().value_or(Hsla{});
            const auto& colors = component::Theme::global(app).colors;
            r->scan(w.paint_scene(), stripe, colors.background);
            r->write();
        }));
    }
};

}  // namespace

int main(int argc, char** argv) {
    auto report = std::make_shared<Report>();
    report->out.path = demo::state_path(argc, argv);
    auto platform = demo::start_kit();
    if (!platform) return 1;
    auto& sdl = *platform;
    App& app = sdl.app();
    component::init(app);

    auto preview = preview::OrgPreview::create(app);
    preview.update(app, [&](preview::OrgPreview& p, preview::OrgPreview::Cx& cx) {
        p.set_on_link_click([report](const std::string& target, Window&, App&) {
            report->link = target;
            report->write();
            // True marks the click as handled, so the target never reaches the system's opener.
            return true;
        });
        p.update_content(kNote, std::string("/tmp/preview-demo/note.org"), 14, system_accent_color(), cx);
    });
    auto demo = app.new_entity<Demo>([&](Context<Demo>&) { return Demo{preview, report}; });

    NativeWindowOptions options;
    options.window.size = {720, 560};
    options.window.title = "Quorvel preview demo";
    options.origin = Point{0, 0};
    auto window = sdl.open_window(options, component::Root::window_root(demo));
    if (!window) {
        std::fprintf(stderr, "%s\n", window.error().message().c_str());
        return 1;
    }
    // The clipboard has no change notification: look at it a few times a second.
    std::function<void(App&)> poll;
    Task<void> polling;
    // Each run schedules the next one 200 ms later. The lambdas refer to `poll` and `polling` by
    // reference, so both must stay alive until sdl.run() returns.
    poll = [&](App& a) {
        if (auto& clipboard = a.services().clipboard)
            if (auto text = clipboard->read_text(); text && *text != report->clipboard) {
                report->clipboard = *text;
                report->write();
            }
        polling = a.spawn_after(std::chrono::milliseconds(200), [&](App& b) { poll(b); });
    };
    poll(app);
    sdl.run();
    return 0;
}
