#pragma once
// A memory resource over an Arena, for trees of standard containers built and
// dropped whole within one call (a conversion's intermediate document): no
// allocation per node, huge pages for big trees, freed pieces reused, and all
// memory returned at once when the resource goes. The containers must go
// before it. One resource serves one thread.

#include "platform/arena.hpp"

#include <memory_resource>

namespace platform {

class ArenaResource final : public std::pmr::memory_resource {
private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* piece, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    Arena arena_;
};

}  // namespace platform
