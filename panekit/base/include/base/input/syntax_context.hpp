#pragma once

#include <cstddef>
#include <functional>

namespace input {

// What kind of text lies at an offset; used by auto-closing, skip-over and indentation.
enum class SyntaxContext { Code, String, Comment };

// Answers the syntax context at a byte offset of the current text.
using SyntaxContextAt = std::function<SyntaxContext(std::size_t offset)>;

}  // namespace input
