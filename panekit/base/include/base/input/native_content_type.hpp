#pragma once
// The kind of text a focused input expects (a name, an e-mail address, a
// one-time code), which a desktop can use for suggestions. Linux desktops have
// no such channel for a window's text view, so the call does nothing here; the
// framed input keeps calling it for the focused input that has a content type.

#include <optional>
#include <string_view>

namespace platform {
class Window;
}

namespace input {

void set_text_content_type(platform::Window& window, std::optional<std::string_view> content_type);

}  // namespace input
