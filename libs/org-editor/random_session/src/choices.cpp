#include "org_editor_random/choices.hpp"

namespace org_editor_random {

Choices Choices::seeded(std::uint64_t seed) {
    Choices c;
    c.generator_.seed(seed);
    return c;
}

Choices Choices::from_bytes(std::span<const std::uint8_t> bytes) {
    Choices c;
    c.bytes_ = bytes;
    return c;
}

std::uint64_t Choices::next() {
    if (!bytes_) return generator_();
    // Two bytes a draw: enough for every choice a session makes, and a
    // fuzzer's mutation of one byte changes one decision.
    std::uint64_t value = 0;
    for (int i = 0; i < 2 && used_ < bytes_->size(); ++i) value = (value << 8) | (*bytes_)[used_++];
    return value;
}

std::size_t Choices::below(std::size_t n) {
    if (n == 0) return 0;
    return static_cast<std::size_t>(next() % n);
}

}  // namespace org_editor_random
