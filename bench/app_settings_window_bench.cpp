// A frame of the settings window (render with every page built, layout and
// scene of the headless window, Pango text) on three of its pages: General
// (the first shown), Editor (seven rows with switches, a number field and a
// dropdown) and Keymap (the key-binding editor). The AI page's model lookup
// points at a closed loopback port, so nothing is contacted.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "component/init.hpp"
#include "component/setting/settings.hpp"
#include "platform/pango_text_system.hpp"
#include "platform/test_app.hpp"
#include "platform/window.hpp"
#include "settings_panel/settings_panel.hpp"
#include "startup/app_globals.hpp"

namespace {

struct SettingsWindow {
    platform::TestApp t;
    std::optional<platform::Entity<quorvel::SettingsPanel>> panel;
    std::unique_ptr<platform::Window> window;

    explicit SettingsWindow(std::size_t page) {
        platform::register_bundled_fonts();
        t.app.set_text_system(platform::make_pango_text_system());
        component::init(t.app);
        settings::AppSettings s;
        s.ai.ollama_url = "http://127.0.0.1:9";
        t.app.set_global(quorvel::SettingsGlobal{s});
        window = t.open_window(
            [this](platform::Window&, platform::App&) {
                return panel ? platform::view(*panel) : platform::AnyElement(platform::empty_element());
            },
            platform::WindowOptions{.size = {900, 556}});
        panel = t.app.new_entity<quorvel::SettingsPanel>(
            [&](quorvel::SettingsPanel::Cx& cx) { return quorvel::SettingsPanel(*window, cx); });
        window->refresh();
        t.run_until_parked();
        component::Settings("app-settings")
            .state(*window, t.app)
            .update(t.app, [&](component::SettingsState& st, platform::Context<component::SettingsState>&) {
                st.selected_page = page;
            });
        window->refresh();
        t.run_until_parked();
        window->draw();
    }
};

void frame(benchmark::State& state, std::size_t page) {
    SettingsWindow w(page);
    for (auto _ : state) {
        w.t.app.notify(w.panel->id());
        w.window->draw();
    }
}

void BM_SettingsWindowFrameGeneral(benchmark::State& state) { frame(state, 0); }
void BM_SettingsWindowFrameEditor(benchmark::State& state) { frame(state, 2); }
void BM_SettingsWindowFrameKeymap(benchmark::State& state) { frame(state, 4); }
BENCHMARK(BM_SettingsWindowFrameGeneral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsWindowFrameEditor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsWindowFrameKeymap)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
