// The input view of the code editor.
#include "input_view_members.hpp"

namespace input {

QUORVEL_INPUT_VIEW(EditorMode);

}  // namespace input
