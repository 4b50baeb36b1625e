// Rope against a plain std::string on a 10 MB text: single-character inserts at
// random places, line lookups and UTF-16 conversions. The string side does what
// a program without a rope would: move the tail on every insert, scan from the
// start for every lookup.
#include "platform/rope.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace platform_core_rope_bench {
namespace {

// Runs the same kinds of edits and lookups on a rope and on a std::string holding one shared
// generated text, so the rates can be set side by side. Positions are drawn before the timed loops
// from fixed seeds, and paired benchmarks use the same seeds. The string side does fewer lookups,
// so compare items per second, not time per iteration. Building a rope and keeping a copy per edit
// are timed for the rope alone. text_size is the lower bound of the text's length, which keeps
// every drawn offset inside it.
constexpr std::size_t text_size = 10 * 1024 * 1024;
constexpr int inserts = 10000;
constexpr int lookups = 1000;
// Each string lookup scans megabytes; fewer of them keep the run short.
constexpr int string_lookups = 20;

// Lines of words with some accented letters and symbols outside the BMP.
const std::string& sample_text() {
    static const std::string text = [] {
        std::mt19937 rng(42);
        // The euro sign and the 5 are separate literals because a hex escape swallows every hex
        // digit after it, so "\xAC5" would be read as one escape. The words cover UTF-8 lengths of
        // one to four bytes.
        const char* const words[] = {"note ", "org ", "caf\xC3\xA9 ", "\xE2\x82\xAC" "5 ", "emoji \xF0\x9F\x98\x80 ",
                                     "* heading ", "- item ", "text "};
        std::string out;
        // The loop overshoots by at most 11 bytes, the longest word (11 bytes) plus a newline
        // added at text_size - 1, so the spare 64 avoid a reallocation.
        out.reserve(text_size + 64);
        while (out.size() < text_size) {
            out += words[rng() % std::size(words)];
            if (rng() % 10 == 0) out += '\n';
        }
        return out;
    }();
    return text;
}

// Returns values from 0 to limit - 1, so limit must not be zero. Equal arguments give equal
// sequences, which is how the rope and string runs get the same insert positions.
std::vector<std::size_t> random_offsets(std::size_t limit, int count, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::vector<std::size_t> out(count);
    for (auto& o : out) o = rng() % limit;
    return out;
}

void BM_RopeInserts(benchmark::State& state) {
    auto offsets = random_offsets(text_size, inserts, 1);
    for (auto _ : state) {
        // Each iteration needs an unedited rope, and building it is kept off the clock.
        state.PauseTiming();
        platform::Rope rope(sample_text());
        state.ResumeTiming();
        // The offsets were drawn for the original length; the text only grows, so they stay in
        // range through all the inserts.
        for (std::size_t offset : offsets) rope.insert(offset, "x");
        benchmark::DoNotOptimize(rope.len());
    }
    state.SetItemsProcessed(state.iterations() * inserts);
}
BENCHMARK(BM_RopeInserts)->Unit(benchmark::kMillisecond);

void BM_StringInserts(benchmark::State& state) {
    auto offsets = random_offsets(text_size, inserts, 1);
    for (auto _ : state) {
        state.PauseTiming();
        std::string text = sample_text();
        state.ResumeTiming();
        for (std::size_t offset : offsets) text.insert(offset, 1, 'x');
        benchmark::DoNotOptimize(text.size());
    }
    state.SetItemsProcessed(state.iterations() * inserts);
}
// An insert moves about half of the 10 MiB on average, so 10000 of them move roughly 50 GB. The
// count is pinned to one iteration for that reason.
BENCHMARK(BM_StringInserts)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RopeBuild(benchmark::State& state) {
    for (auto _ : state) {
        platform::Rope rope(sample_text());
        benchmark::DoNotOptimize(rope.len());
    }
}
BENCHMARK(BM_RopeBuild)->Unit(benchmark::kMillisecond);

void BM_RopeLineLookups(benchmark::State& state) {
    platform::Rope rope(sample_text());
    auto offsets = random_offsets(text_size, lookups, 2);
    // Line numbers are zero-based, so drawing below line_count can pick the last line but not one
    // past it.
    auto lines = random_offsets(rope.line_count(), lookups, 3);
    for (auto _ : state) {
        std::size_t sum = 0;
        for (int i = 0; i < lookups; ++i) {
            sum += rope.offset_to_line(offsets[i]);
            sum += rope.line_to_offset(lines[i]);
        }
        benchmark::DoNotOptimize(sum);
    }
    // Each pass of the inner loop does two lookups, one in each direction, hence the factor 2.
    state.SetItemsProcessed(state.iterations() * lookups * 2);
}
BENCHMARK(BM_RopeLineLookups)->Unit(benchmark::kMicrosecond);

void BM_StringLineLookups(benchmark::State& state) {
    const std::string& text = sample_text();
    // A text with n newlines has n + 1 lines, the last one possibly empty.
    std::size_t line_count = std::count(text.begin(), text.end(), '\n') + 1;
    auto offsets = random_offsets(text_size, string_lookups, 2);
    auto lines = random_offsets(line_count, string_lookups, 3);
    for (auto _ : state) {
        std::size_t sum = 0;
        for (int i = 0; i < string_lookups; ++i) {
            sum += std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offsets[i]), '\n');
            std::size_t at = 0;
            for (std::size_t line = 0; line < lines[i]; ++line) at = text.find('\n', at) + 1;
            sum += at;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * string_lookups * 2);
}
BENCHMARK(BM_StringLineLookups)->Unit(benchmark::kMillisecond);

void BM_RopeUtf16Conversions(benchmark::State& state) {
    platform::Rope rope(sample_text());
    auto offsets = random_offsets(text_size, lookups, 4);
    auto units = random_offsets(rope.utf16_len(), lookups, 5);
    for (auto _ : state) {
        std::size_t sum = 0;
        for (int i = 0; i < lookups; ++i) {
            sum += rope.offset_to_utf16(offsets[i]);
            sum += rope.utf16_to_offset(units[i]);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * lookups * 2);
}
BENCHMARK(BM_RopeUtf16Conversions)->Unit(benchmark::kMicrosecond);

std::size_t string_offset_to_utf16(const std::string& text, std::size_t offset) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        auto b = static_cast<unsigned char>(text[i]);
        // Continuation bytes (10xxxxxx) add nothing, a lead byte adds one unit, and a four-byte
        // lead adds a second for the surrogate pair. C3 A9 gives 1 and F0 9F 98 80 gives 2. An
        // offset inside a character already counts all of its units.
        units += ((b & 0xC0) != 0x80) + (b >= 0xF0);
    }
    return units;
}

// Reads only lead bytes and skips the rest of each character, so text must be valid UTF-8. A count
// beyond the end returns the text's size.
std::size_t string_utf16_to_offset(const std::string& text, std::size_t units) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        std::size_t u = len == 4 ? 2 : 1;
        // A position between the halves of a surrogate pair stops at the start of that character.
        // With "a" followed by a four-byte emoji, 2 units return offset 1 and 3 units return 5.
        if (units < u) break;
        units -= u;
        i += len;
    }
    return i;
}

void BM_StringUtf16Conversions(benchmark::State& state) {
    const std::string& text = sample_text();
    std::size_t total = string_offset_to_utf16(text, text.size());
    auto offsets = random_offsets(text_size, string_lookups, 4);
    auto units = random_offsets(total, string_lookups, 5);
    for (auto _ : state) {
        std::size_t sum = 0;
        for (int i = 0; i < string_lookups; ++i) {
            sum += string_offset_to_utf16(text, offsets[i]);
            sum += string_utf16_to_offset(text, units[i]);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * string_lookups * 2);
}
BENCHMARK(BM_StringUtf16Conversions)->Unit(benchmark::kMillisecond);

void BM_RopeCopyAndEdit(benchmark::State& state) {
    // An undo history keeps a copy per edit: copies must stay cheap.
    platform::Rope rope(sample_text());
    auto offsets = random_offsets(text_size, inserts, 6);
    for (auto _ : state) {
        std::vector<platform::Rope> history;
        // Reserving up front keeps the vector from growing, and moving its ropes, during the
        // edits.
        history.reserve(inserts);
        // Edits go to a copy, so rope stays as built and every iteration starts from the same
        // text.
        platform::Rope current = rope;
        for (std::size_t offset : offsets) {
            // The copy is taken before the edit, so history[k] is the text after k inserts and the
            // first entry is the original. All 10000 copies live at once; held as full strings
            // they would need about 100 GB.
            history.push_back(current);
            current.insert(offset, "y");
        }
        benchmark::DoNotOptimize(history.size());
    }
    state.SetItemsProcessed(state.iterations() * inserts);
}
BENCHMARK(BM_RopeCopyAndEdit)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace platform_core_rope_bench
