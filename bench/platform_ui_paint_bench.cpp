// Painting a 900 × 700 window of 60 lines of styled text on a pane with
// rounded corners with the real text system and the cairo rasteriser.
//
// BM_FullRepaint rasterises a whole frame with a fresh text system (nothing
// shaped or cached; its teardown is not timed); BM_FullRepaintWarm does so
// with a warm shaping cache.
// BM_RepaintAfterOneLineChange paints frames into one kept frame raster, so
// only the changed line is repainted.
//
// BM_Window* measure the window's own path: recording the scene, the scene
// diff, the clipped raster, and the damaged rectangles copied into the window
// surface and put on screen, on an SDL window (the offscreen video driver
// unless SDL_VIDEODRIVER says otherwise: SDL_VIDEODRIVER=x11 with DISPLAY set
// times the X server's shared-memory path too), at device scale 1 and 2, for
// a cursor blink (the caret shown or hidden, nothing else), a typed character
// (one line and the cursor change), a scroll by one line, a Page Down (a page
// of lines never shaped before under a menu bar with icons) and a full
// repaint. Each reports the pixels it put on screen per frame, and in_place=1
// when the raster painted straight into the window surface (nothing copied).

#include <benchmark/benchmark.h>

#include <cstdlib>

#include <fmt/format.h>

#include "platform/pango_text_system.hpp"
#include "platform/raster.hpp"
#include "platform/scene.hpp"
#include "sdl/window_frame.hpp"

namespace platform_ui_paint_bench {
namespace {

using namespace platform;

constexpr Size window_size{900, 700};
constexpr float line_height = 11.5f;

std::vector<TextRun> styled_runs(const std::string& line) {
    // Keyword, body and a trailing underlined link, as an editor line would have.
    std::size_t a = std::min<std::size_t>(line.size(), 8), c = std::min<std::size_t>(line.size() - a, 12);
    TextRun keyword, body, link;
    keyword.font.family = "SF Mono";
    keyword.font.weight.value = FontWeight::bold;
    keyword.color = rgb_hex(0x7c3aed).to_hsla();
    keyword.len = a;
    body.font.family = "SF Mono";
    body.len = line.size() - a - c;
    link.font.family = "SF Mono";
    link.font.style = FontStyle::italic;
    link.color = rgb_hex(0x2563eb).to_hsla();
    link.underline = UnderlineStyle{};
    link.len = c;
    return {keyword, body, link};
}

std::string line_text(int i) {
    return fmt::format("* TODO  line {:02} of the note — some text with ünïcödé and a link [[file:a.org]]", i);
}

std::vector<std::string> document(int count = 60) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back(line_text(i));
    return lines;
}

// The lines from `first` on, the first one `scroll` pixels above the top, and
// a caret after the `caret_column`th character of line `caret_line`.
void paint(TextSystem& text, const std::vector<std::string>& lines, Scene& scene, std::size_t first = 0,
           float scroll = 0, std::size_t caret_line = 30, std::size_t caret_column = 10, bool caret_shown = true) {
    scene.clear();
    Quad bg;
    bg.bounds = bounds(0, 0, window_size.width, window_size.height);
    bg.background = white();
    scene.insert(bg);
    // The editor's pane with its rounded frame, which every rectangle of a
    // frame lies inside.
    Quad pane;
    pane.bounds = bounds(0, 30, window_size.width, window_size.height - 30);
    pane.background = rgb_hex(0xfafafa).to_hsla();
    pane.corner_radii = Corners<float>::all(8);
    pane.border_color = rgb_hex(0xe4e4e7).to_hsla();
    pane.border_widths = Edges<float>::all(1);
    scene.insert(pane);
    for (std::size_t i = first; i < lines.size() && i < first + 62; ++i) {
        auto line = text.shape_line(lines[i], 13, styled_runs(lines[i]));
        float y = 4 + static_cast<float>(i - first) * line_height - scroll;
        line.paint({8, y}, line_height, scene);
        if (i == caret_line && caret_shown) {
            Quad caret;
            caret.bounds = bounds(8 + line.x_for_index(std::min(caret_column, lines[i].size())), y, 1.5f, line_height);
            caret.background = black();
            scene.insert(caret);
        }
    }
}

void BM_FullRepaint(benchmark::State& state) {
    register_bundled_fonts();
    auto lines = document();
    Scene scene;
    for (auto _ : state) {
        auto text = make_pango_text_system();  // nothing cached
        paint(*text, lines, scene);
        auto img = rasterize_scene(scene, window_size, text.get());
        benchmark::DoNotOptimize(img.pixels.data());
        // The frame ends here: dropping its image and tearing the text system
        // down (font map, faces, unmapped font files) happen once, at exit.
        state.PauseTiming();
        scene.clear();
        img = {};
        text.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_FullRepaintWarm(benchmark::State& state) {
    register_bundled_fonts();
    auto text = make_pango_text_system();
    auto lines = document();
    Scene scene;
    FrameRaster frame(text.get(), {});
    for (auto _ : state) {
        paint(*text, lines, scene);
        frame.invalidate();
        benchmark::DoNotOptimize(frame.paint(scene, window_size));
    }
}
BENCHMARK(BM_FullRepaintWarm)->Unit(benchmark::kMillisecond);

void BM_RepaintAfterOneLineChange(benchmark::State& state) {
    register_bundled_fonts();
    auto text = make_pango_text_system();
    auto lines = document();
    Scene scene;
    FrameRaster frame(text.get(), {});
    paint(*text, lines, scene);
    frame.paint(scene, window_size);
    int edit = 0;
    for (auto _ : state) {
        lines[30] = fmt::format("* DONE  line 30 edited {} times", ++edit);
        paint(*text, lines, scene);
        benchmark::DoNotOptimize(frame.paint(scene, window_size));
    }
}
BENCHMARK(BM_RepaintAfterOneLineChange)->Unit(benchmark::kMillisecond);

// An SDL window and its frame path, shared by the window benchmarks.
struct WindowRig {
    SDL_Window* window = nullptr;
    std::shared_ptr<TextSystem> text;
    std::unique_ptr<WindowFrame> frame;
    std::string error;

    explicit WindowRig(float scale) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return;
        }
        // The offscreen driver knows no device scale: a window of the device
        // size holds every pixel of the raster.
        window = SDL_CreateWindow("bench", 0, 0, static_cast<int>(window_size.width * scale),
                                  static_cast<int>(window_size.height * scale), SDL_WINDOW_HIDDEN);
        if (!window) {
            error = SDL_GetError();
            return;
        }
        register_bundled_fonts();
        text = make_pango_text_system();
        RasterOptions options;
        options.scale_factor = scale;
        options.clear_color = white();
        auto made = WindowFrame::create(window, text.get(), options);
        if (!made) {
            error = made.error().message();
            return;
        }
        frame = std::move(made).value();
    }
    ~WindowRig() {
        frame.reset();
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

float scale_of(const benchmark::State& state) { return static_cast<float>(state.range(0)); }

// Times the frames `next` records (after a first frame of `lines`, not timed)
// and reports the pixels each put on screen.
template <typename Next>
void time_window_frames(benchmark::State& state, std::vector<std::string> lines, Next next) {
    WindowRig rig(scale_of(state));
    if (!rig.frame) return state.SkipWithError(rig.error.c_str());
    Scene scene;
    paint(*rig.text, lines, scene);
    rig.frame->present(scene, window_size);
    double shown = 0;
    for (auto _ : state) {
        next(*rig.text, lines, scene, *rig.frame);
        benchmark::DoNotOptimize(rig.frame->present(scene, window_size));
        for (auto& r : rig.frame->shown()) shown += static_cast<double>(r.area());
    }
    state.counters["px_shown"] = benchmark::Counter(shown, benchmark::Counter::kAvgIterations);
    SDL_Surface* surface = SDL_GetWindowSurface(rig.window);
    state.counters["in_place"] = surface && rig.frame->raster().row(0) == surface->pixels ? 1 : 0;
}

void BM_WindowCaretBlink(benchmark::State& state) {
    bool caret = true;
    time_window_frames(state, document(), [&](TextSystem& text, auto& lines, Scene& scene, WindowFrame&) {
        caret = !caret;
        paint(text, lines, scene, 0, 0, 30, 10, caret);
    });
}
BENCHMARK(BM_WindowCaretBlink)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_WindowTypingFrame(benchmark::State& state) {
    std::size_t column = 10;
    time_window_frames(state, document(), [&](TextSystem& text, auto& lines, Scene& scene, WindowFrame&) {
        // One character typed: the line grows and the caret moves one on.
        lines[30].insert(column, "x");
        ++column;
        if (lines[30].size() > 120) lines[30] = line_text(30), column = 10;
        paint(text, lines, scene, 0, 0, 30, column);
    });
}
BENCHMARK(BM_WindowTypingFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_WindowScrollOneLine(benchmark::State& state) {
    std::size_t first = 0;
    time_window_frames(state, document(400), [&](TextSystem& text, auto& lines, Scene& scene, WindowFrame&) {
        first = (first + 1) % 300;
        paint(text, lines, scene, first, 0, first + 30);
    });
}
BENCHMARK(BM_WindowScrollOneLine)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The bar above the pane: its background and three tinted icons.
void paint_menu_bar(Scene& scene) {
    Quad bar;
    bar.bounds = bounds(0, 0, window_size.width, 30);
    bar.background = rgb_hex(0xf4f4f5).to_hsla();
    scene.insert(bar);
    for (float x : {80.0f, 830.0f, 862.0f}) {
        SvgPrimitive icon;
        icon.bounds = bounds(x, 4, 18, 18);
        icon.data = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M3 3h18v18H3z M9 3v18" )"
                    R"(fill="none" stroke="#000" stroke-width="2" stroke-linejoin="round"/></svg>)";
        icon.tint = rgb_hex(0x71717a).to_hsla();
        scene.insert(icon);
    }
}

void BM_WindowPageDown(benchmark::State& state) {
    int page = 0;
    auto fresh_page = [&] {
        std::vector<std::string> lines;
        for (int i = 0; i < 62; ++i)
            lines.push_back(fmt::format("* TODO  page {} line {:02}, text with ünïcödé and a link [[file:a.org]]", page, i));
        return lines;
    };
    time_window_frames(state, fresh_page(), [&](TextSystem& text, auto& lines, Scene& scene, WindowFrame&) {
        ++page;
        lines = fresh_page();
        paint(text, lines, scene, 0, 0, 60);
        paint_menu_bar(scene);
    });
}
BENCHMARK(BM_WindowPageDown)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_WindowFullRepaint(benchmark::State& state) {
    time_window_frames(state, document(), [&](TextSystem& text, auto& lines, Scene& scene, WindowFrame& frame) {
        paint(text, lines, scene);
        frame.raster().invalidate();
    });
}
BENCHMARK(BM_WindowFullRepaint)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace platform_ui_paint_bench
