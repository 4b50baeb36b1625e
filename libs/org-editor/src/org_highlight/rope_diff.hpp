#pragma once
// Where two versions of a text differ. Chunks that both ropes share (an edit
// keeps the untouched leaves of the tree) are recognised without reading them.

#include <cstddef>

#include "platform/rope.hpp"

namespace org_highlight {

// Bytes equal at the start of both.
std::size_t common_prefix(const platform::Rope& a, const platform::Rope& b);
// Bytes equal at the end of both, at most `limit`.
std::size_t common_suffix(const platform::Rope& a, const platform::Rope& b, std::size_t limit);

}  // namespace org_highlight
