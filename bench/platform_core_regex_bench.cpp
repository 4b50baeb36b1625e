// Throughput of the regex facade over a generated Org text of about 1 MB.
#include "platform/regex.hpp"
#include "platform/unicode.hpp"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace platform_core_regex_bench {
namespace {

using platform::regex::Limits;
using platform::regex::Regex;

// Generates one Org text on first use and times regex work over it. Seven benchmarks pass a
// pattern to run_find_all, which compiles it before the loop and reports matches and bytes per
// second. The capture, replacement and case-insensitive search benchmarks loop over the same text
// themselves, and BM_CompileLimited times compilation without touching it. The text is a
// function-local static that the callers fetch before their loops, so generating it is not timed.
const std::string& org_text() {
    static const std::string text = [] {
        // The fixed seed gives the same text on every run of a build, which keeps timings and
        // match counts comparable.
        std::mt19937 rng(42);
        const char* words[] = {"note", "idée", "project", "straße", "plan", "review", "日本語", "data",
                               "meeting", "Zürich", "draft", "todo"};
        // The 12 must equal the number of entries in words: a smaller number leaves words unused,
        // a larger one reads past the array.
        auto word = [&] { return std::string(words[rng() % 12]); };
        std::string t;
        t.reserve(1 << 20);
        int n = 0;
        // The size is checked only between sections, so the last section is finished whole and the
        // text ends slightly above 1 MiB.
        while (t.size() < (1u << 20)) {
            const int level = 1 + static_cast<int>(rng() % 3);
            t.append(static_cast<std::size_t>(level), '*');
            t += (rng() % 3 == 0) ? " TODO " : " ";
            t += word() + " " + word();
            if (rng() % 4 == 0) t += " :work:home:";
            t += "\n";
            // n advances only when a drawer is written, so the ids are unique and run id-0, id-1,
            // id-2 without gaps.
            if (rng() % 2 == 0) t += ":PROPERTIES:\n:ID: id-" + std::to_string(n++) + "\n:END:\n";
            const int lines = 2 + static_cast<int>(rng() % 6);
            for (int l = 0; l < lines; ++l) {
                for (int w = 0; w < 8; ++w) {
                    // Markup takes three of the ten outcomes, so about seven in ten items are
                    // plain words.
                    switch (rng() % 10) {
                        case 0: t += "*" + word() + "* "; break;
                        case 1: t += "[[file:" + word() + ".org][" + word() + "]] "; break;
                        // Months run from 01 to 09 and days from 10 to 19, so each date exists and
                        // has two-digit parts: draws of 4 and 3 give <2024-05-13 Mon>. The weekday
                        // is fixed text.
                        case 2: t += "<2024-0" + std::to_string(1 + rng() % 9) + "-1" + std::to_string(rng() % 10) + " Mon> "; break;
                        default: t += word() + " ";
                    }
                }
                // About one body line in five ends in CRLF, so patterns meet both line endings;
                // headings and drawers use a plain newline.
                t += (rng() % 5 == 0) ? "\r\n" : "\n";
            }
            if (rng() % 6 == 0) t += "| a | b |\n|---+---|\n| 1 | 2 |\n";
        }
        return t;
    }();
    return text;
}

void run_find_all(benchmark::State& state, const char* pattern, Limits limits) {
    const std::string& text = org_text();
    auto re = Regex::compile(pattern, limits);
    // A pattern that does not compile marks the benchmark as failed and returns before re is
    // dereferenced.
    if (!re.ok()) {
        state.SkipWithError(re.error().message().c_str());
        return;
    }
    std::size_t matches = 0;
    for (auto _ : state) {
        const auto spans = re->find_all(text);
        matches = spans.size();
        benchmark::DoNotOptimize(spans.data());
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_Headings(benchmark::State& state) {
    run_find_all(state, "(?m)^(\\*+)\\s+(?:(TODO|DONE)\\s+)?(.*?)(?:\\s+(:[[:alnum:]_@#%:]+:))?[ \\t]*$",
                 Limits::Unlimited);
}
void BM_Links(benchmark::State& state) {
    run_find_all(state, "\\[\\[([^\\]]+)\\](?:\\[([^\\]]+)\\])?\\]", Limits::Unlimited);
}
void BM_Timestamps(benchmark::State& state) {
    run_find_all(state, "<(\\d{4})-(\\d{2})-(\\d{2})(?: (\\w+))?>", Limits::Unlimited);
}
void BM_Words(benchmark::State& state) { run_find_all(state, "\\w+", Limits::Unlimited); }
void BM_Emphasis(benchmark::State& state) {
    // The characters around the stars belong to the match. In " *note* *plan* " the first match
    // takes the space between the two words, so "*plan*" has no leading space left and is not
    // matched.
    run_find_all(state, "(?:^|[\\s(])\\*([^\\s*](?:[^*\\n]*[^\\s*])?)\\*(?:$|[\\s).,;:!?])", Limits::Unlimited);
}
void BM_UserPatternLimited(benchmark::State& state) { run_find_all(state, "(?i)zürich|straße", Limits::Limited); }
// No x occurs in the text, so every match is empty and the search has to step forward by itself
// after each one.
void BM_EmptyMatches(benchmark::State& state) { run_find_all(state, "x*", Limits::Unlimited); }

void BM_CapturesAll(benchmark::State& state) {
    const std::string& text = org_text();
    // Static, so the pattern is compiled once even when the library calls this function several
    // times to settle the iteration count.
    static const Regex re("(?m)^:(\\w+):\\s*(.*)$");
    for (auto _ : state) {
        std::size_t n = 0;
        re.for_each(text, [&](const auto& c) {
            // Summing the second group's length makes each match deliver a capture and gives the
            // loop a result to keep.
            n += c.get(2).size();
            return true;
        });
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_ReplaceAll(benchmark::State& state) {
    const std::string& text = org_text();
    static const Regex re("\\bTODO\\b");
    for (auto _ : state) benchmark::DoNotOptimize(re.replace_all_literal(text, "DONE"));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_CompileLimited(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Regex::compile("[[:alpha:]]+-(\\d+)|\\w+@\\w+", Limits::Limited));
}

void BM_FindCaseInsensitive(benchmark::State& state) {
    const std::string& text = org_text();
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::unicode::find_case_insensitive(text, "NOT-PRESENT ÉTÉ"));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_Headings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Links)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Timestamps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Words)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Emphasis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserPatternLimited)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyMatches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CapturesAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileLimited)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindCaseInsensitive)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace platform_core_regex_bench
