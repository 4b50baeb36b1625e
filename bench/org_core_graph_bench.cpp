// The note graph and its layout at the sizes a large notes folder reaches: a
// scan of 5,000 notes with 20,000 links, community detection, and the force
// layout on 2,000 nodes (one step, and a whole cool-down with the graph view's
// parameters).
#include "org_core/force_layout.hpp"
#include "org_core/graph.hpp"

#include "platform/fs.hpp"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kNotes = 5000;
constexpr int kLinksPerNote = 4;
constexpr int kFolders = 20;
constexpr int kCluster = 50;  // notes link mostly within their cluster
constexpr std::size_t kLayoutNodes = 2000;

std::string note_name(int i) { return fmt::format("f{}/note-{}.org", i % kFolders, i); }

// Four distinct other nodes for node i: cluster mates most of the time,
// anyone now and then.
std::vector<int> link_targets(std::mt19937& rng, int i, int count) {
    std::vector<int> targets;
    while (targets.size() < kLinksPerNote) {
        const int t = rng() % 5 == 0 ? static_cast<int>(rng() % count)
                                     : (i / kCluster) * kCluster + static_cast<int>(rng() % kCluster);
        if (t == i || t >= count || std::find(targets.begin(), targets.end(), t) != targets.end()) continue;
        targets.push_back(t);
    }
    return targets;
}

// The folder is written once per run and removed at exit.
const platform::fs::TempDir& notes_folder() {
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

const graph::GraphData& scanned_graph() {
    static const graph::GraphData g = graph::scan_directory(notes_folder().path());
    return g;
}

// The layout's graph: 2,000 nodes with 8,000 links made the same way.
const std::vector<std::pair<std::size_t, std::size_t>>& layout_links() {
    static const auto links = [] {
        std::mt19937 rng(11);
        std::vector<std::pair<std::size_t, std::size_t>> out;
        const int n = static_cast<int>(kLayoutNodes);
        for (int i = 0; i < n; ++i) {
            for (const int t : link_targets(rng, i, n)) {
                out.emplace_back(static_cast<std::size_t>(i), static_cast<std::size_t>(t));
            }
        }
        return out;
    }();
    return links;
}

const graph::GraphData& layout_graph() {
    static const graph::GraphData g = [] {
        graph::GraphData out;
        for (std::size_t i = 0; i < kLayoutNodes; ++i) {
            graph::GraphNode node;
            node.id = fmt::format("n{}", i);
            out.nodes.push_back(std::move(node));
        }
        for (const auto& [a, b] : layout_links()) {
            out.links.push_back({out.nodes[a].id, out.nodes[b].id, graph::LinkType::Reference});
        }
        out.rebuild_indices();
        return out;
    }();
    return g;
}

force_layout::ForceParams graph_view_params() {
    force_layout::ForceParams p;
    p.charge_strength = -700.0f;
    p.collide_padding = 20.0f;
    p.link_strength = 0.3f;
    p.link_iterations = 1;
    p.alpha_decay = 0.05f;
    p.alpha_target = 0.0f;
    p.alpha_min = 0.001f;
    p.velocity_decay = 0.25f;
    p.center_strength = 0.3f;
    p.enable_collide = true;
    p.enable_center = true;
    return p;
}

void BM_GraphScan(benchmark::State& state) {
    const auto& folder = notes_folder();
    std::size_t links = 0;
    for (auto _ : state) {
        const auto g = graph::scan_directory(folder.path());
        links = g.links.size();
        benchmark::DoNotOptimize(links);
    }
    state.counters["nodes"] = static_cast<double>(scanned_graph().nodes.size());
    state.counters["links"] = static_cast<double>(links);
}
BENCHMARK(BM_GraphScan)->Unit(benchmark::kMillisecond);

void BM_Communities5000(benchmark::State& state) {
    const auto& g = scanned_graph();
    for (auto _ : state) benchmark::DoNotOptimize(g.detect_communities());
    state.counters["links"] = static_cast<double>(g.links.size());
}
BENCHMARK(BM_Communities5000)->Unit(benchmark::kMillisecond);

void BM_Communities2000(benchmark::State& state) {
    const auto& g = layout_graph();
    for (auto _ : state) benchmark::DoNotOptimize(g.detect_communities());
    state.counters["links"] = static_cast<double>(g.links.size());
}
BENCHMARK(BM_Communities2000)->Unit(benchmark::kMillisecond);

void BM_LayoutTick(benchmark::State& state) {
    force_layout::ForceSimulation sim(kLayoutNodes, layout_links(), graph_view_params());
    // Let the spiral settle first, so the step sees a typical layout.
    for (int i = 0; i < 60; ++i) sim.tick();
    for (auto _ : state) {
        sim.alpha = 0.5f;  // keep it warm: a cooled simulation does nothing
        sim.tick();
        benchmark::DoNotOptimize(sim.nodes.data());
    }
    state.counters["links"] = static_cast<double>(layout_links().size());
}
BENCHMARK(BM_LayoutTick)->Unit(benchmark::kMillisecond);

void BM_LayoutCoolDown(benchmark::State& state) {
    int steps = 0;
    for (auto _ : state) {
        force_layout::ForceSimulation sim(kLayoutNodes, layout_links(), graph_view_params());
        steps = 0;
        while (sim.alpha >= sim.params.alpha_min) {
            sim.tick();
            ++steps;
        }
        benchmark::DoNotOptimize(sim.nodes.data());
    }
    state.counters["steps"] = steps;
}
BENCHMARK(BM_LayoutCoolDown)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
