#pragma once
// What painting a paragraph does to its selection states when the view has
// no selection gesture in force, for a paragraph that is not painted this
// frame: an inline flow clears the states of its texts, a plain text clears
// its state in a selectable view, images and empty paragraphs hold none.

#include "base/text/node.hpp"

namespace base {

void clear_painted_selection(const Paragraph& paragraph, bool selectable_view);

}  // namespace base
