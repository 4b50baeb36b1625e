#pragma once
// An arena for one parse by the CommonMark library. The parser, its tree and
// every string read from the tree come from the arena and go with it: nothing
// is freed node by node (freeing costs as much as building, and a recursive
// free overflows the stack on deep input).
//
// The library's allocator takes no context, so its calls reach the arena of
// the innermost MarkdownArena alive on the calling thread. Keep the arena
// alive, on the thread that made it, from creating the parser until the last
// read of the tree (reading a literal may allocate).

#include "platform/arena.hpp"

struct cmark_mem;

namespace platform {

class MarkdownArena {
public:
    MarkdownArena();
    ~MarkdownArena();
    MarkdownArena(const MarkdownArena&) = delete;
    MarkdownArena& operator=(const MarkdownArena&) = delete;

    // For cmark_parser_new_with_mem and cmark_node_new_with_mem.
    cmark_mem* mem() const;

private:
    Arena arena_;
    Arena* previous_;
};

}  // namespace platform
