#include "platform/arena.hpp"
#include "platform/huge_pages.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace arena_test {

namespace {

bool all_zero(const void* piece, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(piece);
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

// Zeroed pieces read as zero wherever they come from: a malloc'd block, a
// released piece served again, a huge-page block or a big piece's own block.
TEST(Arena, ZeroedPiecesAreZeroFromEverySource) {
    platform::Arena arena;
    std::vector<void*> pieces;
    // Dirty, release and take again pieces of every kept size class.
    for (std::size_t size = 1; size <= 1024; size += 7) {
        void* piece = arena.allocate_sized(size, false);
        std::memset(piece, 0xAB, size);
        arena.release(piece);
        void* again = arena.allocate_sized(size, true);
        ASSERT_TRUE(all_zero(again, size)) << size;
        std::memset(again, 0xCD, size);
    }
    // Enough small pieces to reach the huge-page blocks.
    std::size_t total = 0;
    while (total < 3 * platform::kHugePageSize) {
        void* piece = arena.allocate_sized(168, true);
        ASSERT_TRUE(all_zero(piece, 168)) << total;
        std::memset(piece, 0xEF, 168);
        total += 168;
    }
    for (const std::size_t size : {std::size_t{300} << 10, std::size_t{5} << 20}) {
        void* piece = arena.allocate_sized(size, true);
        ASSERT_NE(piece, nullptr);
        EXPECT_TRUE(all_zero(piece, size)) << size;
        std::memset(piece, 0x11, size);
    }
}

TEST(Arena, ResizeKeepsContentAndAlignment) {
    platform::Arena arena;
    auto* piece = static_cast<char*>(arena.allocate_sized(10, false));
    std::memcpy(piece, "0123456789", 10);
    for (std::size_t size = 20; size < (std::size_t{4} << 20); size *= 3) {
        piece = static_cast<char*>(arena.resize(piece, size));
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(piece) % 16, 0u);
        EXPECT_EQ(std::memcmp(piece, "0123456789", 10), 0) << size;
    }
}

}  // namespace

}  // namespace arena_test
