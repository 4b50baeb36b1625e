// The notes sidebar on a 2,000-file tree (20 folders of 100 notes of 2 KB):
// the scan and sort of the folder pane (warm page cache), one keystroke of
// the text filter that reads every note's content (warm content cache), and
// a sidebar frame with all 2,000 rows open (render, layout and scene of the
// headless window, Pango text; the list builds the rows in view).

#include <benchmark/benchmark.h>

#include <fstream>
#include <optional>
#include <string>

#include <cstdlib>

#include "component/init.hpp"
#include "file_tree/file_tree.hpp"
#include "org_core/settings.hpp"
#include "platform/div.hpp"
#include "platform/fs.hpp"
#include "platform/pango_text_system.hpp"
#include "platform/test_app.hpp"
#include "sidebar/sidebar.hpp"
#include "globals/app_globals.hpp"

namespace app_sidebar_bench {
namespace {

// 20 folders of 100 Org notes, each about 2 KB with tags and a few headings.
struct NotesTree {
    platform::fs::TempDir dir = platform::fs::TempDir::create("app-sidebar-bench").value();

    NotesTree() {
        for (int f = 0; f < 20; ++f) {
            auto folder = dir.path() / ("folder" + std::to_string(f));
            std::filesystem::create_directories(folder);
            for (int n = 0; n < 100; ++n) {
                std::string text = "#+TITLE: Note " + std::to_string(n) + "\n#+FILETAGS: :t" + std::to_string(n % 7) +
                                   ":\n\n* Heading " + std::to_string(n) + " :h" + std::to_string(n % 5) + ":\n";
                while (text.size() < 2048) text += "Some body text of the note, word " + std::to_string(text.size()) + ".\n";
                std::ofstream(folder / ("note" + std::to_string(n) + ".org")) << text;
            }
        }
    }
    const platform::fs::Path& root() const { return dir.path(); }
};

NotesTree& tree() {
    static NotesTree t;
    return t;
}

void BM_ScanAndSort(benchmark::State& state) {
    NotesTree& t = tree();
    for (auto _ : state) {
        std::vector<quorvel::FileEntry> entries;
        std::size_t next = 10000;
        quorvel::scan_directory(t.root(), 0, entries, next);
        auto sorted = quorvel::sort_tree(entries, quorvel::SortMode::DateModified);
        benchmark::DoNotOptimize(sorted);
    }
}
BENCHMARK(BM_ScanAndSort)->Unit(benchmark::kMillisecond);

// The sidebar over the tree, shown as the one favourite folder.
struct SidebarWindow {
    platform::TestApp t;
    platform::fs::TempDir home = platform::fs::TempDir::create("app-sidebar-bench-home").value();
    std::unique_ptr<platform::Window> window;
    std::optional<platform::Entity<quorvel::Sidebar>> sidebar;

    SidebarWindow() {
        ::setenv("HOME", home.path().c_str(), 1);
        auto config = home.path() / ".config" / "quorvel";
        std::filesystem::create_directories(config);
        std::ofstream(config / "settings.json") << "{\n  \"default_save_directory\": \"" << tree().root().string()
                                                << "\",\n  \"animations\": false\n}";
        std::ofstream(config / "state.json") << "{\n  \"favorite_folders\": [\"" << tree().root().string() << "\"]\n}";
        platform::register_bundled_fonts();
        t.app.set_text_system(platform::make_pango_text_system());
        component::init(t.app);
        t.app.set_global(quorvel::SettingsGlobal{settings::AppSettings::load()});
        window = t.open_window(
            [this](platform::Window&, platform::App&) -> platform::AnyElement {
                if (!sidebar) return platform::div();
                return platform::AnyElement(platform::div().size_full().child(platform::view(*sidebar)));
            },
            platform::WindowOptions{.size = {900, 700}});
        sidebar = t.app.new_entity<quorvel::Sidebar>([&](quorvel::Sidebar::Cx& cx) { return quorvel::Sidebar::make(*window, cx); });
        t.run_until_parked();
    }
    template <class F>
    void with(F f) {
        sidebar->update(t.app, [&](quorvel::Sidebar& s, quorvel::Sidebar::Cx& cx) { f(s, cx); });
    }
};

// The UI thread's share of a key typed in the filter: the rows by name and
// summary (the contents are searched on the pool, not measured here).
void BM_FilterKeystrokeOnTheUiThread(benchmark::State& state) {
    SidebarWindow w;
    const char* texts[] = {"zebra", "zebr"};
    int i = 0;
    for (auto _ : state) {
        w.with([&](quorvel::Sidebar& s, quorvel::Sidebar::Cx& cx) { s.filter_text_changed(texts[i++ % 2], cx); });
    }
    state.counters["rows"] = static_cast<double>(w.sidebar->read(w.t.app).visible_entries.size());
}
BENCHMARK(BM_FilterKeystrokeOnTheUiThread)->Unit(benchmark::kMillisecond);

// A key and its content search to the end (every note read and searched).
void BM_FilterKeystrokeWithContentSearch(benchmark::State& state) {
    SidebarWindow w;
    const char* texts[] = {"zebra", "zebr"};
    int i = 0;
    for (auto _ : state) {
        w.with([&](quorvel::Sidebar& s, quorvel::Sidebar::Cx& cx) { s.filter_text_changed(texts[i++ % 2], cx); });
        w.t.run_until_parked();
    }
}
BENCHMARK(BM_FilterKeystrokeWithContentSearch)->Unit(benchmark::kMillisecond);

void BM_SidebarFrame2000Rows(benchmark::State& state) {
    SidebarWindow w;
    w.with([](quorvel::Sidebar& s, quorvel::Sidebar::Cx& cx) {
        std::vector<std::size_t> folders;
        for (const quorvel::FileEntry& e : s.right_entries)
            if (e.is_dir) folders.push_back(e.id);
        for (std::size_t id : folders) s.toggle_right_expanded(id, cx);
    });
    w.t.run_until_parked();
    w.window->draw();
    for (auto _ : state) {
        w.with([](quorvel::Sidebar&, quorvel::Sidebar::Cx& cx) { cx.notify(); });
        w.window->draw();
    }
    state.counters["rows"] = static_cast<double>(w.sidebar->read(w.t.app).visible_entries.size());
}
BENCHMARK(BM_SidebarFrame2000Rows)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace app_sidebar_bench
