/*
 * Lets standard containers draw their memory from an arena. Pieces aligned to at most 16 bytes can
 * be reused after deallocation.
 */
#include "platform/arena_resource.hpp"

#include <cstdint>
#include <new>

namespace platform {

namespace {
constexpr std::size_t kArenaAlignment = 16;
}  // namespace

void* ArenaResource::do_allocate(std::size_t bytes, std::size_t alignment) {
    void* piece = nullptr;
    if (alignment <= kArenaAlignment) {
        piece = arena_.allocate_sized(bytes, false);
    } else if (bytes <= SIZE_MAX - alignment) {
        // Rare over-aligned pieces are cut from a bigger one and never reused.
        if (void* raw = arena_.allocate(bytes + alignment)) {
            const auto at = reinterpret_cast<std::uintptr_t>(raw);
            // Rounds up: 0x1010 with alignment 64 becomes 0x1040. This skips fewer than alignment
            // bytes, so the padding suffices.
            piece = reinterpret_cast<void*>((at + alignment - 1) / alignment * alignment);
        }
    }
    if (!piece) throw std::bad_alloc();
    return piece;
}

void ArenaResource::do_deallocate(void* piece, std::size_t, std::size_t alignment) {
    // release reads a capacity stored just before the piece, which over-aligned pieces lack.
    if (alignment <= kArenaAlignment) arena_.release(piece);
}

}  // namespace platform
