#pragma once
// Anonymous memory mapped on huge-page boundaries with huge pages asked for.
// Touching fresh memory one 4 KiB page at a time costs a page fault per page,
// which dominates filling tens of megabytes; a huge page costs one fault for
// 2 MiB. The request is only a hint: without huge pages the memory still works,
// page by page. Fresh mappings read as zero.

#include <cstddef>

namespace platform {

inline constexpr std::size_t kHugePageSize = std::size_t{2} << 20;

// `bytes` rounded up to whole huge pages: the size a mapping really has.
inline constexpr std::size_t huge_page_mapping_size(std::size_t bytes) {
    return (bytes + kHugePageSize - 1) / kHugePageSize * kHugePageSize;
}

// A zeroed mapping of huge_page_mapping_size(bytes) bytes; null when the
// system has no memory left.
void* map_huge_pages(std::size_t bytes);
// Unmaps a mapping of map_huge_pages, given the same `bytes`; null is ignored.
void unmap_huge_pages(void* mapping, std::size_t bytes) noexcept;

}  // namespace platform
