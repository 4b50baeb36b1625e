/*
 * Accepts a text content type for a window and ignores it.
 */
#include "base/input/native_content_type.hpp"

namespace input {

void set_text_content_type(platform::Window&, std::optional<std::string_view>) {}

}  // namespace input
