#pragma once
// Where a random editor session takes its decisions from: a seeded generator
// (the tests; the same seed gives the same session) or the bytes of a fuzzer's
// input (the fuzz target; the session ends when they run out). Plain data and
// no global state: one `Choices` per session, used on one thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <span>

namespace org_editor_random {

class Choices {
public:
    static Choices seeded(std::uint64_t seed);
    // The bytes are borrowed: they must outlive the choices.
    static Choices from_bytes(std::span<const std::uint8_t> bytes);

    // A number in [0, n); 0 when n is 0 or the bytes ran out.
    std::size_t below(std::size_t n);
    // True about once in `n` draws.
    bool one_in(std::size_t n) { return below(n) == 0; }
    // A fuzzer's bytes are used up (never for a seeded source).
    bool exhausted() const { return bytes_ && used_ >= bytes_->size(); }

private:
    std::uint64_t next();

    std::mt19937_64 generator_;
    std::optional<std::span<const std::uint8_t>> bytes_;
    std::size_t used_ = 0;
};

}  // namespace org_editor_random
