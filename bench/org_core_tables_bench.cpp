// Realigning and recalculating a 200 x 20 table with a column formula.
#include "org_core/org_ops/table_formulas.hpp"
#include "org_core/org_ops/tables.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace org_core_tables_bench {
namespace {

// Times realigning and recalculating one generated table. Its last column is left empty and the
// formula line fills it with the sum of the others, $20=vsum($1..$19) for 20 columns. Cell values
// run from one to three digits (7 in the first cell, 38 below it), so the columns start out
// ragged. The text is const, so every pass begins from that same table.
std::string make_table(int rows, int columns) {
    std::string text = "* Sheet\n";
    for (int c = 1; c <= columns; ++c) text += "| c" + std::to_string(c) + " ";
    text += "|\n|-\n";
    for (int r = 0; r < rows; ++r) {
        for (int c = 1; c < columns; ++c) text += "| " + std::to_string((r * 31 + c * 7) % 1000) + " ";
        text += "|  |\n";
    }
    text += "#+TBLFM: $" + std::to_string(columns) + "=vsum($1..$" + std::to_string(columns - 1) + ")\n";
    return text;
}

void BM_RealignTable(benchmark::State& state) {
    const std::string text = make_table(200, 20);
    // The heading line has no bar, so this finds offset 8, the start of the header row, which puts
    // the cursor inside the table.
    const std::size_t cursor = text.find('|');
    for (auto _ : state) {
        auto extent = org_ops::find_table_extent(text, cursor);
        auto result = org_ops::realign_table(text, extent->start, extent->end, extent->lines, 2, 0);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_RealignTable)->Unit(benchmark::kMicrosecond);

void BM_RecalculateTable(benchmark::State& state) {
    const std::string text = make_table(200, 20);
    const std::size_t cursor = text.find('|');
    for (auto _ : state) {
        auto result = org_ops::table_recalculate(text, cursor, true);
        // An empty result marks the run as failed, so that a pass that changed nothing is not
        // reported as a timing.
        if (!result) state.SkipWithError("recalculation did not apply");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_RecalculateTable)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace org_core_tables_bench
