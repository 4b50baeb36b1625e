#pragma once
// The three decisions of auto-closing over the text, a language configuration
// and the pairs the editor inserted itself: whether a typed character closes a
// pair, whether it steps over a closer, and which range Backspace removes as a
// pair. Every test answers false at the ends of the text and inside a
// character, so no decision reads outside the text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/input/auto_close.hpp"
#include "base/input/language_config.hpp"
#include "base/input/rope_ext.hpp"

namespace input {

bool text_before_matches(const Rope& text, std::size_t offset, std::string_view s);
bool text_after_matches(const Rope& text, std::size_t offset, std::string_view s);
// An odd number of backslashes right before the offset.
bool is_escaped_at(const Rope& text, std::size_t offset);

// The closer to insert behind `typed` (one character) at the cursor, or none.
std::optional<std::string> auto_close_target(const Rope& text, const LanguageConfig& config,
                                             std::string_view typed, std::size_t cursor,
                                             const SyntaxContextAt& context);
// The pair that closes, or none.
std::optional<AutoClosingPair> auto_close_pair(const Rope& text, const LanguageConfig& config, std::string_view typed,
                                               std::size_t cursor, const SyntaxContextAt& context);
// The cursor after stepping over a closer, or none.
std::optional<std::size_t> skip_over_target(const Rope& text, const LanguageConfig& config,
                                            const AutoClosedPairs& pairs, std::string_view typed,
                                            std::size_t cursor, const SyntaxContextAt& context);
// The opener-and-closer range around the cursor that Backspace removes, or none.
std::optional<ByteRange> pair_deletion_range(const Rope& text, const LanguageConfig& config,
                                             const AutoClosedPairs& pairs, std::size_t cursor,
                                             const SyntaxContextAt& context);

}  // namespace input
