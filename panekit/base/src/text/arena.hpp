#pragma once
// Bump allocation for the trees of the HTML5 and CommonMark libraries: pieces
// come from blocks that grow from 16 KB to 1 MB (a small text costs little),
// no block is freed before the arena goes, and then everything goes at once,
// without walking the tree (a recursive free would overflow the stack on deep
// input, and freeing node by node costs as much as building).
//
// One arena serves one parse on one thread.

#include <cstddef>
#include <vector>

namespace rich_text_detail {

class Arena {
public:
    Arena() = default;
    ~Arena();
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    // 16-byte aligned; null when the system has no memory left.
    void* allocate(std::size_t size) {
        size = size == 0 ? 16 : (size + 15) & ~std::size_t{15};
        if (size > left_) return allocate_in_new_block(size);
        void* piece = cursor_;
        cursor_ += size;
        left_ -= size;
        return piece;
    }

    // For a library that grows and frees its pieces: each piece remembers its
    // size, so `resize` can copy it into a bigger one, and a released small
    // piece serves a later request of its size class. The libraries free much
    // of what they allocate while they parse (line buffers, token texts, grown
    // vectors); reusing it keeps the memory a parse touches near what it keeps.
    void* allocate_sized(std::size_t size, bool zeroed);
    void* resize(void* piece, std::size_t size);
    // Only for pieces of allocate_sized and resize; null is ignored.
    void release(void* piece);

private:
    void* allocate_in_new_block(std::size_t size);

    // Released pieces up to this size are kept, one list per 16 bytes.
    static constexpr std::size_t kMaxKept = 1024;
    static constexpr std::size_t kMaxBlock = 1 << 20;
    void* kept_[kMaxKept / 16 + 1] = {};
    std::size_t next_block_ = 16 << 10;
    std::vector<char*> blocks_;
    char* cursor_ = nullptr;
    std::size_t left_ = 0;
};

}  // namespace rich_text_detail
