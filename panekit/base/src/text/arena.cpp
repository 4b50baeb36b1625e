/*
 * Hands out pieces cut from malloc blocks that are freed together in the destructor. A sized piece
 * carries its capacity in a header just before the pointer the caller gets, and resizing and
 * releasing read it back from there. Released small pieces form linked lists by capacity, and
 * later sized requests take from these before cutting new memory.
 */
#include "text/arena.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace rich_text_detail {

namespace {
// Before each sized piece: its size, padded to keep the piece aligned.
constexpr std::size_t kHeader = 16;
}  // namespace

Arena::~Arena() {
    for (char* block : blocks_) std::free(block);
}

void* Arena::allocate_in_new_block(std::size_t size) {
    // With 16384 as the next block size, a request of 5008 bytes exceeds the quarter (4096) and
    // leaves the cursor alone, so the rest of the current block stays usable.
    const std::size_t block_size = size > next_block_ / 4 ? size : next_block_;
    if (block_size == next_block_) next_block_ = std::min(next_block_ * 2, kMaxBlock);
    char* block = static_cast<char*>(std::malloc(block_size));
    if (!block) return nullptr;
    blocks_.push_back(block);
    if (block_size == size) return block;  // a big piece gets a block of its own
    cursor_ = block + size;
    left_ = block_size - size;
    return block;
}

// The header holds the piece's capacity: its size rounded up to 16 bytes.
void* Arena::allocate_sized(std::size_t size, bool zeroed) {
    const std::size_t capacity = size == 0 ? 16 : (size + 15) & ~std::size_t{15};
    if (capacity < size || capacity > SIZE_MAX - kHeader) return nullptr;  // overflow
    char* raw = nullptr;
    if (capacity <= kMaxKept && kept_[capacity / 16]) {
        raw = static_cast<char*>(kept_[capacity / 16]) - kHeader;
        // The first bytes of a kept piece link to the next one; its header still holds the right
        // capacity.
        std::memcpy(&kept_[capacity / 16], raw + kHeader, sizeof(void*));
    } else {
        raw = static_cast<char*>(allocate(capacity + kHeader));
        if (!raw) return nullptr;
        std::memcpy(raw, &capacity, sizeof capacity);
    }
    if (zeroed) std::memset(raw + kHeader, 0, size);
    return raw + kHeader;
}

void* Arena::resize(void* piece, std::size_t size) {
    if (!piece) return allocate_sized(size, false);
    std::size_t capacity = 0;
    std::memcpy(&capacity, static_cast<char*>(piece) - kHeader, sizeof capacity);
    if (size <= capacity) return piece;
    void* grown = allocate_sized(size, false);
    if (!grown) return nullptr;
    // The size once asked for is not recorded, so the whole capacity is copied; it fits because
    // `size` exceeds it here.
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

}  // namespace rich_text_detail
