#pragma once
// Syntax colours for the code blocks of rich text views: a highlighter function
// bound to one highlight theme, highlighting a block in its fence language with
// a syntax highlighter kept per language tag and thread.

#include "component/highlighter/highlight_theme.hpp"
#include "component/highlighter/highlighter.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace component::text {

// What the highlighter reads of a code block: its language tag exactly as the
// source gave it (none without a tag) and its code.
struct CodeBlockSource {
    std::optional<std::string_view> lang;
    std::string_view code;
};

using CodeBlockHighlighterFn = std::function<highlighter::StyledSegments(const CodeBlockSource&)>;
using CodeBlockHighlighter = std::shared_ptr<const CodeBlockHighlighterFn>;

// Parse time allowed for one block; a block that takes longer is shown plain
// rather than holding up the frame it is drawn in.
inline constexpr std::chrono::milliseconds code_block_parse_budget{20};

// None for no theme.
CodeBlockHighlighter component_code_block_highlighter(SharedHighlightTheme theme);

}  // namespace component::text
