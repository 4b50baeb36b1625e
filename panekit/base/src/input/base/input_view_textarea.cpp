// The input view of the text area.
#include "input_view_members.hpp"

namespace input {

QUORVEL_INPUT_VIEW(TextareaMode);

}  // namespace input
