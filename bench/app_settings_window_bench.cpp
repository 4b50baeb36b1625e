// The settings window's Keymap page over the default table and three user
// bindings (79 rows): a frame of the page (render, layout and scene of the
// headless window, Pango text) with keymap.json unchanged, so the bindings
// come from the page's snapshot.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "platform/div.hpp"
#include "platform/fs.hpp"
#include "platform/pango_text_system.hpp"
#include "platform/test_app.hpp"
#include "platform/window.hpp"
#include "settings_panel/keymap_page.hpp"
#include "startup/kit_init.hpp"

namespace {

struct KeymapWindow {
    platform::fs::TempDir home = platform::fs::TempDir::create("app-settings-bench-home").value();
    platform::TestApp t;
    std::optional<platform::Entity<quorvel::KeymapPage>> page;
    std::unique_ptr<platform::Window> window;

    KeymapWindow() {
        ::setenv("HOME", home.path().c_str(), 1);
        auto config = home.path() / ".config" / "quorvel";
        std::filesystem::create_directories(config);
        std::ofstream(config / "keymap.json") << R"([{"bindings": {"cmd-j": "Save", "cmd-u": "Quit", "cmd-y": null}}])";
        platform::register_bundled_fonts();
        t.app.set_text_system(platform::make_pango_text_system());
        quorvel::init_widget_kit(t.app);
        window = t.open_window(
            [this](platform::Window& w, platform::App& app) {
                if (!page)
                    page = app.new_entity<quorvel::KeymapPage>(
                        [&](quorvel::KeymapPage::Cx& cx) { return quorvel::KeymapPage(w, cx); });
                return platform::AnyElement(platform::div().size_full().overflow_y_scroll().child(platform::view(*page)));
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

BENCHMARK_MAIN();
