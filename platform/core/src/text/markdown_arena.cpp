#include "platform/markdown_arena.hpp"

#include <cmark-gfm.h>

#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {

thread_local Arena* current = nullptr;

// The library cannot fail gracefully mid-way: running out of memory ends the
// program, as it does elsewhere.
void* arena_calloc(std::size_t count, std::size_t size) {
    if (size != 0 && count > SIZE_MAX / size) std::abort();
    void* piece = current->allocate_sized(count * size, true);
    if (!piece) std::abort();
    return piece;
}
void* arena_realloc(void* piece, std::size_t size) {
    void* grown = current->resize(piece, size);
    if (!grown) std::abort();
    return grown;
}
void arena_free(void* piece) { current->release(piece); }

cmark_mem arena_mem{arena_calloc, arena_realloc, arena_free};

}  // namespace

MarkdownArena::MarkdownArena() : previous_(current) { current = &arena_; }
MarkdownArena::~MarkdownArena() { current = previous_; }

cmark_mem* MarkdownArena::mem() const { return &arena_mem; }

}  // namespace platform
