#pragma once
// Where two versions of a text differ. The parts of the tree both ropes share
// (an edit keeps the untouched ones) are recognised without reading them, so
// the time goes with the bytes around the edit, not with the text's length.

#include <cstddef>

#include "platform/rope.hpp"

namespace org_highlight {

// Bytes equal at the start of both.
std::size_t common_prefix(const platform::Rope& a, const platform::Rope& b);
// Bytes equal at the end of both, at most `limit`.
std::size_t common_suffix(const platform::Rope& a, const platform::Rope& b, std::size_t limit);

}  // namespace org_highlight
