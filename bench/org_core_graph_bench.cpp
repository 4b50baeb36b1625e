// The note graph and its layout at the sizes a large notes folder reaches: a
// scan of 5,000 notes with 20,000 links, community detection, and the force
// layout on 2,000 nodes (one step, one step with the graph view's radii, and
// a whole cool-down with the graph view's parameters), and the settled layout
// of generated notes folders of 300 and 5,000 notes (hubs linked from every note).
#include "org_core/force_layout.hpp"
#include "org_core/graph.hpp"
#include "platform/fs.hpp"
#include "platform/process.hpp"

#include "generated_notes.hpp"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace org_core_graph_bench {
namespace {

using generated_notes::kLinksPerNote;
using generated_notes::link_targets;
using generated_notes::notes_folder;
constexpr std::size_t kLayoutNodes = 2000;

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
    p.theta = 0.9f;
    p.exact_up_to = 2000;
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

// The program's notes index: the first read of the folder (graph and ID index
// from one read of each file), then a refresh after one note was written.
void BM_NotesIndexFirstRead(benchmark::State& state) {
    const auto& folder = notes_folder();
    std::size_t ids = 0;
    for (auto _ : state) {
        graph::FolderScan scan(folder.path());
        scan.refresh();
        benchmark::DoNotOptimize(scan.graph().links.size());
        ids = scan.id_index().ids.size();
    }
    state.counters["ids"] = static_cast<double>(ids);
}
BENCHMARK(BM_NotesIndexFirstRead)->Unit(benchmark::kMillisecond);

void BM_NotesIndexRefreshOneNote(benchmark::State& state) {
    const auto& folder = notes_folder();
    graph::FolderScan scan(folder.path());
    scan.refresh();
    const auto note = folder.path() / generated_notes::note_name(0);
    const std::string text = platform::fs::read_to_string(note).value();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!platform::fs::write_atomic(note, text + fmt::format("Edit {}.\n", ++round)).ok()) std::abort();
        state.ResumeTiming();
        if (!scan.refresh()) std::abort();
        benchmark::DoNotOptimize(scan.graph().links.size());
        benchmark::DoNotOptimize(scan.id_index().ids.size());
    }
    (void)platform::fs::write_atomic(note, text);
}
BENCHMARK(BM_NotesIndexRefreshOneNote)->Unit(benchmark::kMillisecond);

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

// The step as the graph view runs it: node radii grown by degree
// (5 × (0.5 × √degree + 1)), so the collision force sees the view's discs.
void BM_LayoutTickGraphViewRadii(benchmark::State& state) {
    force_layout::ForceSimulation sim(kLayoutNodes, layout_links(), graph_view_params());
    const auto& g = layout_graph();
    for (std::size_t i = 0; i < kLayoutNodes; ++i)
        sim.nodes[i].radius = 5.0f * (0.5f * std::sqrt(static_cast<float>(g.degree(g.nodes[i].id))) + 1.0f);
    for (int i = 0; i < 60; ++i) sim.tick();
    for (auto _ : state) {
        sim.alpha = 0.5f;
        sim.tick();
        benchmark::DoNotOptimize(sim.nodes.data());
    }
    state.counters["links"] = static_cast<double>(layout_links().size());
}
BENCHMARK(BM_LayoutTickGraphViewRadii)->Unit(benchmark::kMillisecond);

// Steps until the layout stands still; the number of steps.
int cool_down(force_layout::ForceSimulation& sim) {
    int steps = 0;
    while (sim.alpha >= sim.params.alpha_min) {
        sim.tick();
        ++steps;
    }
    benchmark::DoNotOptimize(sim.nodes.data());
    return steps;
}

void BM_LayoutCoolDown(benchmark::State& state) {
    int steps = 0;
    for (auto _ : state) {
        force_layout::ForceSimulation sim(kLayoutNodes, layout_links(), graph_view_params());
        steps = cool_down(sim);
    }
    state.counters["steps"] = steps;
}
BENCHMARK(BM_LayoutCoolDown)->Unit(benchmark::kMillisecond)->Iterations(3);

// A folder written by the notes-folder generator: sub-folders, id:, file: and
// heading links, and three hub notes linked from every other note.
const graph::GraphData& generated_folder_graph(std::size_t notes) {
    static std::map<std::size_t, graph::GraphData> graphs;
    auto found = graphs.find(notes);
    if (found != graphs.end()) return found->second;
    auto dir = platform::fs::TempDir::create("graph-settle-bench").value();
    platform::process::Command command;
    command.program = "python3";
    command.args = {QUORVEL_MAKE_NOTES_FOLDER, dir.path().string(), std::to_string(notes)};
    const auto outcome = platform::process::run(command);
    if (!outcome.ok() || !outcome.value().success()) std::abort();
    return graphs.emplace(notes, graph::scan_directory(dir.path())).first->second;
}

// From a new layout to the frame where it stands still, as the graph view
// builds it: every note, its links, discs grown by degree.
void BM_SettledLayoutOfNotesFolder(benchmark::State& state) {
    const auto& g = generated_folder_graph(static_cast<std::size_t>(state.range(0)));
    std::vector<std::pair<std::size_t, std::size_t>> links;
    for (const auto& link : g.links) {
        const auto a = g.node_index.find(link.source);
        const auto b = g.node_index.find(link.target);
        if (a != g.node_index.end() && b != g.node_index.end()) links.emplace_back(a->second, b->second);
    }
    int steps = 0;
    for (auto _ : state) {
        force_layout::ForceSimulation sim(g.nodes.size(), links, graph_view_params());
        for (std::size_t i = 0; i < g.nodes.size(); ++i)
            sim.nodes[i].radius = 5.0f * (0.5f * std::sqrt(static_cast<float>(g.degree(g.nodes[i].id))) + 1.0f);
        steps = cool_down(sim);
    }
    state.counters["nodes"] = static_cast<double>(g.nodes.size());
    state.counters["links"] = static_cast<double>(links.size());
    state.counters["max_degree"] = static_cast<double>(g.max_degree());
    state.counters["steps"] = steps;
}
BENCHMARK(BM_SettledLayoutOfNotesFolder)->Arg(300)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Folders of 10,000 and 50,000 notes with eight links a note (80,000 and
// 400,000), mostly within clusters of 50, a fifth anywhere and a few hubs,
// discs grown by degree as the graph view grows them: one step of the
// running layout, and the whole cool-down from the start spiral.
force_layout::ForceSimulation large_layout(std::size_t n) {
    std::mt19937 rng(13);
    std::vector<std::pair<std::size_t, std::size_t>> links;
    std::vector<float> degree(n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        for (int l = 0; l < 8; ++l) {
            std::size_t t;
            if (l == 0 && rng() % 3 == 0) t = rng() % 5;  // a hub
            else if (rng() % 5 == 0) t = rng() % n;
            else t = (i / 50) * 50 + rng() % 50;
            if (t >= n || t == i) continue;
            links.emplace_back(i, t);
            degree[i] += 1.0f;
            degree[t] += 1.0f;
        }
    }
    force_layout::ForceSimulation sim(n, std::move(links), graph_view_params());
    for (std::size_t i = 0; i < n; ++i) sim.nodes[i].radius = 5.0f * (0.5f * std::sqrt(degree[i]) + 1.0f);
    return sim;
}

void BM_LayoutStepLarge(benchmark::State& state) {
    force_layout::ForceSimulation sim = large_layout(static_cast<std::size_t>(state.range(0)));
    for (int i = 0; i < 30; ++i) sim.tick();
    for (auto _ : state) {
        sim.alpha = 0.2f;
        sim.tick();
        benchmark::DoNotOptimize(sim.nodes.data());
    }
    state.counters["links"] = static_cast<double>(sim.links.size());
}
BENCHMARK(BM_LayoutStepLarge)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_LayoutCoolDownLarge(benchmark::State& state) {
    int steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        force_layout::ForceSimulation sim = large_layout(static_cast<std::size_t>(state.range(0)));
        state.ResumeTiming();
        steps = cool_down(sim);
    }
    state.counters["steps"] = steps;
}
BENCHMARK(BM_LayoutCoolDownLarge)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace org_core_graph_bench
