// The notes sidebar on a 2,000-file tree (20 folders of 100 notes of 2 KB):
// the scan and sort of the folder pane (warm page cache).

#include <benchmark/benchmark.h>

#include <fstream>
#include <optional>
#include <string>

#include "file_tree/file_tree.hpp"
#include "platform/fs.hpp"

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

}  // namespace

BENCHMARK_MAIN();
