// Formulas in the preview: the placeholder pass over an 880 KB page whose 200
// formulas are all in the finished-HTML cache (goal 5 ms), one cold inline
// formula through the Typst route, two compiler runs (goal 300 ms), and a hit
// in the renderer's disk cache (goal 1 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "org_render/latex_math.hpp"
#include "org_render/latex_render.hpp"
#include "platform/fs.hpp"

namespace org_render_latex_bench {
namespace {

using Kind = org_ops::LatexDelimiter::Kind;

// Answers at once; only the first pass calls it, the cache serves the rest.
class InstantRenderer : public latex_render::LatexRenderer {
public:
    InstantRenderer() : LatexRenderer("/nonexistent-quorvel-bench-cache", std::nullopt, false) {}
    // The formula, size and colour arguments are ignored, so each call yields the same path, width
    // and height. Only `display` matters: an inline formula also gets a baseline ratio, a display
    // one leaves that field as constructed.
    std::optional<latex_render::RenderedLatex> render(std::string_view, bool display, const org_ops::LatexDelimiter&,
                                                      std::uint32_t, std::string_view,
                                                      const std::optional<std::string>&) const override {
        latex_render::RenderedLatex r;
        r.path = "/home/someone/.cache/quorvel/latex/0123456789abcdef.svg";
        r.width = 31.5;
        r.height = 12.25;
        if (!display) r.baseline_ratio = 0.731;
        return r;
    }
};

void BM_PostprocessCachedFragments(benchmark::State& state) {
    std::vector<preview::LatexPlaceholder> placeholders;
    std::string html = "<div>";
    std::size_t n = 0;
    // The size is tested only between passes, so the page ends a little above 901,120 bytes.
    while (html.size() < 880 * 1024) {
        html += "<p>Some <b>bold</b> prose with a <a href=\"https://example.org\">link</a> and more words to fill "
                "the line of a paragraph, as notes have them.</p>\n";
        // Spreads the formulas over the page: number n goes in once the page exceeds (n + 1) *
        // 4000 bytes. The first follows byte 4,000 and the last, n = 199, byte 800,000, so all 200
        // fit before the loop ends.
        if (n < 200 && html.size() > (n + 1) * 4000) {
            const bool display = n % 4 == 0;
            // The number makes each marker and formula distinct, and the same marker is written
            // into the page below. Every fourth is a display formula (n = 0, 4, ... 196), 50 in
            // all.
            placeholders.push_back({preview::latex_marker(n), "x_{" + std::to_string(n) + "}^2",
                                    {display ? Kind::DisplayBracket : Kind::InlineDollar, {}}, display});
            html += "<p>Formula " + placeholders.back().marker + " here.</p>\n";
            ++n;
        }
        if (html.size() % 7 == 0) html += "<pre><code>code with $dollars$ kept</code></pre>\n";
    }
    html += "</div>";
    const InstantRenderer renderer;
    // This pass stays outside the timed loop and takes the same arguments, so the loop meets only
    // formulas seen before.
    benchmark::DoNotOptimize(preview::postprocess_latex(html, placeholders, renderer, "1a1a1a", 16.0f));
    for (auto _ : state) {
        benchmark::DoNotOptimize(preview::postprocess_latex(html, placeholders, renderer, "1a1a1a", 16.0f));
    }
    state.counters["fragments"] = static_cast<double>(placeholders.size());
    state.counters["html_kb"] = static_cast<double>(html.size()) / 1024.0;
}
BENCHMARK(BM_PostprocessCachedFragments)->Unit(benchmark::kMillisecond);

platform::fs::Path bench_cache() {
    // One folder serves the whole process; the callers take separate subfolders, so neither
    // benchmark finds the other's results.
    static const platform::fs::TempDir dir = platform::fs::TempDir::create("quorvel-latex-bench").value();
    return dir.path();
}

void BM_ColdInlineFormulaTypst(benchmark::State& state) {
    const latex_render::LatexRenderer renderer(bench_cache() / "cold", std::nullopt);
    int n = 0;
    for (auto _ : state) {
        // A new formula each time: nothing cached.
        auto r = renderer.render("x^2 + \\frac{a_" + std::to_string(n++) + "}{b}", false, {Kind::InlineDollar, {}},
                                 16, "1a1a1a", std::nullopt);
        if (!r) state.SkipWithError("the Typst route failed");
        benchmark::DoNotOptimize(r);
    }
}
// The fixed count matters: `n` restarts at 0 with each call of the function, while the folder
// lives on, so a second call would ask for a_0 again. Real time is used because the compiler works
// in its own process.
BENCHMARK(BM_ColdInlineFormulaTypst)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_DiskCacheHit(benchmark::State& state) {
    const latex_render::LatexRenderer renderer(bench_cache() / "warm", std::nullopt);
    const org_ops::LatexDelimiter kind{Kind::InlineDollar, {}};
    // Fills the cache before the timing; without a result there is nothing to hit, so the loop is
    // never entered.
    if (!renderer.render("\\sqrt{x^2+1}", false, kind, 16, "1a1a1a", std::nullopt)) {
        state.SkipWithError("the Typst route failed");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderer.render("\\sqrt{x^2+1}", false, kind, 16, "1a1a1a", std::nullopt));
    }
}
BENCHMARK(BM_DiskCacheHit)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace org_render_latex_bench
