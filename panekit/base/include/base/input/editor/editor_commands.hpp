#pragma once
// The find-and-replace and indentation commands of an input, run on its
// editing core: each is one entry of the undo history. `host` is the core's
// host, which scrolls and repaints.

#include <cstddef>
#include <string_view>

#include "base/input/editor/indent.hpp"
#include "base/input/editor/search.hpp"
#include "base/input/input_core.hpp"

namespace input {

// Whether the input lets the user replace: replacing enabled, neither disabled nor read-only.
bool can_replace(const InputCore& core, bool replace_enabled);

// Replaces the current match; the match after it becomes current.
bool replace_current_search_match(InputCore& core, InputHost& host, SearchSession& search, std::string_view replacement,
                                  bool replace_enabled);
// Replaces every match as one edit; answers how many were replaced.
std::size_t replace_all_search_matches(InputCore& core, InputHost& host, SearchSession& search, std::string_view replacement,
                                       bool replace_enabled);

// Indents or outdents (see plan_indent). False when the input cannot indent
// (disabled, read-only or auto-growing) and the action should go on.
bool apply_indent(InputCore& core, InputHost& host, TabSize tab, bool can_indent, bool outdent, bool block);

}  // namespace input
