#pragma once
// Reading a selection state for copying: its text and its selection clamped
// to that text and to character boundaries (a selection may be left from an
// earlier text, since the renderers replace texts every frame).

#include "base/text/inline_state.hpp"

#include <optional>
#include <string>

namespace base {

struct StateView {
    SharedText text;
    std::optional<ByteRange> selection;  // within `text`, on character boundaries
};

std::optional<ByteRange> clamp_to_text(const std::string& text, std::optional<ByteRange> selection);
StateView read_state(const InlineState& state);

}  // namespace base
