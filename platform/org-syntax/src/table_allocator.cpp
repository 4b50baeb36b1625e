#include "org_syntax/table_allocator.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace org_syntax {

namespace {

constexpr std::size_t huge_page = std::size_t{2} << 20;
// Below this a table is ordinary heap memory: the allocator recycles it.
constexpr std::size_t mapped_from = std::size_t{4} << 20;

std::size_t mapped_size(std::size_t bytes) { return (bytes + huge_page - 1) / huge_page * huge_page; }

}  // namespace

void* allocate_table(std::size_t bytes) {
    if (bytes < mapped_from) return ::operator new(bytes);
    const std::size_t size = mapped_size(bytes);
    // Map one huge page more than needed and cut the mapping to a huge-page
    // boundary, so the kernel can back every part of it with huge pages.
    const std::size_t span = size + huge_page;
    void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto base = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (base + huge_page - 1) / huge_page * huge_page;
    if (aligned > base) ::munmap(raw, aligned - base);
    const std::uintptr_t tail = aligned + size;
    const std::uintptr_t span_end = base + span;
    if (span_end > tail) ::munmap(reinterpret_cast<void*>(tail), span_end - tail);
    void* table = reinterpret_cast<void*>(aligned);
    // Only a hint: without huge pages the table still works, page by page.
    ::madvise(table, size, MADV_HUGEPAGE);
    return table;
}

void release_table(void* storage, std::size_t bytes) noexcept {
    if (storage == nullptr) return;
    if (bytes < mapped_from) {
        ::operator delete(storage);
        return;
    }
    ::munmap(storage, mapped_size(bytes));
}

}  // namespace org_syntax
