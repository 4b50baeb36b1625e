// What a frame pays to look up and record, apart from painting: a screenful
// of editor lines shaped again from the Pango text system's cache (a frame
// that changed one line asks for all the others unchanged), and a headless
// window redrawing a tree of boxes with ids, each recording its bounds.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/div.hpp"
#include "platform/pango_text_system.hpp"
#include "platform/test_app.hpp"

namespace platform_ui_frame_tree_bench {
namespace {

using namespace platform;

std::vector<std::string> screen_lines() {
    std::vector<std::string> lines;
    for (int i = 0; i < 60; ++i)
        lines.push_back("** Heading " + std::to_string(i) +
                        " with a sentence of prose about the note, long enough to fill a row of the editor");
    return lines;
}

void BM_ShapeCachedScreen(benchmark::State& state) {
    auto text = make_pango_text_system();
    Font font;
    font.family = "SF Mono";
    const auto lines = screen_lines();
    auto runs_of = [&](const std::string& line) {
        TextRun heading, rest;
        heading.len = 3;
        heading.font = font;
        heading.font.weight.value = FontWeight::bold;
        rest.len = line.size() - 3;
        rest.font = font;
        return std::vector<TextRun>{heading, rest};
    };
    for (const auto& l : lines) text->shape_line(l, 14, runs_of(l));
    for (auto _ : state) {
        float width = 0;
        for (const auto& l : lines) width += text->shape_line(l, 14, runs_of(l)).width;
        benchmark::DoNotOptimize(width);
    }
}
BENCHMARK(BM_ShapeCachedScreen)->Unit(benchmark::kMicrosecond);

void BM_RedrawTreeOfBoxes(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    TestApp t;
    WindowOptions options;
    options.size = {800, 600};
    auto window = t.open_window(
        [&](Window&, App&) -> AnyElement {
            auto list = div().id("window-border").size_full().flex().flex_col();
            for (int i = 0; i < rows; ++i) {
                auto row = div().id(ElementId("row", i)).flex().h(px(20));
                for (int k = 0; k < 4; ++k) row = std::move(row).child(div().id(ElementId("cell", k)).w(px(40)));
                list = std::move(list).child(std::move(row));
            }
            return list;
        },
        options);
    for (auto _ : state) {
        window->refresh();
        t.run_until_parked();
    }
    benchmark::DoNotOptimize(window->bounds_of(ElementId("row", 0)));
}
BENCHMARK(BM_RedrawTreeOfBoxes)->Arg(30)->Arg(120)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace platform_ui_frame_tree_bench
