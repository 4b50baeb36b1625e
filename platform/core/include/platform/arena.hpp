#pragma once
// Bump allocation for the trees of the HTML5 and CommonMark libraries and for
// our own intermediate trees: pieces come from blocks that grow from 16 KB to
// 128 KB (a small text costs little), then from 2 MB to 8 MB; no block is
// freed before the arena goes, and then everything goes at once, without
// walking the tree (a recursive free would overflow the stack on deep input,
// and freeing node by node costs as much as building).
//
// Blocks of 2 MB and more are huge-page mappings: a big parse fills tens of
// megabytes of fresh memory, and faulting that in 4 KiB pages costs more than
// the parse. Their memory reads as zero, so zeroed pieces cut from it are not
// cleared again.
//
// One arena serves one parse on one thread.

#include <cstddef>
#include <cstring>
#include <vector>

namespace platform {

class Arena {
public:
    Arena() = default;
    ~Arena();
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    // 16-byte aligned; null when the system has no memory left.
    void* allocate(std::size_t size) {
        bool fresh_zero = false;
        return bump(size, fresh_zero);
    }

    // For a library that grows and frees its pieces: each piece remembers its
    // size, so `resize` can copy it into a bigger one, and a released small
    // piece serves a later request of its size class. The libraries free much
    // of what they allocate while they parse (line buffers, token texts, grown
    // vectors); reusing it keeps the memory a parse touches near what it keeps.
    void* allocate_sized(std::size_t size, bool zeroed) {
        // The common case inline (the libraries ask for hundreds of thousands
        // of small pieces a parse): no piece of the size kept, room left in
        // the current block.
        if (size - 1 < kMaxKept) {
            const std::size_t capacity = (size + 15) & ~std::size_t{15};
            if (!kept_[capacity / 16] && capacity + kHeader <= left_) {
                char* raw = cursor_;
                cursor_ += capacity + kHeader;
                left_ -= capacity + kHeader;
                std::memcpy(raw, &capacity, sizeof capacity);
                if (zeroed && !zero_) std::memset(raw + kHeader, 0, size);
                return raw + kHeader;
            }
        }
        return allocate_sized_elsewhere(size, zeroed);
    }
    void* resize(void* piece, std::size_t size);
    // Only for pieces of allocate_sized and resize; null is ignored.
    void release(void* piece);

private:
    struct Block {
        char* memory;
        std::size_t size;
        bool mapped;  // a huge-page mapping, else from malloc
    };

    // `fresh_zero` tells whether the piece is untouched mapped memory.
    void* bump(std::size_t size, bool& fresh_zero) {
        size = size == 0 ? 16 : (size + 15) & ~std::size_t{15};
        if (size > left_) return allocate_in_new_block(size, fresh_zero);
        void* piece = cursor_;
        cursor_ += size;
        left_ -= size;
        fresh_zero = zero_;
        return piece;
    }
    void* allocate_in_new_block(std::size_t size, bool& fresh_zero);
    void* allocate_sized_elsewhere(std::size_t size, bool zeroed);

    // Before each sized piece: its capacity, padded to keep the piece aligned.
    static constexpr std::size_t kHeader = 16;
    bool add_block(std::size_t size);

    // Released pieces up to this size are kept, one list per 16 bytes.
    static constexpr std::size_t kMaxKept = 1024;
    static constexpr std::size_t kLastSmallBlock = std::size_t{128} << 10;
    static constexpr std::size_t kMaxBlock = std::size_t{8} << 20;
    void* kept_[kMaxKept / 16 + 1] = {};
    std::size_t next_block_ = 16 << 10;
    std::vector<Block> blocks_;
    char* cursor_ = nullptr;
    std::size_t left_ = 0;
    bool zero_ = false;  // the current block is a mapping: what is left is zero
};

}  // namespace platform
