// The settings window over the default key table and three user bindings:
// a frame of the whole window (all seven pages built from the settings, the
// Keymap page shown with its 79 rows; render, layout and scene of the
// headless window, Pango text) while keymap.json keeps its size and time, so
// the page's bindings come from its snapshot; and a frame of the Keymap page
// alone.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "component/root.hpp"
#include "platform/div.hpp"
#include "platform/fs.hpp"
#include "platform/pango_text_system.hpp"
#include "platform/test_app.hpp"
#include "platform/window.hpp"
#include "settings_panel/keymap_page.hpp"
#include "settings_panel/settings_panel.hpp"
#include "globals/app_globals.hpp"
#include "kit/kit_init.hpp"

namespace app_settings_window_bench {
namespace {

// A HOME with three user bindings (one disables a key) and an "Ollama URL"
// on a loopback port nothing listens on.
struct BenchHome {
    platform::fs::TempDir home = platform::fs::TempDir::create("app-settings-bench-home").value();
    BenchHome() {
        ::setenv("HOME", home.path().c_str(), 1);
        auto config = home.path() / ".config" / "quorvel";
        std::filesystem::create_directories(config);
        std::ofstream(config / "keymap.json") << R"([{"bindings": {"cmd-j": "Save", "cmd-u": "Quit", "cmd-y": null}}])";
        std::ofstream(config / "settings.json") << R"({"ai": {"ollama_url": "http://127.0.0.1:9"}, "animations": false})";
    }
};

struct SettingsWindow {
    BenchHome home;
    platform::TestApp t;
    std::optional<platform::Entity<quorvel::SettingsPanel>> panel;
    std::optional<platform::Entity<component::Root>> root;
    std::unique_ptr<platform::Window> window;

    SettingsWindow() {
        platform::register_bundled_fonts();
        t.app.set_text_system(platform::make_pango_text_system());
        quorvel::init_widget_kit(t.app);
        t.app.set_global(quorvel::SettingsGlobal{settings::AppSettings::load()});
        window = t.open_window(
            [this](platform::Window& w, platform::App& app) {
                if (!panel)
                    panel = app.new_entity<quorvel::SettingsPanel>(
                        [&](quorvel::SettingsPanel::Cx& cx) { return quorvel::SettingsPanel(w, cx); });
                if (!root) root = component::Root::create(*panel, w, app);
                return platform::view(*root);
            },
            platform::WindowOptions{.size = {900, 556}});
        t.run_until_parked();
        window->draw();
        // The Keymap page, fifth in the sidebar.
        window->simulate_click(window->bounds_of("0-4")->center());
        t.run_until_parked();
        window->draw();
    }
    std::size_t rows() {
        auto page = panel->read(t.app).keymap_page();
        return page.update(t.app, [](quorvel::KeymapPage& p, quorvel::KeymapPage::Cx&) { return p.snapshot(); })->rows.size();
    }
};

void BM_SettingsWindowFrameKeymapShown(benchmark::State& state) {
    SettingsWindow w;
    if (!w.window->bounds_of("keymap-page")) state.SkipWithError("the Keymap page is not shown");
    for (auto _ : state) {
        w.panel->update(w.t.app, [](quorvel::SettingsPanel&, quorvel::SettingsPanel::Cx& cx) { cx.notify(); });
        w.window->draw();
    }
    state.counters["rows"] = static_cast<double>(w.rows());
}
BENCHMARK(BM_SettingsWindowFrameKeymapShown)->Unit(benchmark::kMillisecond);

struct KeymapWindow {
    BenchHome home;
    platform::TestApp t;
    std::optional<platform::Entity<quorvel::KeymapPage>> page;
    std::unique_ptr<platform::Window> window;

    KeymapWindow() {
        platform::register_bundled_fonts();
        t.app.set_text_system(platform::make_pango_text_system());
        quorvel::init_widget_kit(t.app);
        window = t.open_window(
            [this](platform::Window& w, platform::App& app) {
                if (!page)
                    page = app.new_entity<quorvel::KeymapPage>(
                        [&](quorvel::KeymapPage::Cx& cx) { return quorvel::KeymapPage(w, cx); });
                return platform::AnyElement(platform::div().size_full().child(platform::view(*page)));
            },
            platform::WindowOptions{.size = {900, 556}});
        t.run_until_parked();
        window->draw();
    }
};

void BM_KeymapPageFrame(benchmark::State& state) {
    KeymapWindow w;
    for (auto _ : state) {
        w.page->update(w.t.app, [](quorvel::KeymapPage&, quorvel::KeymapPage::Cx& cx) { cx.notify(); });
        w.window->draw();
    }
    auto snap = w.page->update(w.t.app, [](quorvel::KeymapPage& p, quorvel::KeymapPage::Cx&) { return p.snapshot(); });
    state.counters["rows"] = static_cast<double>(snap->rows.size());
}
BENCHMARK(BM_KeymapPageFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace app_settings_window_bench
