// Theme colour work that runs often: mixing on every render of buttons and
// inputs, colour values and whole-theme resolution on every theme switch.
#include "component/theme/color.hpp"
#include "component/theme/theme_color.hpp"

#include <benchmark/benchmark.h>

namespace panekit_component_theme_bench {
namespace {

void BM_MixOklab(benchmark::State& state) {
    platform::Hsla a = platform::hsla(0.6f, 0.7f, 0.4f, 1.0f);
    const platform::Hsla b = platform::hsla(0.1f, 0.5f, 0.7f, 0.5f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(theme::mix_oklab(a, b, 0.3f));
    }
}
BENCHMARK(BM_MixOklab);

void BM_TryParseColor(benchmark::State& state) {
    (void)theme::try_parse_color("red");  // builds the palette outside the loop
    for (auto _ : state) {
        benchmark::DoNotOptimize(theme::try_parse_color("#5c78e2"));
        benchmark::DoNotOptimize(theme::try_parse_color("blue-600/50"));
    }
}
BENCHMARK(BM_TryParseColor);

void BM_ApplyConfig(benchmark::State& state) {
    theme::ThemeConfig config;
    config.colors.primary_background = "linear-gradient(135deg, #000, blue-500 80%)";
    config.colors.background = "#fafafa";
    const auto defaults = theme::ThemeColor::light();
    theme::ThemeColor colors;
    for (auto _ : state) benchmark::DoNotOptimize(colors.apply_config(config, *defaults));
}
BENCHMARK(BM_ApplyConfig);

}  // namespace
}  // namespace panekit_component_theme_bench
