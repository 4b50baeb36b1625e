#pragma once
// The outline visibility the Org editor last applied to its folds.

#include <cstdint>
#include <optional>
#include <string_view>

namespace org_editor {

enum class GlobalVisibility : std::uint8_t { Overview = 0, Contents = 1, ShowAll = 2 };

// "overview" and "content" of a "#+STARTUP:" line; none for any other word.
std::optional<GlobalVisibility> startup_folding(std::string_view word);

}  // namespace org_editor
