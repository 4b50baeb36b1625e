#include "org_syntax/table_allocator.hpp"

#include "platform/huge_pages.hpp"

namespace org_syntax {

namespace {

// Below this a table is ordinary heap memory: the allocator recycles it.
constexpr std::size_t mapped_from = std::size_t{4} << 20;

}  // namespace

void* allocate_table(std::size_t bytes) {
    if (bytes < mapped_from) return ::operator new(bytes);
    void* table = platform::map_huge_pages(bytes);
    if (!table) throw std::bad_alloc();
    return table;
}

void release_table(void* storage, std::size_t bytes) noexcept {
    if (storage == nullptr) return;
    if (bytes < mapped_from) {
        ::operator delete(storage);
        return;
    }
    platform::unmap_huge_pages(storage, bytes);
}

}  // namespace org_syntax
