#include "platform/huge_pages.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace platform {

void* map_huge_pages(std::size_t bytes) {
    if (bytes == 0 || bytes > SIZE_MAX - 2 * kHugePageSize) return nullptr;
    const std::size_t size = huge_page_mapping_size(bytes);
    // Map one huge page more than needed and cut the mapping to a huge-page
    // boundary, so the kernel can back every part of it with huge pages.
    const std::size_t span = size + kHugePageSize;
    void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto base = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (base + kHugePageSize - 1) / kHugePageSize * kHugePageSize;
    if (aligned > base) ::munmap(raw, aligned - base);
    const std::uintptr_t tail = aligned + size;
    const std::uintptr_t span_end = base + span;
    if (span_end > tail) ::munmap(reinterpret_cast<void*>(tail), span_end - tail);
    void* mapping = reinterpret_cast<void*>(aligned);
    ::madvise(mapping, size, MADV_HUGEPAGE);
    return mapping;
}

void unmap_huge_pages(void* mapping, std::size_t bytes) noexcept {
    if (mapping != nullptr) ::munmap(mapping, huge_page_mapping_size(bytes));
}

}  // namespace platform
