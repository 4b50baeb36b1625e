#pragma once
// Canonical lower-case language name for a fence tag, alias or file extension,
// for the text input ("Py" -> "python", "pyi" -> "python", "go" -> "go").
// Never fails: an unknown name comes back lower-cased.

#include <string>
#include <string_view>

namespace component {

std::string language_name(std::string_view name);

}  // namespace component
