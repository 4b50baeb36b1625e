#include "text/arena.hpp"

#include <algorithm>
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

void* Arena::allocate_sized(std::size_t size, bool zeroed) {
    char* raw = static_cast<char*>(allocate(size + kHeader));
    if (!raw) return nullptr;
    std::memcpy(raw, &size, sizeof size);
    if (zeroed) std::memset(raw + kHeader, 0, size);
    return raw + kHeader;
}

void* Arena::resize(void* piece, std::size_t size) {
    if (!piece) return allocate_sized(size, false);
    std::size_t old_size = 0;
    std::memcpy(&old_size, static_cast<char*>(piece) - kHeader, sizeof old_size);
    if (size <= old_size) return piece;
    void* grown = allocate_sized(size, false);
    if (grown) std::memcpy(grown, piece, old_size);
    return grown;
}

}  // namespace rich_text_detail
