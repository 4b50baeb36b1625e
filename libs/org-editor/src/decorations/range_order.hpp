#pragma once
// The order of decoration ranges: by start, then by end.

#include "org_editor/decorations.hpp"

namespace org_editor {

inline bool range_less(const ByteRange& a, const ByteRange& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
}

}  // namespace org_editor
