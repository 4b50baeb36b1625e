// The rich text view over the preview HTML of the generated 880 KB note, with
// the real text system in a 900 × 1000 window: `set_text` on the UI thread
// (copy and send, the parse left to the worker); the frame that applies a
// worker's result (every block measured; warm: the text system has shaped the
// same note before, cold: a new text system); a frame after a wheel scroll.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "base/init.hpp"
#include "base/text/text_view.hpp"
#include "generated_org.hpp"
#include "org_render/preview.hpp"
#include "platform/div.hpp"
#include "platform/pango_text_system.hpp"
#include "platform/test_app.hpp"

namespace panekit_base_text_view_bench {
namespace {

const std::string& note_html() {
    static const std::string html = preview::org_to_html(generated_org(880 << 10), std::nullopt, "1a1a1a", 14);
    return html;
}

std::shared_ptr<platform::TextSystem> pango(bool fresh = false) {
    static std::shared_ptr<platform::TextSystem> shared = [] {
        platform::register_bundled_fonts();
        return platform::make_pango_text_system();
    }();
    return fresh ? platform::make_pango_text_system() : shared;
}

struct Preview {
    platform::TestApp t;
    std::optional<platform::Entity<base::TextViewState>> state;
    std::unique_ptr<platform::Window> window;

    explicit Preview(std::shared_ptr<platform::TextSystem> ts) {
        t.app.set_text_system(std::move(ts));
        base::init(t.app);
        state = base::TextViewState::html("", t.app);
        platform::WindowOptions options;
        options.size = {900, 1000};
        window = t.open_window(
            [this](platform::Window&, platform::App&) {
                return platform::AnyElement(platform::div().size_full().font_family("IBM Plex Sans").text_size(14).child(
                    base::TextView(*state).scrollable(true)));
            },
            options);
        frame();
    }
    void frame() {
        window->refresh();
        window->draw();
    }
    template <class F>
    void update(F f) {
        state->update(t.app, [&](base::TextViewState& s, base::TextViewState::Cx& cx) { f(s, cx); });
    }
    // Shows `html` as the worker would, then draws.
    void show(const std::string& html) {
        update([&](base::TextViewState& s, base::TextViewState::Cx& cx) { s.set_text(html, cx); });
        t.run_until_parked();
        frame();
    }
};

// The note with its n-th word changed, as after a keystroke.
std::string edited(std::size_t n) {
    std::string html = note_html();
    std::size_t at = html.find("<p>", html.size() / 2);
    if (at != std::string::npos) html.insert(at + 3, "edit" + std::to_string(n) + " ");
    return html;
}

void BM_SetText(benchmark::State& state) {
    Preview p(pango());
    std::size_t n = 0;
    for (auto _ : state) {
        std::string next = edited(++n);
        state.ResumeTiming();
        p.update([&](base::TextViewState& s, base::TextViewState::Cx& cx) { s.set_text(std::move(next), cx); });
        state.PauseTiming();
        p.t.run_until_parked();  // the worker's parse, outside the measured time
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(note_html().size());
}
BENCHMARK(BM_SetText)->Iterations(8)->Unit(benchmark::kMillisecond);

void apply_frames(benchmark::State& state, bool cold) {
    auto p = std::make_unique<Preview>(pango());
    p->show(note_html());
    std::size_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (cold) {
            p = std::make_unique<Preview>(pango(true));
        }
        std::string next = edited(++n);
        base::UpdateOptions request{next, nullptr, 0, false};
        auto parsed = base::parse_content(true, request);
        std::uint64_t generation = 0;
        p->update([&](base::TextViewState& s, base::TextViewState::Cx& cx) {
            s.set_text(next, cx);
            generation = s.generation();
        });
        state.ResumeTiming();
        p->update([&](base::TextViewState& s, base::TextViewState::Cx& cx) {
            s.apply_update({std::move(*parsed), generation, false}, cx);
        });
        p->frame();
        state.PauseTiming();
        state.counters["measured"] = static_cast<double>(p->state->read(p->t.app).list_state().measured_last_frame());
        p->t.run_until_parked();  // the dropped worker result of the same request
        state.ResumeTiming();
    }
}
void BM_ApplyResultFrame(benchmark::State& state) { apply_frames(state, false); }
BENCHMARK(BM_ApplyResultFrame)->Iterations(6)->Unit(benchmark::kMillisecond);
void BM_ApplyResultFrameCold(benchmark::State& state) { apply_frames(state, true); }
BENCHMARK(BM_ApplyResultFrameCold)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ScrolledFrame(benchmark::State& state) {
    Preview p(pango());
    p.show(note_html());
    p.update([](base::TextViewState& s, base::TextViewState::Cx&) { s.list_state().scroll_by(20000); });
    p.frame();
    float dy = -120;
    const std::uint64_t before = p.window->frame_count();
    for (auto _ : state) {
        // The wheel event marks the window dirty; the scroll draws the frame itself.
        p.window->simulate_scroll({400, 500}, platform::ScrollDelta{{0, dy}, false});
        dy = -dy;
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(p.window->frame_count() - before),
                                                  benchmark::Counter::kAvgIterations);
    state.counters["built"] = static_cast<double>(p.state->read(p.t.app).list_state().built_range().end -
                                                  p.state->read(p.t.app).list_state().built_range().start);
    state.counters["blocks"] = static_cast<double>(p.state->read(p.t.app).blocks().size());
    state.counters["measured"] = static_cast<double>(p.state->read(p.t.app).list_state().measured_last_frame());
    state.counters["top"] = static_cast<double>(p.state->read(p.t.app).list_state().logical_scroll_top().item_ix);
    {
        const auto& ls = p.state->read(p.t.app).list_state();
        auto r = ls.built_range();
        if (auto b = ls.bounds_for_item(r.start)) state.counters["h0"] = b->size.height;
        state.counters["content"] = ls.content_size().height;
    }
}
BENCHMARK(BM_ScrolledFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace panekit_base_text_view_bench
