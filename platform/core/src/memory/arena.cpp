#include "platform/arena.hpp"

#include "platform/huge_pages.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace platform {

Arena::~Arena() {
    for (const Block& block : blocks_) {
        if (block.mapped) {
            unmap_huge_pages(block.memory, block.size);
        } else {
            std::free(block.memory);
        }
    }
}

// Appends a block of at least `size` bytes; false when there is no memory.
bool Arena::add_block(std::size_t size) {
    const bool mapped = size >= kHugePageSize;
    char* memory = static_cast<char*>(mapped ? map_huge_pages(size) : std::malloc(size));
    if (!memory) return false;
    blocks_.push_back({memory, size, mapped});
    return true;
}

void* Arena::allocate_in_new_block(std::size_t size, bool& fresh_zero) {
    const std::size_t block_size = size > next_block_ / 4 ? size : next_block_;
    if (block_size == next_block_) {
        // Past a few small blocks the parse is a big one: its next blocks are
        // huge pages, since every fresh 4 KiB page costs a fault.
        next_block_ = next_block_ >= kLastSmallBlock ? std::max(next_block_ * 2, kHugePageSize) : next_block_ * 2;
        next_block_ = std::min(next_block_, kMaxBlock);
    }
    blocks_.reserve(blocks_.size() + 1);
    if (!add_block(block_size)) return nullptr;
    const Block& block = blocks_.back();
    fresh_zero = block.mapped;
    // A big piece gets a block of its own, and the current block stays.
    if (block_size == size) return block.memory;
    cursor_ = block.memory + size;
    left_ = (block.mapped ? huge_page_mapping_size(block_size) : block_size) - size;
    zero_ = block.mapped;
    return block.memory;
}

// The header holds the piece's capacity: its size rounded up to 16 bytes.
void* Arena::allocate_sized_elsewhere(std::size_t size, bool zeroed) {
    const std::size_t capacity = size == 0 ? 16 : (size + 15) & ~std::size_t{15};
    if (capacity < size || capacity > SIZE_MAX - kHeader) return nullptr;  // overflow
    char* raw = nullptr;
    bool fresh_zero = false;
    if (capacity <= kMaxKept && kept_[capacity / 16]) {
        raw = static_cast<char*>(kept_[capacity / 16]) - kHeader;
        std::memcpy(&kept_[capacity / 16], raw + kHeader, sizeof(void*));
    } else {
        raw = static_cast<char*>(bump(capacity + kHeader, fresh_zero));
        if (!raw) return nullptr;
        std::memcpy(raw, &capacity, sizeof capacity);
    }
    if (zeroed && !fresh_zero) std::memset(raw + kHeader, 0, size);
    return raw + kHeader;
}

void* Arena::resize(void* piece, std::size_t size) {
    if (!piece) return allocate_sized(size, false);
    std::size_t capacity = 0;
    std::memcpy(&capacity, static_cast<char*>(piece) - kHeader, sizeof capacity);
    if (size <= capacity) return piece;
    void* grown = allocate_sized(size, false);
    if (!grown) return nullptr;
    std::memcpy(grown, piece, capacity);
    release(piece);
    return grown;
}

void Arena::release(void* piece) {
    if (!piece) return;
    std::size_t capacity = 0;
    std::memcpy(&capacity, static_cast<char*>(piece) - kHeader, sizeof capacity);
    if (capacity > kMaxKept) return;  // stays until the arena goes
    std::memcpy(piece, &kept_[capacity / 16], sizeof(void*));
    kept_[capacity / 16] = piece;
}

}  // namespace platform
