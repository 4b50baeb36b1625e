// The layout engine on nested boxes: a shrink-to-fit popup holding rows and
// columns by turns, a label beside each, wrapping text at the bottom, as the
// kit's popups build them (a date picker's popup is about ten levels deep).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "platform/layout.hpp"

namespace platform_ui_layout_bench {
namespace {

using namespace platform;

LayoutId nested_popup(LayoutEngine& engine, int depth) {
    LayoutId node = engine.request_measured_layout(Style{}, [](std::optional<float> kw, std::optional<float>, Size room) {
        float w = kw.value_or(std::min(600.0f, room.width));
        return Size{w, 10 * std::ceil(600.0f / std::max(1.0f, w))};
    });
    for (int d = 0; d < depth; ++d) {
        Style label_box;
        label_box.flex_grow = 1;
        LayoutId label = engine.request_measured_layout(Style{}, [](std::optional<float> kw, std::optional<float>, Size) {
            return Size{kw.value_or(50.0f), 10};
        });
        LayoutId grow = engine.request_layout(label_box, {label});
        Style level;
        level.display = Display::flex;
        level.flex_direction = d % 2 == 0 ? FlexDirection::row : FlexDirection::column;
        level.padding_left = px(1);
        node = engine.request_layout(level, {node, grow});
    }
    Style popup;
    popup.position = Position::absolute;
    popup.top = px(10);
    popup.left = px(10);
    node = engine.request_layout(popup, {node});
    return engine.request_layout(Style{}, {node});
}

void BM_NestedPopupLayout(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    for (auto _ : state) {
        LayoutEngine engine;
        LayoutId root = nested_popup(engine, depth);
        engine.compute_layout(root, {800, 600}, 16);
        benchmark::DoNotOptimize(engine.layout_bounds(root));
    }
}
BENCHMARK(BM_NestedPopupLayout)->Arg(10)->Arg(24)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace platform_ui_layout_bench
