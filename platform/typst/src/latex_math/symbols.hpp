#pragma once
// The converter's command tables: LaTeX command name → Typst.

#include <optional>
#include <string_view>

namespace platform::typst::latex {

// Commands that stand for one symbol, a named function or a spacing.
std::optional<std::string_view> symbol(std::string_view name);
// One-argument commands written as a Typst call: "hat({})".
std::optional<std::string_view> unary_template(std::string_view name);
// Delimiters after \left, \right, \middle and the \big family.
std::optional<std::string_view> delimiter_command(std::string_view name);

}  // namespace platform::typst::latex
