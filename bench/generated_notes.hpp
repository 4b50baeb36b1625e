#pragma once
// A generated notes folder for the benchmarks: 5,000 notes in 20 folders,
// each with a title, file tags, a heading with an ID and four links (by
// title, by file, by ID, by heading), mostly to notes of its own cluster of
// 50. Written once per run into a temporary folder removed at exit.

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/fs.hpp"

namespace generated_notes {

constexpr int kNotes = 5000;
constexpr int kLinksPerNote = 4;
constexpr int kFolders = 20;
constexpr int kCluster = 50;  // notes link mostly within their cluster

inline std::string note_name(int i) { return fmt::format("f{}/note-{}.org", i % kFolders, i); }

// Four distinct other nodes for node i: cluster mates most of the time,
// anyone now and then.
inline std::vector<int> link_targets(std::mt19937& rng, int i, int count) {
    std::vector<int> targets;
    while (targets.size() < kLinksPerNote) {
        const int t = rng() % 5 == 0 ? static_cast<int>(rng() % count)
                                     : (i / kCluster) * kCluster + static_cast<int>(rng() % kCluster);
        if (t == i || t >= count || std::find(targets.begin(), targets.end(), t) != targets.end()) continue;
        targets.push_back(t);
    }
    return targets;
}

inline const platform::fs::TempDir& notes_folder() {
    static const auto folder = [] {
        auto dir = std::make_unique<platform::fs::TempDir>(platform::fs::TempDir::create("graph-bench").value());
        std::mt19937 rng(7);
        for (int f = 0; f < kFolders; ++f) {
            if (!platform::fs::create_dir_all(dir->path() / fmt::format("f{}", f)).ok()) std::abort();
        }
        for (int i = 0; i < kNotes; ++i) {
            std::string text = fmt::format("#+TITLE: Note {}\n#+FILETAGS: :t{}:all:\n", i, i % 30);
            text += fmt::format("* TODO Topic {} :work:\n:PROPERTIES:\n:ID: id-{}\n:END:\n", i, i);
            text += "Some prose about the topic, with a few words of filler to read through.\n";
            const auto targets = link_targets(rng, i, kNotes);
            for (int l = 0; l < kLinksPerNote; ++l) {
                const int t = targets[l];
                switch (l) {
                    case 0: text += fmt::format("See [[Note {}]].\n", t); break;
                    case 1: text += fmt::format("Also [[file:../{}][this]].\n", note_name(t)); break;
                    case 2: text += fmt::format("By id [[id:id-{}]].\n", t); break;
                    default: text += fmt::format("** Detail {}\nAnd [[*Topic {}]].\n", l, t); break;
                }
            }
            // Plain writes: a flush to disk per note would make the setup take a minute.
            std::ofstream out(dir->path() / note_name(i), std::ios::binary);
            out << text;
            if (!out) std::abort();
        }
        return dir;
    }();
    return *folder;
}

}  // namespace generated_notes
