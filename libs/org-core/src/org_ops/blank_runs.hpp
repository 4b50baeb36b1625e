#pragma once

#include <cstddef>
#include <string>

namespace org_ops::detail {

// Reduces every run of three or more line feeds to two, except inside source,
// example, export and comment blocks, whose text is kept as written (a block
// without its end line runs to the end of the text). `cursor`, when given, is
// moved with the text.
void collapse_blank_runs(std::string& text, std::size_t* cursor);

}  // namespace org_ops::detail
