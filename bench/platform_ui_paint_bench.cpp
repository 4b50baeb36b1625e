// Painting a 900 × 700 window of 60 lines of styled text with the real text
// system and the cairo rasteriser: a full repaint, and a repaint after one
// line changed (the other 59 come from the shaping cache).

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "platform/pango_text_system.hpp"
#include "platform/raster.hpp"
#include "platform/scene.hpp"

using namespace platform;

namespace {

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

std::vector<std::string> document() {
    std::vector<std::string> lines;
    for (int i = 0; i < 60; ++i)
        lines.push_back(fmt::format("* TODO  line {:02} of the note — some text with ünïcödé and a link [[file:a.org]]", i));
    return lines;
}

void paint(TextSystem& text, const std::vector<std::string>& lines, Scene& scene) {
    scene.clear();
    Quad bg;
    bg.bounds = bounds(0, 0, 900, 700);
    bg.background = white();
    scene.insert(bg);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto line = text.shape_line(lines[i], 13, styled_runs(lines[i]));
        line.paint({8, 4 + static_cast<float>(i) * 11.5f}, 11.5f, scene);
    }
}

void BM_FullRepaint(benchmark::State& state) {
    register_bundled_fonts();
    auto lines = document();
    Scene scene;
    for (auto _ : state) {
        auto text = make_pango_text_system();  // nothing cached
        paint(*text, lines, scene);
        auto img = rasterize_scene(scene, {900, 700}, text.get());
        benchmark::DoNotOptimize(img.pixels.data());
    }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_RepaintAfterOneLineChange(benchmark::State& state) {
    register_bundled_fonts();
    auto text = make_pango_text_system();
    auto lines = document();
    Scene scene;
    paint(*text, lines, scene);
    int edit = 0;
    for (auto _ : state) {
        lines[30] = fmt::format("* DONE  line 30 edited {} times", ++edit);
        paint(*text, lines, scene);
        auto img = rasterize_scene(scene, {900, 700}, text.get());
        benchmark::DoNotOptimize(img.pixels.data());
    }
}
BENCHMARK(BM_RepaintAfterOneLineChange)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
