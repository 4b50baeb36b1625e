// Soft-wrapping lines with the line wrapper (the fake text system, so the
// figure is the wrapper's own cost): lines that fit, which skip the break
// rules, and long prose and CJK lines that need them.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/text_system.hpp"

namespace platform_ui_wrap_bench {
namespace {

using namespace platform;

std::string repeat(std::string_view piece, std::size_t bytes) {
    std::string out;
    while (out.size() < bytes) out += piece;
    return out;
}

void wrap(benchmark::State& state, const std::string& line, float columns) {
    FakeTextSystem text(1.0f);
    Font font{"Mono", {}, FontStyle::normal, {}};
    std::size_t rows = 0;
    for (auto _ : state) {
        auto b = wrap_line(text, font, 1, {LineFragment::of_text(line)}, columns, true);
        rows += b.size();
        benchmark::DoNotOptimize(b);
    }
    state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}

void BM_WrapFittingLine(benchmark::State& state) { wrap(state, repeat("fits on one row ", 64), 100); }
void BM_WrapProseLine(benchmark::State& state) {
    wrap(state, repeat("a well-known line of prose, with https://example.org/links and words; ", 2000), 80);
}
void BM_WrapCjkLine(benchmark::State& state) { wrap(state, repeat("日本語のテキスト。中文字符测试，", 2000), 40); }

}  // namespace

BENCHMARK(BM_WrapFittingLine);
BENCHMARK(BM_WrapProseLine);
BENCHMARK(BM_WrapCjkLine);
}  // namespace platform_ui_wrap_bench
