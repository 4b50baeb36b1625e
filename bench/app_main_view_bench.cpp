// The main window's key path and frame: the keystroke interceptor on an
// ordinary key, C-u 1000 a and one typed character in a 1 MB note (through
// the editor observer, preview shown and hidden), and a whole frame of the
// window with its menu bar, header, 60 lines and a message (render, layout
// and scene; the headless window does not rasterise); a burst of typing in
// a note of 20,000 headings with the column view shown and hidden; exporting the
// preview benchmark's 880 KB note to HTML: the UI thread's share (text and
// settings copied, the outcome reported) and the pool's page and flushed
// write (the conversion has its own benchmark); and the answer of set
// property in a 1 MB note; building the main view over 5,000 notes; a typed
// character and a Page Down with their frames in notes of 1, 10 and 40 MiB.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "column_view/column_view_pane.hpp"
#include "component/init.hpp"
#include "actions/actions.hpp"
#include "backlinks/backlinks_pane.hpp"
#include "export/export_commands.hpp"
#include "generated_notes.hpp"
#include "graph/graph_pane.hpp"
#include "generated_org.hpp"
#include "generated_render_note.hpp"
#include "interceptor/keystroke_interceptor.hpp"
#include "keymap/key_bindings.hpp"
#include "keymap/universal_argument.hpp"
#include "main_view/app_view.hpp"
#include "windows/main_view_commands.hpp"
#include "menu/menu_bar.hpp"
#include "commands/org_command_listeners.hpp"
#include "org_commands/org_command_context.hpp"
#include "org_core/properties.hpp"
#include "org_editor/org_highlight.hpp"
#include "org_editor/prefix_arg.hpp"
#include "org_render/html_helpers.hpp"
#include "platform/accessibility.hpp"
#include "platform/div.hpp"
#include "platform/fs.hpp"
#include "platform/pango_text_system.hpp"
#include "platform/test_app.hpp"
#include "sidebar/sidebar_pane.hpp"
#include "globals/app_globals.hpp"
#include "window_host/bounds_writer.hpp"
#include "window_host/window_host.hpp"

namespace app_main_view_bench {
namespace {

using org_editor::OrgEditor;
using quorvel::AppView;

struct NoHost final : quorvel::WindowHost {
    std::vector<platform::DisplayInfo> displays() const override { return {}; }
    platform::Result<platform::Window*> open_window(platform::NativeWindowOptions, platform::Window::RootFn) override {
        return platform::Error("no windows here");
    }
    void activate_window(platform::Window&) override {}
    void close_window(platform::Window&) override {}
    std::optional<std::string> window_display(platform::Window&) const override { return std::nullopt; }
    bool is_fullscreen(platform::Window&) const override { return false; }
    void toggle_maximized(platform::Window&) override {}
    void on_close_request(platform::Window&, std::function<bool()>) override {}
    void quit() override {}
};

struct MainWindow {
    platform::TestApp t;
    std::optional<platform::fs::TempDir> home;
    NoHost host;
    std::unique_ptr<platform::Window> window;
    std::optional<platform::Entity<AppView>> view;
    std::optional<platform::Entity<quorvel::MenuBar>> menu_bar;
    platform::Subscription interceptor;

    // With `column_view`, the real column view panel instead of its placeholder.
    explicit MainWindow(const std::string& text, bool column_view = false) {
        home.emplace(std::move(platform::fs::TempDir::create("app-main-view-bench")).value());
        ::setenv("HOME", home->path().c_str(), 1);
        platform::register_bundled_fonts();
        t.app.set_text_system(platform::make_pango_text_system());
        component::init(t.app);
        org_highlight::register_language();
        t.app.set_global(quorvel::SettingsGlobal{settings::AppSettings{}});
        t.app.set_global(quorvel::UaGlobal{});
        t.app.set_global(org_editor::PrefixArg{});
        (void)quorvel::register_keybindings(t.app);
        interceptor = quorvel::install_keystroke_interceptor(t.app);
        window = t.open_window(
            [this](platform::Window&, platform::App&) -> platform::AnyElement {
                if (!view) return platform::div();
                return platform::AnyElement(
                    platform::div().size_full().flex_col().child(platform::view(*menu_bar)).child(platform::view(*view)));
            },
            platform::WindowOptions{.size = {900, 700}});
        menu_bar = t.app.new_entity<quorvel::MenuBar>([](quorvel::MenuBar::Cx& cx) { return quorvel::MenuBar::make(cx); });
        auto writer = quorvel::BoundsWriter::create(t.app, [](const quorvel::SavedBounds&) {});
        view = t.app.new_entity<AppView>([&](AppView::Cx& cx) {
            quorvel::PanelPorts ports = quorvel::PanelPorts::placeholders();
            if (column_view) ports.column_view = quorvel::ColumnViewPane::create(t.app);
            return AppView::make(*window, host, writer, std::move(ports), quorvel::main_view_commands(), cx);
        });
        const AppView& v = view->read(t.app);
        t.app.set_global(quorvel::MinibufferGlobal{v.minibuffer().downgrade(), v.editor().downgrade()});
        t.app.update_global<quorvel::UaGlobal>([&](quorvel::UaGlobal& g, platform::App&) { g.editor = v.editor().downgrade(); });
        auto path = home->path() / "note.org";
        (void)platform::fs::write_atomic(path, text);
        editor().update(t.app, [&](OrgEditor& e, OrgEditor::Cx& cx) { (void)e.open_file(path, *window, cx); });
        t.run_until_parked();
        // Mid-text, where typing costs the most.
        std::size_t middle = editor().read(t.app).current_text(t.app).size() / 2;
        editor().update(t.app, [&](OrgEditor& e, OrgEditor::Cx& cx) { e.move_cursor_to(middle, *window, cx); });
        t.run_until_parked();
    }
    const platform::Entity<OrgEditor>& editor() { return view->read(t.app).editor(); }
    void key(const char* k) { window->dispatch_keystroke(platform::Keystroke::parse(k).value()); }
    void frame() {
        view->update(t.app, [](AppView&, AppView::Cx& cx) { cx.notify(); });
        window->draw();
    }
};

void BM_InterceptorOrdinaryKey(benchmark::State& state) {
    MainWindow w("* A\nsome text\n");
    auto k = platform::Keystroke::parse("right").value();
    for (auto _ : state) benchmark::DoNotOptimize(quorvel::intercept_keystroke(k, *w.window, w.t.app));
}
BENCHMARK(BM_InterceptorOrdinaryKey);

void BM_UniversalArgument1000aIn1MB(benchmark::State& state) {
    MainWindow w(generated_org(1 << 20));
    for (auto _ : state) {
        for (const char* k : {"ctrl-u", "1", "0", "0", "0"}) w.key(k);
        w.key("a");
        state.PauseTiming();
        w.t.run_until_parked();
        state.ResumeTiming();
    }
}
// Fixed iterations: each keystroke in 1 MB starts the background decoration
// pass, which the untimed settling waits for.
BENCHMARK(BM_UniversalArgument1000aIn1MB)->Iterations(20)->Unit(benchmark::kMillisecond);

// Arg 0: preview hidden, 1: shown.
void BM_TypedCharacterIn1MB(benchmark::State& state) {
    MainWindow w(generated_org(1 << 20));
    w.view->update(w.t.app, [&](AppView& v, AppView::Cx&) { v.show_preview = state.range(0) == 1; });
    for (auto _ : state) {
        w.key("x");
        state.PauseTiming();
        w.t.run_until_parked();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TypedCharacterIn1MB)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);

// One typed character and one Page Down in the middle of notes of 1, 10 and
// 40 MiB, each with the frame that shows it (render, layout, scene), then a
// pause long enough for what waits for the typing to stop (the decorations
// of the text). Nothing of it should grow with the note: the three sizes'
// times stay alike.
void BM_KeyWithFrameInLargeNote(benchmark::State& state, const char* key) {
    MainWindow w(generated_org(std::size_t(state.range(0)) << 20));
    // As the desktop's windows draw while no assistive technology listens.
    platform::set_records_accessibility(*w.window, w.t.app, false);
    w.view->update(w.t.app, [](AppView& v, AppView::Cx&) { v.show_preview = false; });
    w.t.advance_clock(std::chrono::seconds(2));
    for (auto _ : state) {
        w.key(key);
        w.t.run_until_parked();
        if (state.range(1)) w.t.advance_clock(std::chrono::seconds(1));
    }
}
BENCHMARK_CAPTURE(BM_KeyWithFrameInLargeNote, typed, "x")
    ->ArgsProduct({{1, 10, 40}, {0, 1}})
    ->ArgNames({"MiB", "pause"})
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeyWithFrameInLargeNote, page_down, "pagedown")
    ->ArgsProduct({{1, 10, 40}, {0}})
    ->ArgNames({"MiB", "pause"})
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);

// A note shaped like a real outline of 20,000 headings (6.6 MB): a drawer
// with an ID and an Effort under each top heading, three sections of prose,
// lists, a table and a source block below it.
std::string twenty_thousand_headings() {
    std::string out = "#+title: Generated note\n\n";
    const std::string prose =
        "Table idea detail org summary item *org* heading review review heading value heading result. "
        "Value block block *detail* org detail detail. Org result property [[https://example.org/task][task]] review "
        "link result table. Table [[https://example.org/detail][detail]] detail block item idea table result.\n\n";
    for (int k = 0; k * 7 < 20000; ++k) {
        out += "* " + std::string(k % 3 == 0 ? "TODO " : k % 3 == 1 ? "DONE " : "") + "Heading " + std::to_string(k) +
               " :tag:plan:\n:PROPERTIES:\n:ID: " + std::to_string(100000 + k) + "\n:EFFORT: 1:00\n:END:\n\n";
        for (int sub = 0; sub < 3; ++sub) {
            out += "** Section " + std::to_string(k) + "." + std::to_string(sub) + "\n" + prose + prose;
            out += "- [ ] Source item meeting =formula= result.\n- [X] Detail [[file:other.org][project]] idea.\n\n";
            out += "*** Details\n| name | count | share |\n|------+-------+-------|\n| idea | 12 | 0.25 |\n"
                   "| plan | 7 | 0.50 |\n\n#+begin_src python\ndef f(x):\n    return x * 2\n#+end_src\n\n";
        }
    }
    return out;
}

// Ten characters typed mid-note, each with the work that follows it, then the
// pause after them, in which the column view (Arg 1: shown, 0: hidden) is
// rebuilt on the pool: what typing costs in all, per burst.
void BM_TypedBurstIn20000Headings(benchmark::State& state) {
    static const std::string text = twenty_thousand_headings();
    const bool shown = state.range(0) == 1;
    MainWindow w(text, true);
    if (shown) w.window->dispatch_action(column_view::ToggleColumnView{});
    w.t.run_until_parked();
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            w.key("x");
            w.t.run_until_parked();
        }
        w.t.advance_clock(AppView::column_view_typing_pause);
        w.t.run_until_parked();
    }
    state.SetItemsProcessed(state.iterations() * 10);
    state.counters["rows"] = static_cast<double>(w.view->read(w.t.app).ports().column_view->rows().size());
}
BENCHMARK(BM_TypedBurstIn20000Headings)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_MainWindowFrame(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += i % 10 == 0 ? "* Heading " + std::to_string(i) + "\n" : "Some *bold* text and a [[link]] on line " + std::to_string(i) + "\n";
    MainWindow w(text);
    w.view->read(w.t.app).minibuffer().update(w.t.app, [](quorvel::Minibuffer& m, quorvel::Minibuffer::Cx& cx) {
        m.show_message("Wrote note.org", cx);
    });
    w.frame();
    w.frame();  // the shaping cache is warm
    for (auto _ : state) w.frame();
}
BENCHMARK(BM_MainWindowFrame)->Unit(benchmark::kMillisecond);

void BM_ExportUiThreadShare880KB(benchmark::State& state) {
    MainWindow w(rendered_note());
    AppView& v = const_cast<AppView&>(w.view->read(w.t.app));
    const quorvel::ExportOutcome outcome{true, "Exported to ~/note.html", std::nullopt};
    for (auto _ : state) {
        benchmark::DoNotOptimize(quorvel::export_job(quorvel::ExportFormat::html, v, w.t.app));
        quorvel::report_export(outcome, v, w.t.app);
        state.PauseTiming();
        w.t.run_until_parked();
        state.ResumeTiming();
    }
}
// Fixed iterations: each report leaves a message timer pending, which the settling walks.
BENCHMARK(BM_ExportUiThreadShare880KB)->Iterations(50)->Unit(benchmark::kMillisecond);

void BM_ExportPageAndWrite880KB(benchmark::State& state) {
    MainWindow w(rendered_note());
    quorvel::ExportJob job = quorvel::export_job(quorvel::ExportFormat::html, w.view->read(w.t.app), w.t.app);
    // A body of the note's size; converting it here would typeset its formulas cold.
    const std::string body = preview::html_escape(job.text);
    for (auto _ : state)
        benchmark::DoNotOptimize(quorvel::write_export(job, quorvel::html_page(job.title, body)));
}
BENCHMARK(BM_ExportPageAndWrite880KB)->Iterations(20)->Unit(benchmark::kMillisecond);

// The answer of set property in a 1 MB note: the new text computed, the
// whole text replaced as one undoable edit, and the editor brought in line;
// the value alternates so every answer changes the note.
void BM_SetPropertyIn1MB(benchmark::State& state) {
    MainWindow w(generated_org(1 << 20));
    const auto context = quorvel::org_command_context(quorvel::AppView::weak_view(w.view->downgrade()), w.window->id(), w.t.app);
    auto snap = quorvel::snapshot_editor(context, w.t.app).value();
    auto heading = properties::find_heading_at_offset(snap.text, snap.cursor).value();
    const auto place = quorvel::CapturedPlace::line(snap, heading.offset, snap.text.find('\n', heading.offset));
    int n = 0;
    for (auto _ : state) {
        const std::string value = ++n % 2 ? "1:00" : "2:00";
        auto outcome = quorvel::replace_whole_text(
            context, place,
            [&](const std::string& current) -> std::optional<std::string> {
                auto next = properties::set_property(current, heading.offset, "Effort", value);
                return next ? std::optional(std::move(*next)) : std::nullopt;
            },
            w.t.app);
        benchmark::DoNotOptimize(outcome);
        state.PauseTiming();
        w.t.run_until_parked();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SetPropertyIn1MB)->Iterations(20)->Unit(benchmark::kMillisecond);

// Building the main view over a folder of 5,000 notes: the editor, the
// minibuffer, the graph view and the backlinks panel (their folder scan is
// handed to the pool and not timed; a view dropped before it ran cancels
// it). Arg 1 adds the sidebar, which reads the folder's tags itself.
void BM_BuildMainViewOver5000Notes(benchmark::State& state) {
    MainWindow w("* A\n");
    const auto& folder = generated_notes::notes_folder();
    w.t.app.update_global<quorvel::SettingsGlobal>([&](quorvel::SettingsGlobal& g, platform::App&) {
        g.settings.default_save_directory = folder.path().string();
    });
    auto writer = quorvel::BoundsWriter::create(w.t.app, [](const quorvel::SavedBounds&) {});
    for (auto _ : state) {
        quorvel::PanelPorts ports = quorvel::PanelPorts::placeholders();
        ports.graph_view = quorvel::GraphPane::create(*w.window, w.t.app);
        ports.backlinks_panel = quorvel::BacklinksPane::create(*w.window, w.t.app);
        if (state.range(0)) ports.sidebar = quorvel::SidebarPane::create(*w.window, w.host, w.t.app);
        auto built = w.t.app.new_entity<AppView>(
            [&](AppView::Cx& cx) { return AppView::make(*w.window, w.host, writer, std::move(ports), quorvel::main_view_commands(), cx); });
        benchmark::DoNotOptimize(built);
        state.PauseTiming();
        {
            auto dropped = std::move(built);
        }
        w.t.run_until_parked();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildMainViewOver5000Notes)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace app_main_view_bench
