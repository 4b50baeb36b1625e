// Painting a 900 × 700 window of 60 lines of styled text with the real text
// system and the cairo rasteriser.
//
// BM_FullRepaint rasterises a whole frame with a fresh text system (nothing
// shaped or cached; its teardown is not timed); BM_FullRepaintWarm does so
// with a warm shaping cache.
// BM_RepaintAfterOneLineChange paints frames into one kept frame raster, so
// only the changed line is repainted.
//
// BM_Window* measure the window's own path: recording the scene, the scene
// diff, the clipped raster, the texture upload and the present, on an SDL
// window (the offscreen video driver unless SDL_VIDEODRIVER says otherwise),
// at device scale 1 and 2, for a typed character (one line and the cursor
// change), a scroll by one line and a full repaint.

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
           float scroll = 0, std::size_t caret_line = 30, std::size_t caret_column = 10) {
    scene.clear();
    Quad bg;
    bg.bounds = bounds(0, 0, window_size.width, window_size.height);
    bg.background = white();
    scene.insert(bg);
    for (std::size_t i = first; i < lines.size() && i < first + 62; ++i) {
        auto line = text.shape_line(lines[i], 13, styled_runs(lines[i]));
        float y = 4 + static_cast<float>(i - first) * line_height - scroll;
        line.paint({8, y}, line_height, scene);
        if (i == caret_line) {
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
        window = SDL_CreateWindow("bench", 0, 0, static_cast<int>(window_size.width),
                                  static_cast<int>(window_size.height), SDL_WINDOW_HIDDEN);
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

void BM_WindowTypingFrame(benchmark::State& state) {
    WindowRig rig(scale_of(state));
    if (!rig.frame) return state.SkipWithError(rig.error.c_str());
    auto lines = document();
    Scene scene;
    paint(*rig.text, lines, scene);
    rig.frame->present(scene, window_size);
    std::size_t column = 10;
    for (auto _ : state) {
        // One character typed: the line grows and the caret moves one on.
        lines[30].insert(column, "x");
        ++column;
        if (lines[30].size() > 120) lines[30] = line_text(30), column = 10;
        paint(*rig.text, lines, scene, 0, 0, 30, column);
        benchmark::DoNotOptimize(rig.frame->present(scene, window_size));
    }
}
BENCHMARK(BM_WindowTypingFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_WindowScrollOneLine(benchmark::State& state) {
    WindowRig rig(scale_of(state));
    if (!rig.frame) return state.SkipWithError(rig.error.c_str());
    auto lines = document(400);
    Scene scene;
    std::size_t first = 0;
    paint(*rig.text, lines, scene, first);
    rig.frame->present(scene, window_size);
    for (auto _ : state) {
        first = (first + 1) % 300;
        paint(*rig.text, lines, scene, first, 0, first + 30);
        benchmark::DoNotOptimize(rig.frame->present(scene, window_size));
    }
}
BENCHMARK(BM_WindowScrollOneLine)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_WindowFullRepaint(benchmark::State& state) {
    WindowRig rig(scale_of(state));
    if (!rig.frame) return state.SkipWithError(rig.error.c_str());
    auto lines = document();
    Scene scene;
    for (auto _ : state) {
        paint(*rig.text, lines, scene);
        rig.frame->raster().invalidate();
        benchmark::DoNotOptimize(rig.frame->present(scene, window_size));
    }
}
BENCHMARK(BM_WindowFullRepaint)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace platform_ui_paint_bench
