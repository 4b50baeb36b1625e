#pragma once
// Allocator for the big per-parse tables (nodes, lines). A table of megabytes
// gets a mapping of its own with huge pages asked for: filling a fresh table
// one 4 KiB page at a time costs a page fault per page, which is most of the
// time spent parsing a note made of many tiny lines. Small tables come from
// operator new as usual.

#include <cstddef>
#include <new>

namespace org_syntax {

// Raw storage for `bytes` bytes, aligned for any object; never null (throws
// std::bad_alloc). Release with the same size.
void* allocate_table(std::size_t bytes);
void release_table(void* storage, std::size_t bytes) noexcept;

template <class T>
struct TableAllocator {
    using value_type = T;

    TableAllocator() = default;
    template <class U>
    TableAllocator(const TableAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(allocate_table(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { release_table(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const TableAllocator<U>&) const noexcept { return true; }
};

}  // namespace org_syntax
