// The notes index at the sizes real collections reach (10,000 and 50,000
// notes in six folders, three hubs linked from every note, IDs, file and
// heading links): the first read on every core, the next start from the
// cache kept between runs, and the pass after one note was written.
#include "notes_index/folder_index.hpp"
#include "platform/fs.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <thread>

namespace app_notes_index_bench {
namespace {

using quorvel::FolderIndex;
using Path = platform::fs::Path;

const char* const kFolders[] = {"", "projects", "reading", "journal/2025", "journal/2026", "archive/old notes"};

std::string note_path(int i) {
    const char* folder = i < 3 ? "" : kFolders[i % 6];
    const std::string name = i == 0 ? "index" : i == 1 ? "journal" : i == 2 ? "inbox" : fmt::format("note-{}", i);
    return *folder ? fmt::format("{}/{}.org", folder, name) : name + ".org";
}

std::string relative(const std::string& from, const std::string& to) {
    return Path(to).lexically_relative(Path(from).parent_path()).native();
}

struct Folder {
    std::unique_ptr<platform::fs::TempDir> dir;
    Path notes, cache;
};

const Folder& folder_of(int count) {
    static std::map<int, Folder> made;
    if (auto found = made.find(count); found != made.end()) return found->second;
    Folder f;
    f.dir = std::make_unique<platform::fs::TempDir>(platform::fs::TempDir::create("notes-index-bench").value());
    f.notes = platform::fs::canonical_or_self(f.dir->path()) / "notes";
    f.cache = f.dir->path() / "cache.sqlite3";
    std::mt19937 rng(11);
    for (const char* d : kFolders) (void)platform::fs::create_dir_all(f.notes / d);
    for (int i = 0; i < count; ++i) {
        const std::string self = note_path(i);
        std::string text = fmt::format(":PROPERTIES:\n:ID: id-{}\n:END:\n#+title: Note {}\n#+filetags: :t{}:\n\n", i, i,
                                       i % 20);
        for (int h = 0; h < 4; ++h) {
            text += fmt::format("* Heading {} :w{}:\nSome text about heading {} with a [[https://example.org][web link]].\n",
                                h, h, h);
            const int a = i < 3 ? (i + h + 3) % count : static_cast<int>(rng() % 3);
            const int b = static_cast<int>(rng() % count);
            text += fmt::format("See [[id:id-{}][Note {}]] and [[file:{}][Note {}]].\n", a, a,
                                relative(self, note_path(b)), b);
            text += fmt::format("Back to [[*Heading 0]] and [[Heading {}]] in this note.\n\n", h);
        }
        if (i < 3)
            for (int t = 3; t < count; ++t) text += fmt::format("- [[id:id-{}][Note {}]]\n", t, t);
        std::ofstream(f.notes / self, std::ios::binary) << text;
    }
    return made.emplace(count, std::move(f)).first->second;
}

unsigned threads() { return std::max(2u, std::thread::hardware_concurrency()); }

// Every note read (no cache), the graph resolved and the snapshot made.
void BM_NotesIndexCold(benchmark::State& state) {
    const Folder& f = folder_of(static_cast<int>(state.range(0)));
    std::size_t links = 0;
    for (auto _ : state) {
        FolderIndex index(f.notes, Path());
        index.refresh_all(threads());
        links = index.snapshot().graph.data->links.size();
    }
    state.counters["links"] = static_cast<double>(links);
}
BENCHMARK(BM_NotesIndexCold)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The next start: the records from the cache, every note's size and time
// checked, none read.
void BM_NotesIndexWarm(benchmark::State& state) {
    const Folder& f = folder_of(static_cast<int>(state.range(0)));
    {
        FolderIndex index(f.notes, f.cache);
        index.refresh_all(threads());
        index.flush_cache();
    }
    std::size_t read = 0;
    for (auto _ : state) {
        FolderIndex index(f.notes, f.cache);
        index.refresh_all(threads());
        read = index.snapshot().read;
    }
    state.counters["read"] = static_cast<double>(read);
}
BENCHMARK(BM_NotesIndexWarm)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One note written by a save or another program: that note read again and a
// new snapshot (graph, IDs, records) made.
void BM_NotesIndexOneNoteChanged(benchmark::State& state) {
    const Folder& f = folder_of(static_cast<int>(state.range(0)));
    FolderIndex index(f.notes, Path());
    index.refresh_all(threads());
    const Path note = f.notes / note_path(7);
    std::int64_t stamp = 2000;
    for (auto _ : state) {
        struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
        ::utimensat(AT_FDCWD, note.c_str(), times, 0);
        ++stamp;
        index.refresh_paths({note}, threads());
        benchmark::DoNotOptimize(index.snapshot());
    }
}
BENCHMARK(BM_NotesIndexOneNoteChanged)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace app_notes_index_bench
