// The scan after a pause in the edits on a 10 MiB note: the lines a few typed
// characters touched scanned again and spliced into the last scan, against
// the whole scan it replaces.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "generated_org.hpp"
#include "org_editor/reanalysis.hpp"

namespace org_editor_reanalysis_bench {

namespace {

struct TypedNote {
    org_editor::ScannedText before;
    org_editor::EditedSpan edited;
    std::string text;
};

// A few characters typed into a paragraph line in the middle of the note.
const TypedNote& typed_note() {
    static const TypedNote note = [] {
        TypedNote n;
        const std::string text = generated_org(10 << 20);
        n.before = {std::make_shared<const std::string>(text),
                    org_ops::compute_org_decorations(text, org_ops::SubSuperMode::All), org_ops::SubSuperMode::All};
        std::size_t at = text.find("\nSome /italic/", text.size() / 2) + 6;
        n.text = text;
        for (int i = 0; i < 5; ++i, ++at) {
            n.text.insert(at, "x");
            n.edited.add(at, at, 1);
        }
        return n;
    }();
    return note;
}

void BM_ReanalysisSplicedAfterTyping10MiB(benchmark::State& state) {
    const TypedNote& n = typed_note();
    for (auto _ : state)
        benchmark::DoNotOptimize(org_editor::rescan_after_edits(n.before, n.edited, n.text, org_ops::SubSuperMode::All));
}
BENCHMARK(BM_ReanalysisSplicedAfterTyping10MiB)->Unit(benchmark::kMillisecond);

void BM_ReanalysisWholeScan10MiB(benchmark::State& state) {
    const TypedNote& n = typed_note();
    for (auto _ : state)
        benchmark::DoNotOptimize(org_ops::compute_org_decorations(n.text, org_ops::SubSuperMode::All));
}
BENCHMARK(BM_ReanalysisWholeScan10MiB)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace org_editor_reanalysis_bench
