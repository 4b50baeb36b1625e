// The editor hands the document its whole text after every edit: the unchanged
// case must stay a comparison without allocation, the changed case one rebuild.
#include "org_core/document.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace org_core_document_bench {
namespace {

std::string sample_text(std::size_t bytes) {
    std::string text;
    int n = 0;
    while (text.size() < bytes) text += "* Heading " + std::to_string(n++) + "\nSome body text with *bold* words.\n";
    return text;
}

void BM_SetTextUnchanged(benchmark::State& state) {
    const std::string text = sample_text(static_cast<std::size_t>(state.range(0)));
    document::OrgDocument doc;
    doc.set_text(text);
    for (auto _ : state) {
        doc.set_text(text);
        benchmark::DoNotOptimize(doc.dirty);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SetTextUnchanged)->Arg(64 << 10)->Arg(1 << 20);

void BM_SetTextChanged(benchmark::State& state) {
    std::string text = sample_text(static_cast<std::size_t>(state.range(0)));
    document::OrgDocument doc;
    doc.set_text(text);
    bool flip = false;
    for (auto _ : state) {
        text.back() = (flip = !flip) ? 'x' : '\n';
        doc.set_text(text);
        benchmark::DoNotOptimize(doc.dirty);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SetTextChanged)->Arg(64 << 10)->Arg(1 << 20);

}  // namespace
}  // namespace org_core_document_bench
