// The input view of the single-line input.
#include "input_view_members.hpp"

namespace input {

QUORVEL_INPUT_VIEW(InputMode);

}  // namespace input
