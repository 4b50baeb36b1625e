#pragma once
// A note cut into the slides of its presentation: each slide is one
// top-level heading line ("* " at the line start) with everything up to the
// next one, subheadings included. Line ends become "\n" (a "\r" before one
// is dropped) and every slide ends with "\n". The text before the first
// top-level heading is not shown. A text without a top-level heading is one
// slide of the whole text, so a presented note never shows nothing; an
// empty text is one empty slide. A `COMMENT` heading and a `:noexport:`
// subtree are left out, as the exports leave them out. Never empty; pure.
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

std::vector<std::string> split_into_slides(std::string_view text);

}  // namespace quorvel
