// The preview view over the generated 880 KB note, with the real text system:
// `update_content` on the UI thread with unchanged inputs (the digest only)
// and with a changed text (digest and spawn: the text is handed over, as the
// editor hands over the copy it makes of its text); and the whole road from
// `update_content` to the new HTML shown — conversion, the view's parse and
// the frame that applies it — with its parts timed apart. The measuring of a
// 2,000-character paragraph is panekit_base_bench's BM_MeasureParagraph.
// BM_KeystrokeToPreview: from one typed character to the frame that shows the
// new text, on the 1 MiB note of the test support's note generator, and
// BM_ParsePreviewHtmlAfterEdit, the view's parse of that note's HTML after it;
// BM_ParsePreviewHtmlFirstTime, that parse of HTML never met, and
// BM_SwitchToLongNote, from a short note's preview to the 1 MiB note shown.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "base/init.hpp"
#include "base/text/format/html.hpp"
#include "base/text/format/html_segments.hpp"
#include "component/init.hpp"
#include "generated_org.hpp"
#include "org_render/org_preview.hpp"
#include "org_render/preview.hpp"
#include "platform/div.hpp"
#include "platform/fs.hpp"
#include "platform/process.hpp"
#include "platform/pango_text_system.hpp"
#include "platform/system_services.hpp"
#include "platform/test_app.hpp"

namespace org_render_preview_view_bench {
namespace {

const std::string& note() {
    static const std::string text = generated_org(880 << 10);
    return text;
}

std::shared_ptr<platform::TextSystem> pango() {
    static std::shared_ptr<platform::TextSystem> ts = [] {
        platform::register_bundled_fonts();
        return platform::make_pango_text_system();
    }();
    return ts;
}

struct Window {
    platform::TestApp t;
    std::optional<platform::Entity<preview::OrgPreview>> preview;
    std::unique_ptr<platform::Window> window;

    Window() {
        t.app.set_text_system(pango());
        base::init(t.app);
        preview = preview::OrgPreview::create(t.app);
        platform::WindowOptions options;
        options.size = {900, 1000};
        window = t.open_window([this](platform::Window&, platform::App&) { return platform::view(*preview); }, options);
    }
    void update(std::string&& text, const char* path = "/notes/note.org") {
        preview->update(t.app, [&](preview::OrgPreview& p, preview::OrgPreview::Cx& cx) {
            p.update_content(std::move(text), std::string(path), 14, platform::system_accent_color(), cx);
        });
    }
    void frame() {
        window->refresh();
        window->draw();
    }
};

std::string edited(std::size_t n) {
    std::string text = note();
    text.insert(text.size() / 2, " edit" + std::to_string(n));
    return text;
}

void BM_UpdateUnchanged(benchmark::State& state) {
    Window w;
    w.update(std::string(note()));
    w.t.run_until_parked();
    std::string text = note();
    for (auto _ : state) w.update(std::move(text));  // unchanged: the text stays
}
BENCHMARK(BM_UpdateUnchanged)->Unit(benchmark::kMillisecond);

void BM_UpdateChanged(benchmark::State& state) {
    Window w;
    std::vector<std::string> texts = {edited(1), edited(2)};
    std::size_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string text = texts[++n % 2];
        state.ResumeTiming();
        w.update(std::move(text));
        // Replaced tasks are cancelled and skip their work; settle now and then.
        if (n % 32 == 0) {
            state.PauseTiming();
            w.t.run_until_parked();
            texts[n / 32 % 2] = edited(n);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_UpdateChanged)->Unit(benchmark::kMillisecond);

void BM_ConvertNote(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(preview::org_to_html(note(), std::string("/notes"), "1a1a1a", 14));
}
BENCHMARK(BM_ConvertNote)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ParsePreviewHtml(benchmark::State& state) {
    const std::string html = preview::org_to_html(note(), std::string("/notes"), "1a1a1a", 14);
    for (auto _ : state) benchmark::DoNotOptimize(html::parse(html));
}
BENCHMARK(BM_ParsePreviewHtml)->Iterations(5)->Unit(benchmark::kMillisecond);

// Everything runs on this thread here; in the app the conversion and the
// parse run on the pool and only the final frame on the UI thread.
void BM_UpdateToApplied(benchmark::State& state) {
    Window w;
    w.update(std::string(note()));
    w.t.run_until_parked();
    w.frame();
    std::size_t n = 0;
    for (auto _ : state) {
        w.update(edited(++n));
        w.t.run_until_parked();
        w.frame();
    }
    const auto& view = w.preview->read(w.t.app).view_state().read(w.t.app);
    state.counters["blocks"] = static_cast<double>(view.blocks().size());
    state.counters["html"] = static_cast<double>(view.text().size());
}
BENCHMARK(BM_UpdateToApplied)->Iterations(5)->Unit(benchmark::kMillisecond);

// The generator's note of 1 MiB, as a person's large note looks: headings
// with drawers and tags, paragraphs, lists, tables, source blocks, formulas.
const std::string& generated_note() {
    static const std::string text = [] {
        auto dir = platform::fs::TempDir::create("preview-keystroke-bench").value();
        const auto path = dir.path() / "note.org";
        platform::process::Command command;
        command.program = "python3";
        command.args = {QUORVEL_MAKE_NOTE, path.string(), std::to_string(1 << 20)};
        const auto outcome = platform::process::run(command);
        if (!outcome.ok() || !outcome.value().success()) std::abort();
        return platform::fs::read_to_string(path).value();
    }();
    return text;
}

// The view's parse of the preview HTML after one character typed into the
// middle of the 1 MiB note: only the segment that holds it is parsed again.
void BM_ParsePreviewHtmlAfterEdit(benchmark::State& state) {
    std::string text = generated_note();
    const std::size_t middle = text.find("\n* ", text.size() / 2) + 1;
    html::SegmentParser parser;
    (void)parser.parse(preview::org_to_html(text, std::string("/notes"), "1a1a1a", 14));
    std::size_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        text.insert(middle, 1, static_cast<char>('a' + n++ % 26));
        const std::string html = preview::org_to_html(text, std::string("/notes"), "1a1a1a", 14);
        state.ResumeTiming();
        benchmark::DoNotOptimize(parser.parse(html));
    }
    state.counters["segments"] = static_cast<double>(parser.last_segments());
    state.counters["parsed"] = static_cast<double>(parser.last_parsed());
}
BENCHMARK(BM_ParsePreviewHtmlAfterEdit)->Iterations(5)->Unit(benchmark::kMillisecond);

// The time a person waits after a key: the character typed into the middle of
// the note, then conversion, the view's parse and the one frame that shows it
// (all on this thread here; in the program the first two run on the pool).
// The blocks out of view are measured in later frames, not counted here.
// Formulas come from the caches, filled before the timing starts.
void BM_KeystrokeToPreview(benchmark::State& state) {
    Window w;
    std::string text = generated_note();
    const std::size_t middle = text.find("\n* ", text.size() / 2) + 1;
    w.update(std::string(text));
    for (int round = 0; round < 20 && (round == 0 || w.preview->read(w.t.app).formulas_pending() > 0); ++round) {
        w.t.run_until_parked();
        w.frame();
    }
    std::size_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        text.insert(middle, 1, static_cast<char>('a' + n++ % 26));
        std::string typed = text;
        state.ResumeTiming();
        w.update(std::move(typed));
        w.t.dispatcher->run_until_parked();
        w.frame();
        state.PauseTiming();
        const auto& p = w.preview->read(w.t.app);
        if (p.shown_generation() != p.generation() || p.view_state().read(w.t.app).parse_pending())
            state.SkipWithError("the frame did not show the last text");
        w.t.run_until_parked();  // the rest of the blocks measured, as idle frames do
        state.ResumeTiming();
    }
    const auto& p = w.preview->read(w.t.app);
    state.counters["note_bytes"] = static_cast<double>(text.size());
    state.counters["blocks"] = static_cast<double>(p.view_state().read(w.t.app).blocks().size());
}
BENCHMARK(BM_KeystrokeToPreview)->Iterations(5)->Unit(benchmark::kMillisecond);

// The view's parse of the 1 MiB note's HTML met for the first time (a fresh
// parser: every segment is new), as when the note is opened.
void BM_ParsePreviewHtmlFirstTime(benchmark::State& state) {
    const std::string html = preview::org_to_html(generated_note(), std::string("/notes"), "1a1a1a", 14);
    for (auto _ : state) {
        html::SegmentParser parser;
        benchmark::DoNotOptimize(parser.parse(html));
    }
}
BENCHMARK(BM_ParsePreviewHtmlFirstTime)->Iterations(5)->Unit(benchmark::kMillisecond);

// A window whose preview shows a short note, where a switch starts from.
std::unique_ptr<Window> window_showing_a_short_note() {
    auto w = std::make_unique<Window>();
    w->update("* Short note\nA line.\n", "/notes/short.org");
    w->t.run_until_parked();
    w->frame();
    return w;
}

// A switch to the 1 MiB note from a short one: from `update_content` to the
// frame that shows the note (its conversion, the view's parse of HTML it
// never met, the frame), formulas from the caches filled before the timing.
void BM_SwitchToLongNote(benchmark::State& state) {
    {
        Window warm;
        warm.update(std::string(generated_note()));
        for (int round = 0; round < 20 && (round == 0 || warm.preview->read(warm.t.app).formulas_pending() > 0); ++round)
            warm.t.run_until_parked();
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto w = window_showing_a_short_note();
        std::string text = generated_note();
        state.ResumeTiming();
        w->update(std::move(text), "/notes/long.org");
        w->t.dispatcher->run_until_parked();
        w->frame();
        state.PauseTiming();
        const auto& p = w->preview->read(w->t.app);
        if (p.shown_path() != "/notes/long.org" || p.view_state().read(w->t.app).parse_pending())
            state.SkipWithError("the frame did not show the long note");
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SwitchToLongNote)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace org_render_preview_view_bench

namespace org_render_preview_view_bench {
namespace {

// Notes whose one block is huge: a source block of 20,000 lines and a table of
// 3,000 rows, each between two short paragraphs.
std::string huge_block_note(bool table) {
    std::string text = "* Large\nBefore the block.\n\n";
    if (table) {
        text += "| Name | Value | Note |\n|------+-------+------|\n";
        for (int i = 0; i < 3000; ++i)
            text += "| row " + std::to_string(i) + " | " + std::to_string(i * 7) + " | some words in a cell |\n";
    } else {
        text += "#+begin_src python\n";
        for (int i = 0; i < 20000; ++i) text += "value_" + std::to_string(i) + " = compute(" + std::to_string(i) + ")  # a comment\n";
        text += "#+end_src\n";
    }
    return text + "\nAfter the block.\n";
}

// The UI thread's share of a switch to such a note: the longest of the frames
// that follow once its conversion and parse are done (they run on the pool in
// the program). A frame over 16 ms is a stutter a person sees.
void BM_LongestFrameAfterSwitchToHugeBlock(benchmark::State& state) {
    const bool table = state.range(0) == 1;
    double longest_ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = window_showing_a_short_note();
        w->update(huge_block_note(table), "/notes/huge.org");
        w->t.dispatcher->run_until_parked();
        state.ResumeTiming();
        for (int i = 0; i < 30; ++i) {
            const auto start = std::chrono::steady_clock::now();
            w->t.dispatcher->run_until_parked();
            w->frame();
            longest_ms = std::max(longest_ms, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        state.PauseTiming();
        const auto& p = w->preview->read(w->t.app);
        if (p.shown_path() != "/notes/huge.org") state.SkipWithError("the note was not shown");
        w.reset();
        state.ResumeTiming();
    }
    state.counters["longest_frame_ms"] = longest_ms;
}
BENCHMARK(BM_LongestFrameAfterSwitchToHugeBlock)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace org_render_preview_view_bench
